/*
 * Shows the notes of the current choice in a read-only grid with one send button. DefinirSelecao
 * only stores the issuer, UFs and period. AbrirNotas runs the search with them, so it must follow
 * DefinirSelecao, and it enables the button only when rows come back.
 */
#include "TabGeracaoGuia.h"

#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "DPrinc/TNotasModel.h"
#include "DPrinc/TdmPrinc.h"
#include "core/DialogService.h"

namespace quarvo {

TabGeracaoGuia::TabGeracaoGuia(TdmPrinc& dm, IDialogService& dialogos, QWidget* parent)
    : QWidget(parent), FDm(dm), FDialogos(dialogos) {
  dbgNotas = new QTableView(this);
  dbgNotas->setModel(FDm.fdNotas());
  dbgNotas->setEditTriggers(QAbstractItemView::NoEditTriggers);
  btEnviarLote = new QPushButton(QStringLiteral("Enviar Lote"), this);
  btEnviarLote->setEnabled(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(dbgNotas, 1);
  layout->addWidget(btEnviarLote, 0, Qt::AlignRight);
  // The click emits EnviarLote only after ExisteNotaSelecionada, which shows a warning itself when
  // no note is marked.
  connect(btEnviarLote, &QPushButton::clicked, this, [this] {
    if (ExisteNotaSelecionada()) emit EnviarLote();
  });
}

void TabGeracaoGuia::DefinirSelecao(const TDadosEmitente& emitente, const QString& ufs, const QDate& ini,
                                    const QDate& fim) {
  FDadosEmitente = emitente;
  FUfs = ufs;
  FIni = ini;
  FFim = fim;
}

void TabGeracaoGuia::AbrirNotas() {
  FDm.PesqNotasEmissao(FIni, FFim, FDadosEmitente.Id, FUfs, false, false);
  btEnviarLote->setEnabled(FDm.fdNotas()->rowCount() > 0);
}

bool TabGeracaoGuia::ExisteNotaSelecionada() {
  const TNotasModel& notas = *FDm.fdNotas();
  for (int i = 0; i < notas.rowCount(); ++i)
    if (notas.Selec(i)) return true;
  FDialogos.Aviso(QStringLiteral("Selecione as Notas Fiscais para geração do Lote."));
  return false;
}

}  // namespace quarvo
