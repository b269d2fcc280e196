#pragma once
// How the grids show dates and amounts: dd/mm/yyyy, dd/mm/yyyy hh:nn and
// "###,###,##0.00" with Brazilian separators (1.234,56).
#include <QDateTime>
#include <QString>

#include "common/Currency.h"

namespace quarvo {

QString TextoData(const QDateTime& dt);      // empty for a null date
QString TextoDataHora(const QDateTime& dt);  // empty for a null date
// Two decimals (halves away from zero), "." every three integer digits, "," before the decimals.
QString TextoValor(zelt::Currency valor);

}  // namespace quarvo
