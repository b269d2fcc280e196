#pragma once
// Fixed-point money: a 64-bit count of ten-thousandths, exact in sums.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace zelt {

class Currency {
 public:
  static constexpr int64_t kScale = 10000;

  constexpr Currency() = default;
  static constexpr Currency FromRaw(int64_t tenThousandths) { Currency c; c.raw_ = tenThousandths; return c; }
  static constexpr Currency FromUnits(int64_t units) { return FromRaw(units * kScale); }
  // Rounded to the nearest ten-thousandth, halves away from zero.
  static Currency FromDouble(double value);
  // Reads "-1234.5", "1234,50", " 12 " (either separator, no thousands
  // grouping, at most four decimals kept, the fifth rounds); empty on bad
  // text and beyond the range of the raw count.
  static std::optional<Currency> Parse(const std::string& text);

  constexpr int64_t Raw() const { return raw_; }
  double ToDouble() const { return static_cast<double>(raw_) / kScale; }
  constexpr bool IsZero() const { return raw_ == 0; }

  // Exactly `decimals` places (0 to 4), rounded half away from zero, '-' for
  // negatives, no grouping, at least one integer digit.
  std::string Format(int decimals, char decimalChar = '.') const;

  constexpr Currency operator+(Currency o) const { return FromRaw(raw_ + o.raw_); }
  constexpr Currency operator-(Currency o) const { return FromRaw(raw_ - o.raw_); }
  constexpr Currency operator-() const { return FromRaw(-raw_); }
  Currency& operator+=(Currency o) { raw_ += o.raw_; return *this; }
  Currency& operator-=(Currency o) { raw_ -= o.raw_; return *this; }
  constexpr bool operator==(const Currency&) const = default;
  constexpr auto operator<=>(const Currency&) const = default;

 private:
  int64_t raw_ = 0;
};

}  // namespace zelt
