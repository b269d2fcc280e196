/*
 * Formats dates and Currency amounts as grid text; a null date gives empty text, and an amount
 * gains a "." every three integer digits.
 */
#include "Exibicao.h"

namespace quarvo {

QString TextoData(const QDateTime& dt) {
  return dt.isNull() ? QString() : dt.toString(QStringLiteral("dd/MM/yyyy"));
}

QString TextoDataHora(const QDateTime& dt) {
  return dt.isNull() ? QString() : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString TextoValor(zelt::Currency valor) {
  QString t = QString::fromStdString(valor.Format(2, ','));
  const bool negativo = t.startsWith(QLatin1Char('-'));
  const qsizetype inicio = negativo ? 1 : 0;
  // Walks left from three digits before the comma. "-1234,56" has its comma at 5, so a dot goes in
  // at 2, giving "-1.234,56"; the next position is -1, which is not past the sign, so the loop
  // stops.
  for (qsizetype pos = t.indexOf(QLatin1Char(',')) - 3; pos > inicio; pos -= 3)
    t.insert(pos, QLatin1Char('.'));
  return t;
}

}  // namespace quarvo
