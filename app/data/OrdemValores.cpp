/*
 * Compares two grid values with a fixed sequence of tests. Empties come first, then native
 * numbers, then dates, then digit-only texts by length and digits, then texts that parse as plain
 * decimals, and finally locale-aware text order. Each test applies only when both values qualify,
 * so a mixed pair falls through to the next test.
 */
#include "OrdemValores.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace quarvo {
namespace {

bool Vazio(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return true;
  // A text of only spaces counts as empty, so it sorts with nulls instead of among the texts.
  return v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty();
}

bool Numerico(const QVariant& v) {
  switch (v.typeId()) {
    // Bool counts as a number, so false (0) sorts before true (1).
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
      return true;
    default:
      return false;
  }
}

bool SoDigitos(const QString& s) {
  if (s.isEmpty()) return false;
  for (const QChar c : s)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

// A text written as a number with "." for decimals ("1000.00", "-3", "42").
std::optional<double> NumeroDoTexto(const QString& s) {
  bool ok = false;
  const double d = s.toDouble(&ok);  // QString::toDouble ignores the locale
  // Commas and exponents are refused, so a text such as "1e3" is not taken as a thousand.
  if (!ok || s.contains(QLatin1Char(',')) || s.contains(QLatin1Char('e'), Qt::CaseInsensitive))
    return std::nullopt;
  return d;
}

template <class T>
int Sinal(const T& a, const T& b) {
  return a < b ? -1 : b < a ? 1 : 0;
}

}  // namespace

int CompararValores(const QVariant& a, const QVariant& b) {
  const bool va = Vazio(a), vb = Vazio(b);
  // Two empties tie; otherwise the empty one goes first.
  if (va || vb) return va == vb ? 0 : va ? -1 : 1;
  if (Numerico(a) && Numerico(b)) {
    // A floating side on either value means both compare as double; otherwise they compare as
    // 64-bit integers, which keeps large integers exact.
    if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double ||
        a.typeId() == QMetaType::Float || b.typeId() == QMetaType::Float)
      return Sinal(a.toDouble(), b.toDouble());
    return Sinal(a.toLongLong(), b.toLongLong());
  }
  const auto ehData = [](const QVariant& v) {
    return v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate;
  };
  // Dates and date-times are both converted to QDateTime, so a mix of the two still orders by
  // time.
  if (ehData(a) && ehData(b)) return Sinal(a.toDateTime(), b.toDateTime());

  const QString ta = a.toString().trimmed(), tb = b.toString().trimmed();
  if (SoDigitos(ta) && SoDigitos(tb)) {
    // Any length (a 44-digit key too): fewer significant digits is smaller.
    const auto significativos = [](const QString& s) {
      qsizetype i = 0;
      while (i + 1 < s.size() && s[i] == QLatin1Char('0')) ++i;
      return s.mid(i);
    };
    const QString sa = significativos(ta), sb = significativos(tb);
    if (sa.size() != sb.size()) return sa.size() < sb.size() ? -1 : 1;
    // With equal counts of significant digits, text order is numeric order.
    return Sinal(sa, sb);
  }
  const auto na = NumeroDoTexto(ta), nb = NumeroDoTexto(tb);
  if (na && nb) return Sinal(*na, *nb);
  // localeAwareCompare may return any negative or positive integer, so the result is reduced to
  // -1, 0 or 1.
  const int r = ta.localeAwareCompare(tb);
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

}  // namespace quarvo
