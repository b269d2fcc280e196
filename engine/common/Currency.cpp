/*
 * Converts between Currency's raw count of ten-thousandths and doubles or text. Parse applies the
 * sign last, so its rounding acts on the magnitude. Format rounds the magnitude to the requested
 * places, then prints it as integer and fraction text.
 */
#include "Currency.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace zelt {

Currency Currency::FromDouble(double value) {
  // llround rounds halves away from zero, so 1.23456 scales to 12345.6 and becomes raw 12346.
  return FromRaw(static_cast<int64_t>(std::llround(value * kScale)));
}

std::optional<Currency> Currency::Parse(const std::string& text) {
  size_t b = text.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return std::nullopt;
  size_t e = text.find_last_not_of(" \t\r\n");
  std::string t = text.substr(b, e - b + 1);
  bool neg = false;
  size_t i = 0;
  if (t[i] == '-' || t[i] == '+') { neg = t[i] == '-'; ++i; }
  int64_t units = 0, frac = 0;
  int fracDigits = 0, intDigits = 0;
  bool roundUp = false, sep = false;
  for (; i < t.size(); ++i) {
    char c = t[i];
    if (c == '.' || c == ',') {
      if (sep) return std::nullopt;
      sep = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    if (!sep) {
      ++intDigits;
      // The whole range of the raw count: up to 922337203685477 units.
      if (units > (std::numeric_limits<int64_t>::max() / kScale - (c - '0')) / 10) return std::nullopt;
      units = units * 10 + (c - '0');
    } else if (fracDigits < 4) {
      frac = frac * 10 + (c - '0');
      ++fracDigits;
    } else if (fracDigits == 4) {
      // Only the fifth decimal decides rounding; later characters are checked as digits but
      // otherwise ignored, so "0.123456" gives raw 1235.
      roundUp = c >= '5';
      ++fracDigits;
    }
  }
  if (intDigits == 0 && fracDigits == 0) return std::nullopt;
  // Pads the fraction to four places, so "1.5" gives frac 5000 and raw 15000.
  for (int k = std::min(fracDigits, 4); k < 4; ++k) frac *= 10;
  if (units * kScale > std::numeric_limits<int64_t>::max() - frac - (roundUp ? 1 : 0)) return std::nullopt;
  int64_t raw = units * kScale + frac + (roundUp ? 1 : 0);
  return FromRaw(neg ? -raw : raw);
}

std::string Currency::Format(int decimals, char decimalChar) const {
  if (decimals < 0) decimals = 0;
  if (decimals > 4) decimals = 4;
  int64_t div = 1;
  for (int k = decimals; k < 4; ++k) div *= 10;
  const bool neg = raw_ < 0;
  // Negating raw_ + 1 and adding one back gives the magnitude even for the lowest int64_t, whose
  // plain negation overflows.
  uint64_t mag = neg ? static_cast<uint64_t>(-(raw_ + 1)) + 1 : static_cast<uint64_t>(raw_);
  uint64_t scaled = (mag + div / 2) / div;  // halves away from zero
  uint64_t pow = 1;
  for (int k = 0; k < decimals; ++k) pow *= 10;
  std::string out = std::to_string(scaled / pow);
  if (decimals > 0) {
    std::string f = std::to_string(scaled % pow);
    out += decimalChar;
    // Left-pads the fraction: raw 10500 at two places gives scaled 105, which prints as "1.05".
    out += std::string(decimals - f.size(), '0') + f;
  }
  // A negative that rounds to zero prints without '-': raw -5 at two places gives "0.00".
  if (neg && scaled != 0) out.insert(out.begin(), '-');
  return out;
}

}  // namespace zelt
