#pragma once
// The one source of "now" for the engine and the application, so that due
// dates, log times and file names are repeatable in tests.
#include <optional>

#include "DateTime.h"

namespace zelt {

class Clock {
 public:
  static TDateTime Now();    // local date and time
  static TDateTime Today();  // local date, time of day 00:00:00

  // Tests fix the time; an empty value goes back to the system clock.
  static void SetFixed(std::optional<TDateTime> fixed);
};

}  // namespace zelt
