/*
 * Turns prepared pages, measured in millimetres from the printable origin, into painter calls on a
 * device. Escala carries the device-units-per-millimetre factor and the scaled margin origin.
 * DesenharPagina walks a page's objects in order and dispatches each by type, leaving texts and
 * bar codes to helpers. DesenharPaginas sets each sheet's size before the painter starts or before
 * a new page is added, then paints that sheet.
 */
#include "PintorRelatorio.h"

#include <QFont>
#include <QImage>
#include <QPageSize>
#include <QPen>

#include "CodigoBarras.h"

namespace zelt::relatorio {
namespace {

// Points get the margin origin added while lengths and sizes are only scaled. At 300 dpi px is
// 300/25.4 ≈ 11.81, so a 6 mm margin becomes about 70.9 units.
struct Escala {
  double px;  // device units per millimetre
  QPointF origem;
  double operator()(double mm) const { return mm * px; }
  QPointF operator()(QPointF p) const { return origem + p * px; }
  QRectF operator()(const QRectF& r) const { return QRectF((*this)(r.topLeft()), r.size() * px); }
};

void Texto(QPainter& p, const TObjetoRelatorio& o, const Escala& e) {
  QFont f(o.Fonte);
  f.setPointSizeF(o.Tamanho);
  f.setBold(o.Negrito);
  f.setItalic(o.Italico);
  p.setFont(f);
  p.setPen(Qt::black);
  // When both wrap flags are set, breaking anywhere wins over word wrap.
  const int flags = static_cast<int>(o.Alinhamento) | (o.QuebrarEmQualquerPonto ? Qt::TextWrapAnywhere : o.Quebrar ? Qt::TextWordWrap : 0);
  const QRectF caixa = e(o.Caixa);
  if (o.Rotacao == 90) {
    p.save();
    // Turning -90° about the box's bottom-left corner makes the x axis run upward, so the text
    // rectangle swaps width and height: a 10 × 40 mm box gets a 40 × 10 text area read bottom to
    // top.
    p.translate(caixa.bottomLeft());
    p.rotate(-90);
    p.drawText(QRectF(0, 0, caixa.height(), caixa.width()), flags, o.Conteudo);
    p.restore();
  } else {
    p.drawText(caixa, flags, o.Conteudo);
  }
}

void Barras(QPainter& p, const TObjetoRelatorio& o, const Escala& e) {
  const TSimboloBarras s = GerarSimbolo(o.TipoCodigo, o.Conteudo);
  // A symbol with no bars or no size draws nothing, which also avoids dividing by a zero size
  // below.
  if (s.Barras.isEmpty() || s.Tamanho.isEmpty()) return;
  const QRectF caixa = e(o.Caixa);
  double sx = caixa.width() / s.Tamanho.width(), sy = caixa.height() / s.Tamanho.height();
  // A matrix symbol takes the smaller scale so its modules stay square, anchored at the box's
  // top-left. For a 30 × 20 box and a 25 × 25 symbol the scales are 1.2 and 0.8, and both become
  // 0.8.
  if (s.Matriz) sx = sy = std::min(sx, sy);
  p.save();
  // With antialiasing off, bar edges stay hard instead of blending into grey.
  p.setRenderHint(QPainter::Antialiasing, false);
  for (const QRectF& b : s.Barras) {
    // A 1-D symbol's bars fill the whole box height.
    const QRectF r = s.Matriz ? QRectF(b.x() * sx, b.y() * sy, b.width() * sx, b.height() * sy)
                              : QRectF(b.x() * sx, 0, b.width() * sx, caixa.height());
    p.fillRect(r.translated(caixa.topLeft()), Qt::black);
  }
  p.restore();
}

}  // namespace

void DesenharPagina(QPainter& APainter, const TPaginaPreparada& APagina, double ADpi) {
  const Escala e{ADpi / 25.4, QPointF(APagina.MargemEsquerda, APagina.MargemSuperior) * (ADpi / 25.4)};
  APainter.setRenderHint(QPainter::Antialiasing, true);
  APainter.setRenderHint(QPainter::TextAntialiasing, true);
  for (const TObjetoRelatorio& o : APagina.Objetos) {
    // The pen is at least one device unit wide, so a 0.2 mm line still shows at low resolution.
    // Flat caps make lines end exactly at their endpoints.
    QPen caneta(Qt::black, std::max(e(o.Espessura), 1.0), o.Tracejada ? Qt::DashLine : Qt::SolidLine);
    caneta.setCapStyle(Qt::FlatCap);
    switch (o.Tipo) {
      case TTipoObjeto::Texto:
        Texto(APainter, o, e);
        break;
      case TTipoObjeto::Linha:
        APainter.setPen(caneta);
        APainter.drawLine(e(o.P1), e(o.P2));
        break;
      case TTipoObjeto::Quadro:
        APainter.setPen(o.Borda ? caneta : QPen(Qt::NoPen));
        APainter.setBrush(o.Preenchimento.isValid() ? QBrush(o.Preenchimento) : QBrush(Qt::NoBrush));
        APainter.drawRect(e(o.Caixa));
        APainter.setBrush(Qt::NoBrush);
        break;
      case TTipoObjeto::Imagem: {
        QImage img;
        // Image bytes are decoded on each draw, and bytes that do not decode draw nothing.
        if (img.loadFromData(o.Imagem)) APainter.drawImage(e(o.Caixa), img);
        break;
      }
      case TTipoObjeto::CodigoBarras:
        Barras(APainter, o, e);
        break;
    }
  }
}

void DesenharPaginas(QPagedPaintDevice& ADispositivo, const QVector<TPaginaPreparada>& APaginas,
                     double ADpi) {
  QPainter p;
  for (int i = 0; i < APaginas.size(); ++i) {
    const TPaginaPreparada& pg = APaginas[i];
    // The size is set before begin for the first sheet and before newPage for the rest, so each
    // sheet takes its own page's size.
    ADispositivo.setPageSize(QPageSize(QSizeF(pg.Largura, pg.Altura), QPageSize::Millimeter));
    if (i == 0) {
      // If the device cannot be started, nothing is drawn.
      if (!p.begin(&ADispositivo)) return;
    } else {
      ADispositivo.newPage();
    }
    DesenharPagina(p, pg, ADpi);
  }
  p.end();
}

}  // namespace zelt::relatorio
