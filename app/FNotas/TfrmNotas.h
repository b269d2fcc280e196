#pragma once
// The main window: a shell that composes one widget per tab, the log box and
// the "Configurações" button.
#include <QMainWindow>
#include <memory>

class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace zelt {
class TZeltGNRE;
}

namespace quarvo {

class IDialogService;
class TdmPrinc;
class TabImportarXml;
class TabGeracaoGuia;
class TabLotesEnvio;
class TabRespostaWS;

class TfrmNotas : public QMainWindow {
  Q_OBJECT
 public:
  TfrmNotas(TdmPrinc& dm, IDialogService& dialogos, QWidget* parent = nullptr);
  ~TfrmNotas() override;

  // The GNRE engine component; its certificate picker and PIN requests are the window's dialogs.
  zelt::TZeltGNRE& GNRE() const { return *FGNRE; }
  // Copies the stored settings into the engine; a stored number that is not
  // one throws, and the operation that asked is abandoned.
  void ConfigurarComponente();

  // Shows a line in the log box and appends it to the log file.
  void Log(const QString& msg);

  QTabWidget* Paginas() const { return FPaginas; }
  QPlainTextEdit* LogBox() const { return FLog; }
  QPushButton* BtConfig() const { return btConfig; }
  TabImportarXml* TabImportar() const { return FTabImportar; }
  TabGeracaoGuia* TabGeracao() const { return FTabGeracao; }

 private:
  void FormCreate();
  void btConfigClick();
  // Logs, once per start, a certificate that expires within 30 days.
  void VerificarValidadeCertificado();

  TdmPrinc& FDm;
  IDialogService& FDialogos;
  QTabWidget* FPaginas;
  TabImportarXml* FTabImportar;
  TabGeracaoGuia* FTabGeracao;
  TabLotesEnvio* FTabLotes;
  TabRespostaWS* FTabResposta;
  QPlainTextEdit* FLog;
  QPushButton* btConfig;
  std::unique_ptr<zelt::TZeltGNRE> FGNRE;
  // Set while a lot is being sent.
  bool FEnviandoLote = false;
  QString FDirArqXml;
};

}  // namespace quarvo
