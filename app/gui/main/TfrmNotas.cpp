/*
 * Builds the main window: a tab widget above a footer that holds the log box and the settings
 * button, separated by a vertical splitter. The window owns the lot service. The service's lines
 * go to the log box and to the details box of the hidden response tab, and its busy flag, together
 * with FImportando, decides which tabs and buttons are enabled. The tabs are created after the
 * service because the lots tab takes it, and the destructor deletes them before the service is
 * released. A send starts from the guide tab's signal, asks about notes held by unanswered sends,
 * and then shows the lot's result or DARE guides on the lots tab.
 */
#include "TfrmNotas.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "config/SaudeCertificado.h"
#include "core/DialogService.h"
#include "data/Parametros.h"
#include "data/TNotasModel.h"
#include "data/TdmPrinc.h"
#include "gui/AcoesProtegidas.h"
#include "gui/config/DialogosCertificado.h"
#include "gui/config/TfrmConfig.h"
#include "gui/import/TabImportarXml.h"
#include "gui/lots/CheckedComboBox.h"
#include "gui/lots/TabGeracaoGuia.h"
#include "gui/lots/TabLotesEnvio.h"
#include "gui/lots/TabRespostaWS.h"
#include "lots/ExecucaoMotor.h"
#include "lots/SelecaoNotas.h"
#include "lots/ServicoLotes.h"
#include "security/DFeSSL.h"
#include "services/ZeltGNRE.h"

namespace quarvo {

// Requests a title bar, system menu, maximize and close buttons; no minimize button is among the
// flags.
TfrmNotas::TfrmNotas(TdmPrinc& dm, IDialogService& dialogos, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      FDm(dm),
      FDialogos(dialogos),
      FGeometria(QStringLiteral("JanelaPrincipal")) {
  setWindowTitle(QStringLiteral("Gerador de GNRE - Quarvo Sistemas"));
  setFont(QFont(QStringLiteral("Tahoma"), 8));

  auto* central = new QWidget(this);
  setCentralWidget(central);
  setMinimumSize(1024, 640);
  resize(1024, 640);

  // The tabs above, the log box and the settings button below; the splitter
  // between them gives the grids the room the window has.
  FDivisor = new QSplitter(Qt::Vertical, central);
  FDivisor->setChildrenCollapsible(false);
  FPaginas = new QTabWidget(FDivisor);
  // Created before the service because the service's detail lines are written into this tab's
  // lower box.
  FTabResposta = new TabRespostaWS(FPaginas);

  // The lot service drives the engine; the log box exists before the first line.
  auto* rodape = new QWidget(FDivisor);
  FLog = new QPlainTextEdit(rodape);
  // The first sink writes into the log box and the second into the hidden tab's details box; both
  // must exist before the service emits anything.
  FLotes = std::make_unique<TServicoLotes>(
      FDm, FDialogos,
      TSaidasLote{[this](const QString& l) { FLog->appendPlainText(l); },
                  [this](const QString& l) { FTabResposta->Detalhes()->appendPlainText(l); }});
  LigarDialogosCertificado(FLotes->Motor().SSL(), FDialogos, this);
  // Each busy change of the engine runs DefinirMotorOcupado, which enables or disables the tabs
  // and the settings button.
  FLotes->Execucao().AoMudarOcupado = [this](bool ocupado) { DefinirMotorOcupado(ocupado); };

  FTabImportar = new TabImportarXml(FDm, FDialogos, FPaginas);
  FTabGeracao = new TabGeracaoGuia(FDm, FDialogos, FPaginas);
  FTabLotes = new TabLotesEnvio(FDm, FDialogos, *FLotes, FPaginas);
  FPaginas->addTab(FTabImportar, QStringLiteral("Importar XML"));
  FPaginas->addTab(FTabGeracao, QStringLiteral("Geração da Guia de Recolhimento"));
  FPaginas->addTab(FTabLotes, QStringLiteral("Lotes de Envio"));
  FPaginas->addTab(FTabResposta, QStringLiteral("Resposta WS"));

  FLog->setReadOnly(true);
  FLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  FLog->setFocusPolicy(Qt::ClickFocus);  // out of the Tab order
  QFont fonteLog(QStringLiteral("Courier New"), 8);
  fonteLog.setStyleHint(QFont::Monospace);
  fonteLog.setBold(true);
  FLog->setFont(fonteLog);
  FLog->setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: silver; color: green; }"));
  // The log box cannot shrink below three text lines, so the splitter always leaves it visible.
  FLog->setMinimumHeight(FLog->fontMetrics().lineSpacing() * 3);

  btConfig = new QPushButton(QStringLiteral("Configurações"), rodape);
  btConfig->setShortcut(QKeySequence(Qt::ALT | Qt::Key_N));
  btConfig->setToolTip(QStringLiteral("Configurações (Alt+N)"));
  auto* linhaRodape = new QHBoxLayout(rodape);
  linhaRodape->setContentsMargins(4, 0, 4, 4);
  linhaRodape->addWidget(FLog, 1);
  linhaRodape->addWidget(btConfig, 0, Qt::AlignVCenter);
  FDivisor->addWidget(FPaginas);
  FDivisor->addWidget(rodape);
  // Extra height goes to the tabs only; the footer keeps its size, which starts at 100 pixels
  // below 520 for the tabs.
  FDivisor->setStretchFactor(0, 1);
  FDivisor->setStretchFactor(1, 0);
  FDivisor->setSizes({520, 100});
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FDivisor);
  connect(btConfig, &QPushButton::clicked, this, Protegido(FDialogos, FDm, [this] { btConfigClick(); }));

