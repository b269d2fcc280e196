#pragma once
// The value handed to TGerador::wCampo: text, integer, currency (kept exact),
// floating number, date-time or boolean.
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "common/Currency.h"
#include "common/DateTime.h"

namespace zelt {

// A decimal number as digit text, so that currency and text values are
// rounded exactly; `Inteiro` holds at least one digit.
struct TDecimalTexto {
  bool Negativo = false;
  std::string Inteiro;
  std::string Fracao;

  bool IsZero() const;
  // Rounded to `casas` places, halves away from zero.
  TDecimalTexto Arredondado(int casas) const;
  // "-123.45"-like text with exactly `casas` places (after rounding).
  std::string Formatar(int casas, char separador) const;
};

class TValorCampo {
 public:
  using TVariante = std::variant<std::string, int64_t, Currency, double, TDateTime, bool>;

  TValorCampo() = default;  // empty text
  TValorCampo(std::string v) : v_(std::move(v)) {}
  TValorCampo(const char* v) : v_(std::string(v ? v : "")) {}
  TValorCampo(std::string_view v) : v_(std::string(v)) {}
  template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>) TValorCampo(T v) : v_(static_cast<int64_t>(v)) {}
  TValorCampo(bool v) : v_(v) {}
  TValorCampo(Currency v) : v_(v) {}
  TValorCampo(double v) : v_(v) {}
  TValorCampo(TDateTime v) : v_(v) {}

  const TVariante& Valor() const { return v_; }

  // Plain text of the value, as shown inside the brackets of an alert:
  // text as is, integers in decimal, currency and numbers with '.' and no
  // trailing zeros, dates as dd/mm/yyyy (plus " hh:nn:ss" when a time is
  // set), booleans as "true"/"false".
  std::string ComoTexto() const;
  // Integer value: text must be an optional sign and digits; currency and
  // numbers are rounded half away from zero; empty when not convertible.
  std::optional<int64_t> ComoInteiro() const;
  // Decimal value; text accepts '.' or ',' as separator; empty when not a number.
  std::optional<TDecimalTexto> ComoDecimal() const;
  // Date-time value; text accepts YYYY-MM-DD[Thh:mm:ss] and DD/MM/YYYY[ hh:mm:ss];
  // anything else gives the zero date-time.
  TDateTime ComoDataHora() const;
  // Boolean value; empty when the value is blank text. Text "true"/"1"/"S"
  // (any case) is true, other text false; numbers are true when not zero.
  std::optional<bool> ComoBooleano() const;

 private:
  TVariante v_{std::string()};
};

}  // namespace zelt
