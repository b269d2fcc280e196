#pragma once
// The main window: a shell that composes one widget per tab, the log box and
// the "Configurações" button. It owns the GNRE engine component, relays every
// engine log line to the log box and the log file, and sends the marked notes
// as a lot ("Enviar Lote" of the guide tab).
#include <QMainWindow>
#include <memory>

class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace zelt {
class TZeltGNRE;
class TZeltGNREGuiaFR;
}

namespace quarvo {

class IDialogService;
class TdmPrinc;
class TabImportarXml;
class TabGeracaoGuia;
class TabLotesEnvio;
class TabRespostaWS;
class TDadosLoteDm;
class TEnvioLoteGNRE;
class TExecucaoMotor;
class TGuiasRetModel;
class TLoteDareSP;
class TResultadoLote;

class TfrmNotas : public QMainWindow {
  Q_OBJECT
 public:
  TfrmNotas(TdmPrinc& dm, IDialogService& dialogos, QWidget* parent = nullptr);
  ~TfrmNotas() override;

  // The GNRE engine component; its certificate picker and PIN requests are the window's dialogs.
  zelt::TZeltGNRE& GNRE() const { return *FZeltGNRE1; }

  // Shows a line in the log box and appends it to the log file.
  void Log(const QString& msg);

  // Applies the stored settings to the engine before each use of it.
  void ConfigurarComponente();
  // Every engine log line: log box, log file, and the receipt of a lot being sent.
  void ZeltGNRE1GerarLog(const QString& linha);
  // "Enviar Lote": GNRE lot, or DARE-SP when the UF choice is exactly "SP".
  void btEnviarLoteClick();
  void EnviarLoteGNRE();

  QTabWidget* Paginas() const { return FPaginas; }
  QPlainTextEdit* LogBox() const { return FLog; }
  QPushButton* BtConfig() const { return btConfig; }
  TabImportarXml* TabImportar() const { return FTabImportar; }
  TabGeracaoGuia* TabGeracao() const { return FTabGeracao; }
  TabLotesEnvio* TabLotes() const { return FTabLotes; }
  TabRespostaWS* TabResposta() const { return FTabResposta; }
  TGuiasRetModel& GuiasRet() const { return *cdsGuiasRet; }
  // True while the engine talks to the portal.
  bool MotorOcupado() const;

 protected:
  // Closing waits for the engine call in progress.
  void closeEvent(QCloseEvent* ev) override;

 private:
  void FormCreate();
  void btConfigClick();
  void DefinirMotorOcupado(bool ocupado);
  // Logs, once per start, a certificate that expires within 30 days.
  void VerificarValidadeCertificado();

  TdmPrinc& FDm;
  IDialogService& FDialogos;
  std::unique_ptr<zelt::TZeltGNRE> FZeltGNRE1;
  // The guide printer, linked with the engine for the whole run.
  std::unique_ptr<zelt::TZeltGNREGuiaFR> FImpressora;
  std::unique_ptr<TExecucaoMotor> FExecucao;
  std::unique_ptr<TDadosLoteDm> FDadosLote;
  std::unique_ptr<TGuiasRetModel> cdsGuiasRet;
  std::unique_ptr<TEnvioLoteGNRE> FEnvio;
  std::unique_ptr<TResultadoLote> FResultado;
  std::unique_ptr<TLoteDareSP> FDare;
  QTabWidget* FPaginas;
  TabImportarXml* FTabImportar;
  TabGeracaoGuia* FTabGeracao;
  TabLotesEnvio* FTabLotes;
  TabRespostaWS* FTabResposta;
  QPlainTextEdit* FLog;
  QPushButton* btConfig;
  QString FDirArqXml;
};

}  // namespace quarvo
