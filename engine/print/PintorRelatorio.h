#pragma once
// Draws prepared pages on any paint device (PDF writer, printer, preview).
#include <QPagedPaintDevice>
#include <QPainter>

#include "Relatorio.h"

namespace zelt::relatorio {

// Paints one page; the painter's origin is the paper's top-left corner and
// ADpi the device's resolution.
void DesenharPagina(QPainter& APainter, const TPaginaPreparada& APagina, double ADpi);

// Paints every page on a paged device (a printer, the preview's printer), one
// sheet each, in order, at the device's resolution ADpi; the device must
// print the full page (no margins of its own).
void DesenharPaginas(QPagedPaintDevice& ADispositivo, const QVector<TPaginaPreparada>& APaginas, double ADpi);

}  // namespace zelt::relatorio