  FGeometria.Acompanhar(QStringLiteral("principal"), FDivisor);
  FGeometria.Acompanhar(QStringLiteral("arquivos"), FTabImportar->dbgArqs->horizontalHeader());
  FGeometria.Acompanhar(QStringLiteral("notas"), FTabGeracao->dbgNotas->horizontalHeader());
  FGeometria.Acompanhar(QStringLiteral("lotes"), FTabLotes->dbgLoteEnvio->horizontalHeader());
  FGeometria.Acompanhar(QStringLiteral("guias"), FTabLotes->dbgGuiaRet->horizontalHeader());
  // Restaurar returning false (no stored geometry) centres the window on the primary screen's
  // available area instead.
  if (!FGeometria.Restaurar(this)) {
    if (const QScreen* tela = QGuiApplication::primaryScreen()) {
      QRect r = frameGeometry();
      r.moveCenter(tela->availableGeometry().center());
      move(r.topLeft());
    }
  }

  // A failure during setup or the certificate check shows an error box while the window is still
  // built.
  try {
    FormCreate();
    VerificarValidadeCertificado();
  } catch (const std::exception& e) {
    FDialogos.Erro(QString::fromStdString(e.what()));
  }
}

TfrmNotas::~TfrmNotas() {
  // The tabs refer to the workflows below; they go first.
  delete FPaginas;
  FPaginas = nullptr;
}

void TfrmNotas::FormCreate() {
  connect(FTabGeracao, &TabGeracaoGuia::EnviarLote, this,
          Protegido(FDialogos, FDm, [this] { btEnviarLoteClick(); }));
  // Hidden from the user, though it still receives the service's detail lines.
  FPaginas->setTabVisible(FPaginas->indexOf(FTabResposta), false);
  FPaginas->setCurrentWidget(FTabImportar);
  FDirArqXml = FDm.Parametros().Geral().DirArqXml;
  FTabImportar->DefinirDirArqXml(FDirArqXml);
  // Newly imported notes may bring new destination UFs to choose from.
  connect(FTabImportar, &TabImportarXml::NotasImportadas, FTabGeracao, &TabGeracaoGuia::CarregarUfs);
  // Import state is combined with the engine state, so a tab is enabled only when neither is
  // running.
  connect(FTabImportar, &TabImportarXml::ImportacaoEmCurso, this,
          Protegido(FDialogos, FDm, [this](bool importando) {
            FImportando = importando;
            // The lots tab records results into the notes the import writes.
            FTabLotes->setEnabled(!importando && !MotorOcupado());
            btConfig->setEnabled(!importando && !MotorOcupado());
            FTabGeracao->DefinirImportando(importando);  // reopens the notes last: it may fail
          }));
}

