/*
 * Implements the conversions TValorCampo gives the writer. Each Como* method visits the stored
 * variant (string, int64, Currency, double, TDateTime, bool) and returns text, an integer, a
 * decimal, a date or a boolean. When the value cannot be read, the result is an empty optional or
 * a zero date. Decimals go through TDecimalTexto, which keeps the digits as text so that
 * Arredondado rounds digit by digit, half up on the magnitude. Currency and double values are
 * first turned into text, strings are trimmed before parsing, and dates are read as yyyy-mm-dd or
 * dd/mm/yyyy with an optional time.
 */
#include "GeradorValor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "common/XmlTexto.h"

namespace zelt {
namespace {

// Reads "[-+]digits[(.|,)digits]"; at least one digit somewhere.
std::optional<TDecimalTexto> LerDecimal(std::string_view t) {
  // Both '.' and ',' are accepted as the separator, and leading zeros of the integer part are
  // dropped. For example, "007,50" gives Inteiro "7" and Fracao "50", "-.5" gives Inteiro "0" and
  // Fracao "5", and a lone sign or "." is rejected.
  TDecimalTexto d;
  size_t i = 0;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) d.Negativo = t[i++] == '-';
  bool separador = false;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '.' || c == ',') {
      if (separador) return std::nullopt;
      separador = true;
    } else if (c >= '0' && c <= '9') {
      (separador ? d.Fracao : d.Inteiro) += c;
    } else {
      return std::nullopt;
    }
  }
  if (d.Inteiro.empty() && d.Fracao.empty()) return std::nullopt;
  const size_t nz = d.Inteiro.find_first_not_of('0');
  d.Inteiro = nz == std::string::npos ? "0" : d.Inteiro.substr(nz);
  return d;
}

std::string SemZerosFinais(std::string s) {
  // Only text containing a point is trimmed: "12.5000" becomes "12.5", "3.0000" becomes "3", and
  // "100" keeps its zeros.
  if (s.find('.') == std::string::npos) return s;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

std::string DoubleCurto(double v, std::chars_format f) {
  char buf[400];
  // to_chars gives the shortest round-trip text. The large buffer fits fixed notation of the
  // largest double, and an error returns empty text, which LerDecimal rejects.
  auto r = std::to_chars(buf, buf + sizeof buf, v, f);
  return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string();
}

bool LerDataHora(const std::string& t, TDateTime& out) {
  int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, lidos = 0;
  char sep = 0;
  // The date must take exactly the first 10 characters. Anything after it must be a separator 'T'
  // or space followed by exactly hh:nn:ss with values in range, and any other form fails.
  if (t.size() >= 10 && t[4] == '-' && t[7] == '-') {
    if (std::sscanf(t.c_str(), "%4d-%2d-%2d%n", &y, &m, &d, &lidos) != 3 || lidos != 10) return false;
  } else if (t.size() >= 10 && t[2] == '/' && t[5] == '/') {
    if (std::sscanf(t.c_str(), "%2d/%2d/%4d%n", &d, &m, &y, &lidos) != 3 || lidos != 10) return false;
  } else {
    return false;
  }
  // IsValidDate rejects impossible dates such as month 13 before any time is read.
  if (!IsValidDate(y, m, d)) return false;
  if (t.size() > 10) {
    sep = t[10];
    if ((sep != 'T' && sep != ' ') || std::sscanf(t.c_str() + 11, "%2d:%2d:%2d%n", &h, &n, &s, &lidos) != 3 ||
        11 + static_cast<size_t>(lidos) != t.size() || h > 23 || n > 59 || s > 59 || h < 0 || n < 0 || s < 0)
      return false;
  }
  out = TDateTime::EncodeDateTime(y, m, d, h, n, s);
  return true;
}

}  // namespace

bool TDecimalTexto::IsZero() const {
  return Inteiro.find_first_not_of('0') == std::string::npos &&
         Fracao.find_first_not_of('0') == std::string::npos;
}

TDecimalTexto TDecimalTexto::Arredondado(int casas) const {
  TDecimalTexto r = *this;
  const size_t n = static_cast<size_t>(std::max(casas, 0));
  // A fraction shorter than casas is padded with zeros and needs no rounding.
  if (r.Fracao.size() <= n) {
    r.Fracao.append(n - r.Fracao.size(), '0');
    return r;
  }
  // Rounding is half up on the first dropped digit and carries through nines. For example, 9.995
  // to 2 places gives the digits "999", which become "1000", so Inteiro is "10" and Fracao "00".
  // The sign is kept apart, so negatives round away from zero.
  const bool sobe = r.Fracao[n] >= '5';
  std::string digitos = r.Inteiro + r.Fracao.substr(0, n);
  if (sobe) {
    size_t i = digitos.size();
    while (i > 0 && digitos[i - 1] == '9') digitos[--i] = '0';
    if (i == 0)
      digitos.insert(digitos.begin(), '1');
    else
      ++digitos[i - 1];
  }
  r.Inteiro = digitos.substr(0, digitos.size() - n);
  r.Fracao = digitos.substr(digitos.size() - n);
  return r;
}

