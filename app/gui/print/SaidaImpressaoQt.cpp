/*
 * Sends a prepared report to Qt's preview or print dialog. Both paths build a high-resolution
 * QPrinter, configure it from the report's printer name and copy count, and draw the report's
 * pages at that printer's resolution. Registration installs a factory that makes this output the
 * default.
 */
#include "SaidaImpressaoQt.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>

#include "print/PintorRelatorio.h"

namespace quarvo::gui {

using zelt::relatorio::TRelatorio;

namespace {

void Configurar(QPrinter& impressora, const TRelatorio& r) {
  // An empty name or "Default" leaves Qt's default printer selected.
  if (!r.Impressora.isEmpty() && r.Impressora != u"Default") impressora.setPrinterName(r.Impressora);
  impressora.setCopyCount(r.Copias);
  impressora.setFullPage(true);
  impressora.setDocName(QStringLiteral("GNRE"));
}

void Desenhar(QPrinter& impressora, const TRelatorio& r) {
  // Set again because drawing uses whichever printer the preview hands over.
  impressora.setFullPage(true);
  zelt::relatorio::DesenharPaginas(impressora, r.Paginas(), impressora.resolution());
}

}  // namespace

void TSaidaImpressaoQt::Preview(const TRelatorio& ARelatorio) {
  QPrinter impressora(QPrinter::HighResolution);
  Configurar(impressora, ARelatorio);
  QPrintPreviewDialog dialogo(&impressora);
  dialogo.setWindowTitle(QStringLiteral("Visualização da Guia"));
  // Captures the report by reference, which holds because the modal exec below returns before the
  // method does.
  QObject::connect(&dialogo, &QPrintPreviewDialog::paintRequested,
                   [&](QPrinter* p) { Desenhar(*p, ARelatorio); });
  if (auto* w = dialogo.findChild<QPrintPreviewWidget*>()) {
    w->setZoomMode(QPrintPreviewWidget::CustomZoom);
    // Custom zoom mode is needed so that the report's own zoom factor is applied.
    w->setZoomFactor(ARelatorio.ZoomPreview);
  }
  dialogo.exec();
}

void TSaidaImpressaoQt::Imprimir(const TRelatorio& ARelatorio) {
  QPrinter impressora(QPrinter::HighResolution);
  Configurar(impressora, ARelatorio);
  if (ARelatorio.MostrarDialogoImpressao) {
    QPrintDialog dialogo(&impressora);
    // Cancelling the dialog returns without printing anything.
    if (dialogo.exec() != QDialog::Accepted) return;
  }
  Desenhar(impressora, ARelatorio);
}

void RegistrarSaidaImpressaoQt() {
  zelt::relatorio::DefinirSaidaImpressaoPadrao([] { return std::make_unique<TSaidaImpressaoQt>(); });
}

}  // namespace quarvo::gui