void TfrmNotas::Log(const QString& msg) {
  FLog->appendPlainText(msg);
  // Shows the line on screen and then hands it to the data module to be written to the log.
  FDm.GravarLog(msg);
}

zelt::TZeltGNRE& TfrmNotas::GNRE() const { return FLotes->Motor(); }

TGuiasRetModel& TfrmNotas::GuiasRet() const { return FLotes->GuiasRet(); }

bool TfrmNotas::MotorOcupado() const { return FLotes->Execucao().Ocupado(); }

void TfrmNotas::DefinirMotorOcupado(bool ocupado) {
  // Nothing that would start another engine call can be pressed meanwhile;
  // the window goes on painting and the log box filling.
  FTabGeracao->setEnabled(!ocupado);
  // If an import is still running after the engine finishes, the lots tab and the settings button
  // stay disabled; the guide tab depends on the engine alone.
  FTabLotes->setEnabled(!ocupado && !FImportando);
  btConfig->setEnabled(!ocupado && !FImportando);
}

void TfrmNotas::GravarGeometria() const { FGeometria.Gravar(this); }

void TfrmNotas::closeEvent(QCloseEvent* ev) {
  // Geometry is saved only on a close that is accepted; while the engine is busy the close is
  // ignored and the user is warned.
  if (!MotorOcupado()) {
    GravarGeometria();
    QMainWindow::closeEvent(ev);
    return;
  }
  ev->ignore();
  FDialogos.Aviso(QStringLiteral("Aguarde o término da comunicação com o portal para fechar o programa."));
}

void TfrmNotas::ConfigurarComponente() { FLotes->Configurar(); }

void TfrmNotas::btEnviarLoteClick() {
  // The guide tab has checked that a note is marked.
  if (MotorOcupado()) return;
  const std::vector<int> ids = FDm.Notas().Lista()->IdsSelecionados();
  // A note an earlier lot may have taken to the portal goes again only when the user says so.
  const std::vector<TNotaSemResposta> semResposta = FLotes->NotasSemResposta(ids);
  if (!semResposta.empty() && !FDialogos.Confirmar(MensagemNotasSemResposta(semResposta) +
                                                   QStringLiteral("\n\nEnviar estas notas mesmo assim?")))
    return;
  // Each send starts with an empty log.
  FLog->clear();
  QPushButton* bt = FTabGeracao->btEnviarLote;
  bt->setEnabled(false);
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  // Re-enables the button and restores the cursor on every exit from the method, including early
  // returns and exceptions.
  const auto fim = qScopeGuard([bt] {
    bt->setEnabled(true);
    QGuiApplication::restoreOverrideCursor();
  });
  // The last argument tells the service whether the user confirmed resending notes held by
  // unanswered sends.
  const TEnvioLote envio = FLotes->Enviar(ids, FTabGeracao->Selecao().DadosEmitente(),
                                          FTabGeracao->cbUfs->Texto(), !semResposta.empty());
  // A positive id means a lot was recorded; otherwise the method only switches to the lots tab and
  // reopens the notes.
  if (envio.IdLote > 0) {
    if (envio.DareSP)
      FTabLotes->ExibirGuiasDareSP(envio.IdLote);
    else
      FTabLotes->ConsultarLote(envio.IdLote);
  }
  FPaginas->setCurrentWidget(FTabLotes);
  FTabGeracao->AbrirNotas();
}

void TfrmNotas::VerificarValidadeCertificado() {
  const TFonteCertificado fonte = FonteArmazenada(FDm);
  // With no stored certificate source there is nothing to check.
  if (fonte.Vazia()) return;
  // Logs only when AvisoVencimento returns a message for the evaluated certificate.
  if (const auto aviso = AvisoVencimento(AvaliarCertificado(FDm, fonte))) Log(*aviso);
}

void TfrmNotas::btConfigClick() {
  // Applies the stored settings to the engine before the dialog opens; the dialog's certificate
  // picker goes through the engine's SSL layer.
  ConfigurarComponente();
  TfrmConfig frmConfig(FDm, FDialogos, this);
  frmConfig.SelecionarCertificado = [this] {
    return QString::fromStdString(FLotes->Motor().SSL().SelecionarCertificado());
  };
  frmConfig.exec();
}

}  // namespace quarvo
