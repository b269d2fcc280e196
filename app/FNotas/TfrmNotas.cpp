/*
 * Builds the main window with fixed geometry: four tabs, a read-only log box and a settings
 * button, centred on the primary screen. The window owns the GNRE engine and gives its certificate
 * prompts to the window's dialogs. After the layout is built, FormCreate sets the start state and
 * the stored XML folder, then the certificate expiry is checked. Log mirrors each message to the
 * box and to the data module's log file. The settings button first copies the stored settings into
 * the engine, then opens the configuration dialog modally.
 */
#include "TfrmNotas.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

#include "DPrinc/TdmPrinc.h"
#include "FConfig/DialogosCertificado.h"
#include "FConfig/TfrmConfig.h"
#include "config/SaudeCertificado.h"
#include "core/DialogService.h"
#include "import/gui/TabImportarXml.h"
#include "lots/ConfigurarComponente.h"
#include "lots/gui/TabGeracaoGuia.h"
#include "lots/gui/TabLotesEnvio.h"
#include "lots/gui/TabRespostaWS.h"
#include "security/DFeSSL.h"
#include "services/ZeltGNRE.h"

namespace quarvo {

TfrmNotas::TfrmNotas(TdmPrinc& dm, IDialogService& dialogos, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      FDm(dm),
      FDialogos(dialogos),
      FGNRE(std::make_unique<zelt::TZeltGNRE>()) {
  // This must happen before anything in the engine can ask for a certificate or a PIN.
  LigarDialogosCertificado(FGNRE->SSL(), FDialogos, this);
  setWindowTitle(QStringLiteral("Gerador de GNRE - Quarvo Sistemas"));
  setFont(QFont(QStringLiteral("Tahoma"), 8));

  auto* central = new QWidget(this);
  setCentralWidget(central);
  resize(855, 511);

  FPaginas = new QTabWidget(central);
  FPaginas->setGeometry(0, 0, 855, 423);
  FTabImportar = new TabImportarXml(FDm, FDialogos, FPaginas);
  FTabGeracao = new TabGeracaoGuia(FDm, FDialogos, FPaginas);
  FTabLotes = new TabLotesEnvio(FPaginas);
  FTabResposta = new TabRespostaWS(FPaginas);
  FPaginas->addTab(FTabImportar, QStringLiteral("Importar XML"));
  FPaginas->addTab(FTabGeracao, QStringLiteral("Geração da Guia de Recolhimento"));
  FPaginas->addTab(FTabLotes, QStringLiteral("Lotes de Envio"));
  FPaginas->addTab(FTabResposta, QStringLiteral("Resposta WS"));

  FLog = new QPlainTextEdit(central);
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

  // Without a primary screen the window keeps its default position.
  if (const QScreen* tela = QGuiApplication::primaryScreen()) {
    QRect r = frameGeometry();
    r.moveCenter(tela->availableGeometry().center());
    move(r.topLeft());
  }

  // If FormCreate throws, the certificate check is skipped. The error is shown and the window is
  // still built.
  try {
    FormCreate();
    VerificarValidadeCertificado();
  } catch (const std::exception& e) {
    FDialogos.Erro(QString::fromStdString(e.what()));
  }
}

void TfrmNotas::FormCreate() {
  FEnviandoLote = false;
  // The response tab stays in the widget but is hidden from the user.
  FPaginas->setTabVisible(FPaginas->indexOf(FTabResposta), false);
  FPaginas->setCurrentWidget(FTabImportar);
  // An empty default is used when no folder is stored.
  FDirArqXml = FDm.getParam(QStringLiteral("Geral"), QStringLiteral("DirArqXml"), QString());
  FTabImportar->DefinirDirArqXml(FDirArqXml);
  // Newly imported notes may bring new destination UFs to choose from.
  connect(FTabImportar, &TabImportarXml::NotasImportadas, FTabGeracao, &TabGeracaoGuia::CarregarUfs);
}

void TfrmNotas::Log(const QString& msg) {
  FLog->appendPlainText(msg);
  // The box is updated before the file write, which may throw, so the line can appear on screen
  // even when logging to the file fails.
  FDm.GravarLog(msg);
}

TfrmNotas::~TfrmNotas() = default;

void TfrmNotas::VerificarValidadeCertificado() {
  const TFonteCertificado fonte = FonteArmazenada(FDm);
  if (fonte.Vazia()) return;
  // A warning is logged only when AvisoVencimento returns one.
  if (const auto aviso = AvisoVencimento(AvaliarCertificado(FDm, fonte))) Log(*aviso);
}

void TfrmNotas::ConfigurarComponente() {
  zelt::TDFeSSL& ssl = FGNRE->SSL();
  // Both callbacks capture the engine's SSL object by reference, so they are only valid while
  // FGNRE lives.
  quarvo::ConfigurarComponente(
      FDm, FGNRE->Configuracoes(),
      {[&ssl] { ssl.DescarregarCertificado(); }, [&ssl](zelt::TSSLType t) { ssl.SetSSLType(t); }});
}

void TfrmNotas::btConfigClick() {
  try {
    ConfigurarComponente();
  } catch (const std::exception& e) {
    FDialogos.Erro(QString::fromUtf8(e.what()));
    // If the settings cannot be copied, the configuration dialog is not opened.
    return;
  }
  TfrmConfig frmConfig(FDm, FDialogos, this);
  // The dialog gets certificate selection through the engine, converted to a QString.
  frmConfig.SelecionarCertificado = [this] {
    return QString::fromStdString(FGNRE->SSL().SelecionarCertificado());
  };
  // The dialog runs modally and is destroyed when this method returns.
  frmConfig.exec();
}

}  // namespace quarvo
