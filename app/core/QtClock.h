#pragma once
// The engine clock seen as Qt date-times, so that the application and the
// engine share one "now" (fixed in tests).
#include <QDate>
#include <QDateTime>

#include "common/Clock.h"

namespace quarvo::QtClock {

QDateTime ToQDateTime(zelt::TDateTime t);
zelt::TDateTime FromQDateTime(const QDateTime& dt);
inline QDateTime Now() { return ToQDateTime(zelt::Clock::Now()); }
inline QDate Today() { return Now().date(); }

}  // namespace quarvo::QtClock