std::string TDecimalTexto::Formatar(int casas, char separador) const {
  const TDecimalTexto r = Arredondado(casas);
  // A negative value that rounds to zero is printed without a sign, so -0.004 to 2 places gives
  // "0.00".
  std::string out = (r.Negativo && !r.IsZero()) ? "-" : "";
  out += r.Inteiro;
  if (casas > 0) {
    out += separador;
    out += r.Fracao;
  }
  return out;
}

std::string TValorCampo::ComoTexto() const {
  struct {
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(int64_t i) const { return std::to_string(i); }
    std::string operator()(Currency c) const { return SemZerosFinais(c.Format(4)); }
    std::string operator()(double d) const { return DoubleCurto(d, std::chars_format::general); }
    std::string operator()(TDateTime t) const {
      int h, n, s, z;
      t.DecodeTime(h, n, s, z);
      // A date whose time is midnight is shown as the date alone.
      return t.Format(h || n || s ? "dd/mm/yyyy hh:nn:ss" : "dd/mm/yyyy");
    }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
  } visitante;
  return std::visit(visitante, v_);
}

std::optional<int64_t> TValorCampo::ComoInteiro() const {
  struct {
    std::optional<int64_t> operator()(const std::string& s) const {
      std::string t = xmltexto::Aparar(s);
      // from_chars does not accept a leading '+', so it is removed first. The whole string must
      // parse, so "12a" gives no value.
      if (!t.empty() && t[0] == '+') t.erase(0, 1);
      int64_t v = 0;
      auto r = std::from_chars(t.data(), t.data() + t.size(), v);
      if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
      return v;
    }
    std::optional<int64_t> operator()(int64_t i) const { return i; }
    std::optional<int64_t> operator()(Currency c) const {
      // Adding half a unit of the scaled raw value, with the sign of that value, before the
      // truncating division rounds half away from zero: 2.5 becomes 3 and -2.5 becomes -3.
      const int64_t meio = c.Raw() >= 0 ? Currency::kScale / 2 : -Currency::kScale / 2;
      return (c.Raw() + meio) / Currency::kScale;
    }
    std::optional<int64_t> operator()(double d) const {
      // This bound keeps llround within int64; beyond it the result is no value.
      if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return std::nullopt;
      return static_cast<int64_t>(std::llround(d));
    }
    // A date converts to its whole serial day, with the time fraction dropped.
    std::optional<int64_t> operator()(TDateTime t) const { return (*this)(std::trunc(t.Value)); }
    std::optional<int64_t> operator()(bool b) const { return b ? 1 : 0; }
  } visitante;
  return std::visit(visitante, v_);
}

std::optional<TDecimalTexto> TValorCampo::ComoDecimal() const {
  struct {
    std::optional<TDecimalTexto> operator()(const std::string& s) const {
      return LerDecimal(xmltexto::Aparar(s));
    }
    std::optional<TDecimalTexto> operator()(int64_t i) const { return LerDecimal(std::to_string(i)); }
    std::optional<TDecimalTexto> operator()(Currency c) const { return LerDecimal(c.Format(4)); }
    std::optional<TDecimalTexto> operator()(double d) const {
      if (!std::isfinite(d)) return std::nullopt;
      // Fixed notation avoids an exponent, which LerDecimal would reject.
      return LerDecimal(DoubleCurto(d, std::chars_format::fixed));
    }
    std::optional<TDecimalTexto> operator()(TDateTime t) const { return (*this)(t.Value); }
    std::optional<TDecimalTexto> operator()(bool b) const { return LerDecimal(b ? "1" : "0"); }
  } visitante;
  return std::visit(visitante, v_);
}

TDateTime TValorCampo::ComoDataHora() const {
  struct {
    TDateTime operator()(const std::string& s) const {
      TDateTime t;
      return LerDataHora(xmltexto::Aparar(s), t) ? t : TDateTime();
    }
    TDateTime operator()(int64_t i) const { return TDateTime(static_cast<double>(i)); }
    TDateTime operator()(Currency c) const { return TDateTime(c.ToDouble()); }
    TDateTime operator()(double d) const { return std::isfinite(d) ? TDateTime(d) : TDateTime(); }
    TDateTime operator()(TDateTime t) const { return t; }
    TDateTime operator()(bool) const { return TDateTime(); }
  } visitante;
  return std::visit(visitante, v_);
}

std::optional<bool> TValorCampo::ComoBooleano() const {
  struct {
    std::optional<bool> operator()(const std::string& s) const {
      std::string t = xmltexto::Aparar(s);
      if (t.empty()) return std::nullopt;
      std::transform(t.begin(), t.end(), t.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      // "true", "1" and "s" in any case mean true, and any other non-blank text means false. Blank
      // text gives no value, so tcBoolStr writes nothing.
      return t == "true" || t == "1" || t == "s";
    }
    std::optional<bool> operator()(int64_t i) const { return i != 0; }
    std::optional<bool> operator()(Currency c) const { return !c.IsZero(); }
    std::optional<bool> operator()(double d) const { return d != 0.0; }
    std::optional<bool> operator()(TDateTime t) const { return t.Value != 0.0; }
    std::optional<bool> operator()(bool b) const { return b; }
  } visitante;
  return std::visit(visitante, v_);
}

}  // namespace zelt
