/*
 * Converts between the engine's TDateTime and QDateTime field by field, down to milliseconds. No
 * time-zone conversion is done; the QDateTime built is local time.
 */
#include "QtClock.h"

namespace quarvo::QtClock {

QDateTime ToQDateTime(zelt::TDateTime t) {
  int y, m, d, h, n, s, z;
  t.DecodeDate(y, m, d);
  t.DecodeTime(h, n, s, z);
  return QDateTime(QDate(y, m, d), QTime(h, n, s, z));
}

zelt::TDateTime FromQDateTime(const QDateTime& dt) {
  const QDate d = dt.date();
  const QTime t = dt.time();
  return zelt::TDateTime::EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
}

}  // namespace quarvo::QtClock
