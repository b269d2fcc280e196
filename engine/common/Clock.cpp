/*
 * Returns local time from the system clock unless a test has fixed a value, which Now, and through
 * it Today, then returns.
 */
#include "Clock.h"

#include <atomic>
#include <ctime>
#include <chrono>

namespace zelt {
namespace {
std::atomic<bool> g_fixed{false};
// The fixed value is kept as the raw double of a TDateTime and read only while g_fixed is set.
std::atomic<double> g_value{0.0};
}  // namespace

TDateTime Clock::Now() {
  if (g_fixed) return TDateTime(g_value.load());
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  // The milliseconds come from the same time point as the seconds, so the fraction matches the
  // broken-down time.
  const int ms = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  return TDateTime::EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                                   tm.tm_sec, ms);
}

TDateTime Clock::Today() { return Now().DatePart(); }

void Clock::SetFixed(std::optional<TDateTime> fixed) {
  // The value is stored before the flag is set, so a reader that sees the flag reads the new
  // value; clearing leaves the old value unread.
  if (fixed) g_value = fixed->Value;
  g_fixed = fixed.has_value();
}

}  // namespace zelt
