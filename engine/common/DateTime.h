#pragma once
// Date-time as a day count from 1899-12-30 with the time of day as fraction.
// Day 0 (the value 0.0) is the "zero date" that writers treat as absent.
#include <string>

namespace zelt {

struct TDateTime {
  double Value = 0.0;

  constexpr TDateTime() = default;
  constexpr explicit TDateTime(double v) : Value(v) {}

  static TDateTime EncodeDate(int year, int month, int day);
  static TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec = 0);

  // Calendar parts; the time parts are rounded to the nearest millisecond.
  void DecodeDate(int& year, int& month, int& day) const;
  void DecodeTime(int& hour, int& min, int& sec, int& msec) const;

  TDateTime DatePart() const;  // time of day dropped
  bool IsZeroDate() const;     // the date part is 1899-12-30

  // Formats with the letters yyyy, yy, mm, dd, hh, nn, ss, zzz (Delphi style:
  // "mm" right after "hh" still means month here; use "nn" for minutes).
  std::string Format(const std::string& mask) const;

  friend constexpr bool operator==(TDateTime a, TDateTime b) { return a.Value == b.Value; }
  friend constexpr auto operator<=>(TDateTime a, TDateTime b) { return a.Value <=> b.Value; }
};

bool IsValidDate(int year, int month, int day);

}  // namespace zelt
