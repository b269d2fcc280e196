#pragma once
// Bar code symbols drawn from libzint: the dark modules of a symbol as
// rectangles in the symbol's own units, so that the painter can scale them to
// any box and keep them sharp in PDF and on paper.
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>

#include "ModeloRelatorio.h"

namespace zelt::relatorio {

struct TSimboloBarras {
  QVector<QRectF> Barras;  // dark modules
  QSizeF Tamanho;          // whole symbol, quiet zones included
  bool Matriz = false;     // 2-D symbol: keep its aspect ratio
};

// Empty data gives an empty symbol; data the symbology cannot carry raises
// std::runtime_error.
TSimboloBarras GerarSimbolo(TTipoCodigoBarras ATipo, const QString& ADados);

}  // namespace zelt::relatorio
