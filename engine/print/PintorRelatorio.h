#pragma once
// Draws prepared pages on any paint device (PDF writer, printer, preview).
#include <QPainter>
#include <QPrinter>

#include "Relatorio.h"

namespace zelt::relatorio {

// Paints one page; the painter's origin is the paper's top-left corner and
// ADpi the device's resolution.
void DesenharPagina(QPainter& APainter, const TPaginaPreparada& APagina, double ADpi);

// Paints every page on a printer (also the preview's), one sheet each, in
// order; the printer must print the full page (no margins of its own).
void DesenharNaImpressora(QPrinter& AImpressora, const QVector<TPaginaPreparada>& APaginas);

}  // namespace zelt::relatorio
