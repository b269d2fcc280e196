#include "TfrmNotas.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTabWidget>

#include "config/SaudeCertificado.h"
#include "core/DialogService.h"
#include "data/Parametros.h"
#include "data/TNotasModel.h"
#include "data/TdmPrinc.h"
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

TfrmNotas::TfrmNotas(TdmPrinc& dm, IDialogService& dialogos, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      FDm(dm),
      FDialogos(dialogos) {
  setWindowTitle(QStringLiteral("Gerador de GNRE - Quarvo Sistemas"));
  setFont(QFont(QStringLiteral("Tahoma"), 8));

  auto* central = new QWidget(this);
  setCentralWidget(central);
  resize(855, 511);

  FPaginas = new QTabWidget(central);
  FPaginas->setGeometry(0, 0, 855, 423);
  FTabResposta = new TabRespostaWS(FPaginas);

  // The lot service drives the engine; the log box exists before the first line.
  FLog = new QPlainTextEdit(central);
  FLotes = std::make_unique<TServicoLotes>(
      FDm, FDialogos,
      TSaidasLote{[this](const QString& l) { FLog->appendPlainText(l); },
                  [this](const QString& l) { FTabResposta->Detalhes()->appendPlainText(l); }});
  LigarDialogosCertificado(FLotes->Motor().SSL(), FDialogos, this);
  FLotes->Execucao().AoMudarOcupado = [this](bool ocupado) { DefinirMotorOcupado(ocupado); };

  FTabImportar = new TabImportarXml(FDm, FDialogos, FPaginas);
  FTabGeracao = new TabGeracaoGuia(FDm, FDialogos, FPaginas);
  FTabLotes = new TabLotesEnvio(FDm, FDialogos, *FLotes, FPaginas);
  FPaginas->addTab(FTabImportar, QStringLiteral("Importar XML"));
  FPaginas->addTab(FTabGeracao, QStringLiteral("Geração da Guia de Recolhimento"));
  FPaginas->addTab(FTabLotes, QStringLiteral("Lotes de Envio"));
  FPaginas->addTab(FTabResposta, QStringLiteral("Resposta WS"));

  FLog->setGeometry(4, 426, 687, 83);
  FLog->setReadOnly(true);
  FLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  FLog->setFocusPolicy(Qt::ClickFocus);  // out of the Tab order
  QFont fonteLog(QStringLiteral("Courier New"), 8);
  fonteLog.setStyleHint(QFont::Monospace);
  fonteLog.setBold(true);
  FLog->setFont(fonteLog);
  FLog->setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: silver; color: green; }"));

  btConfig = new QPushButton(QStringLiteral("Configurações"), central);
  btConfig->setGeometry(699, 455, 148, 25);
  connect(btConfig, &QPushButton::clicked, this, &TfrmNotas::btConfigClick);

  if (const QScreen* tela = QGuiApplication::primaryScreen()) {
    QRect r = frameGeometry();
    r.moveCenter(tela->availableGeometry().center());
    move(r.topLeft());
  }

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
  connect(FTabGeracao, &TabGeracaoGuia::EnviarLote, this, [this] {
    try {
      btEnviarLoteClick();
    } catch (const std::exception& e) {
      FDialogos.Erro(QString::fromUtf8(e.what()));
    }
  });
  FPaginas->setTabVisible(FPaginas->indexOf(FTabResposta), false);
  FPaginas->setCurrentWidget(FTabImportar);
  FDirArqXml = FDm.Parametros().Geral().DirArqXml;
  FTabImportar->DefinirDirArqXml(FDirArqXml);
  // Newly imported notes may bring new destination UFs to choose from.
  connect(FTabImportar, &TabImportarXml::NotasImportadas, FTabGeracao, &TabGeracaoGuia::CarregarUfs);
}

void TfrmNotas::Log(const QString& msg) {
  FLog->appendPlainText(msg);
  FDm.GravarLog(msg);
}

zelt::TZeltGNRE& TfrmNotas::GNRE() const { return FLotes->Motor(); }

TGuiasRetModel& TfrmNotas::GuiasRet() const { return FLotes->GuiasRet(); }

bool TfrmNotas::MotorOcupado() const { return FLotes->Execucao().Ocupado(); }

void TfrmNotas::DefinirMotorOcupado(bool ocupado) {
  // Nothing that would start another engine call can be pressed meanwhile;
  // the window goes on painting and the log box filling.
  FTabGeracao->setEnabled(!ocupado);
  FTabLotes->setEnabled(!ocupado);
  btConfig->setEnabled(!ocupado);
}

void TfrmNotas::closeEvent(QCloseEvent* ev) {
  if (!MotorOcupado()) {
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
  FLog->clear();
  QPushButton* bt = FTabGeracao->btEnviarLote;
  bt->setEnabled(false);
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const auto fim = qScopeGuard([bt] {
    bt->setEnabled(true);
    QGuiApplication::restoreOverrideCursor();
  });
  const TEnvioLote envio = FLotes->Enviar(ids, FTabGeracao->Selecao().DadosEmitente(),
                                          FTabGeracao->cbUfs->Texto(), !semResposta.empty());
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
  if (fonte.Vazia()) return;
  if (const auto aviso = AvisoVencimento(AvaliarCertificado(FDm, fonte))) Log(*aviso);
}

void TfrmNotas::btConfigClick() {
  try {
    ConfigurarComponente();
  } catch (const std::exception& e) {
    FDialogos.Erro(QString::fromUtf8(e.what()));
    return;
  }
  TfrmConfig frmConfig(FDm, FDialogos, this);
  frmConfig.SelecionarCertificado = [this] {
    return QString::fromStdString(FLotes->Motor().SSL().SelecionarCertificado());
  };
  frmConfig.exec();
}

}  // namespace quarvo
