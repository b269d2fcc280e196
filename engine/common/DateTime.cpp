/*
 * Converts between TDateTime's day-count doubles and calendar fields through std::chrono, shifting
 * by the fixed day offset to the Unix epoch. Every decoder goes through Split, which separates
 * whole days from a rounded millisecond of the day. DecodeDate, DecodeTime, DatePart and Format
 * therefore agree even when rounding carries into the next day. Negative values keep the time of
 * day as an absolute fraction.
 */
#include "DateTime.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace zelt {
namespace {

using namespace std::chrono;

// 1899-12-30 as days relative to the Unix epoch.
constexpr int kEpochOffsetDays = -25569;

constexpr int kMsPerDay = 24 * 60 * 60 * 1000;

// Splits a value into whole days and milliseconds of the day; for negative
// values the time of day is the absolute fraction, as with Delphi date-times.
void Split(double value, long long& days, long long& ms) {
  days = static_cast<long long>(std::trunc(value));
  // Rounding can reach a whole day: 0.9999999999 gives 86400000 ms, which carries into day 1 at
  // 00:00.
  ms = std::llround(std::fabs(value - static_cast<double>(days)) * kMsPerDay);
  if (ms >= kMsPerDay) {
    ms -= kMsPerDay;
    // The carry follows the sign, so -1.9999999999 becomes day -2 at 00:00.
    days += value < 0 ? -1 : 1;
  }
}

}  // namespace

bool IsValidDate(int year, int month, int day) {
  // Years are limited to 1..9999; chrono's ok() then rejects days past the end of the month,
  // including February 29 outside leap years.
  if (year < 1 || year > 9999) return false;
  return year_month_day{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                        std::chrono::day{static_cast<unsigned>(day)}}
      .ok();
}

TDateTime TDateTime::EncodeDate(int y, int m, int d) {
  const sys_days sd{year_month_day{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(m)},
                                   std::chrono::day{static_cast<unsigned>(d)}}};
  return TDateTime(static_cast<double>(sd.time_since_epoch().count() - kEpochOffsetDays));
}

TDateTime TDateTime::EncodeDateTime(int y, int m, int d, int h, int n, int s, int ms) {
  const double frac = (((h * 60.0 + n) * 60.0 + s) * 1000.0 + ms) / kMsPerDay;
  const double day = EncodeDate(y, m, d).Value;
  // Subtracting on negative days keeps the time as an absolute fraction: noon on day -1 is -1.5,
  // which Split reads back as day -1 at 12:00.
  return TDateTime(day >= 0 ? day + frac : day - frac);
}

void TDateTime::DecodeDate(int& y, int& m, int& d) const {
  long long days, ms;
  Split(Value, days, ms);
  const year_month_day ymd{sys_days{std::chrono::days{days + kEpochOffsetDays}}};
  y = static_cast<int>(ymd.year());
  m = static_cast<int>(static_cast<unsigned>(ymd.month()));
  d = static_cast<int>(static_cast<unsigned>(ymd.day()));
}

void TDateTime::DecodeTime(int& h, int& n, int& s, int& msec) const {
  long long days, ms;
  Split(Value, days, ms);
  // For example, 45296789 ms gives 12 h, 34 min, 56 s and 789 ms.
  h = static_cast<int>(ms / 3600000);
  n = static_cast<int>(ms / 60000 % 60);
  s = static_cast<int>(ms / 1000 % 60);
  msec = static_cast<int>(ms % 1000);
}

TDateTime TDateTime::DatePart() const {
  long long days, ms;
  Split(Value, days, ms);
  return TDateTime(static_cast<double>(days));
}

// True for any value whose Split day is 0, so 0.5 and -0.5 both count.
bool TDateTime::IsZeroDate() const { return DatePart().Value == 0.0; }

std::string TDateTime::Format(const std::string& mask) const {
  int y, m, d, h, n, s, z;
  DecodeDate(y, m, d);
  DecodeTime(h, n, s, z);
  std::string out;
  char buf[8];
  for (size_t i = 0; i < mask.size();) {
    auto starts = [&](const char* tok) { return mask.compare(i, std::char_traits<char>::length(tok), tok) == 0; };
    // Longer tokens are tried first, so "yyyy" wins over "yy". "yyyyy" prints the four-digit year
    // followed by a literal 'y', and characters that match no token are copied unchanged.
    if (starts("yyyy")) { std::snprintf(buf, sizeof buf, "%04d", y); out += buf; i += 4; }
    else if (starts("yy")) { std::snprintf(buf, sizeof buf, "%02d", y % 100); out += buf; i += 2; }
    else if (starts("mm")) { std::snprintf(buf, sizeof buf, "%02d", m); out += buf; i += 2; }
    else if (starts("dd")) { std::snprintf(buf, sizeof buf, "%02d", d); out += buf; i += 2; }
    else if (starts("hh")) { std::snprintf(buf, sizeof buf, "%02d", h); out += buf; i += 2; }
    else if (starts("nn")) { std::snprintf(buf, sizeof buf, "%02d", n); out += buf; i += 2; }
    else if (starts("ss")) { std::snprintf(buf, sizeof buf, "%02d", s); out += buf; i += 2; }
    else if (starts("zzz")) { std::snprintf(buf, sizeof buf, "%03d", z); out += buf; i += 3; }
    else out += mask[i++];
  }
  return out;
}

}  // namespace zelt
