#pragma once
// The main window: a shell that composes one widget per tab, the log box and
// the "Configurações" button. It owns the lot service (which owns the GNRE
// engine component), shows its lines in the log box and sends the marked
// notes through it ("Enviar Lote" of the guide tab).
#include <QMainWindow>
#include <memory>

#include "gui/GeometriaJanelas.h"

class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;

namespace zelt {
class TZeltGNRE;
class TZeltGNREGuiaFR;
}  // namespace zelt

namespace quarvo {

class IDialogService;
class TdmPrinc;
class TabImportarXml;
class TabGeracaoGuia;
class TabLotesEnvio;
class TabRespostaWS;
class TGuiasRetModel;
class TServicoLotes;

class TfrmNotas : public QMainWindow {
  Q_OBJECT
 public:
  TfrmNotas(TdmPrinc& dm, IDialogService& dialogos, QWidget* parent = nullptr);
  ~TfrmNotas() override;

  // The GNRE engine component; its certificate picker and PIN requests are the window's dialogs.
  zelt::TZeltGNRE& GNRE() const;

  // Shows a line in the log box and appends it to the log file.
  void Log(const QString& msg);

  // Applies the stored settings to the engine before each use of it.
  void ConfigurarComponente();
  // "Enviar Lote": the marked notes through the lot service, which picks GNRE
  // or DARE-SP from the UF choice; the lot's result or guides are then shown.
  void btEnviarLoteClick();

  QTabWidget* Paginas() const { return FPaginas; }
  QPlainTextEdit* LogBox() const { return FLog; }
  QPushButton* BtConfig() const { return btConfig; }
  TabImportarXml* TabImportar() const { return FTabImportar; }
  TabGeracaoGuia* TabGeracao() const { return FTabGeracao; }
  TabLotesEnvio* TabLotes() const { return FTabLotes; }
  TabRespostaWS* TabResposta() const { return FTabResposta; }
  TGuiasRetModel& GuiasRet() const;
  // True while the engine talks to the portal.
  bool MotorOcupado() const;
  // Stores the window's size, position, splitter and column widths for the next start.
  void GravarGeometria() const;
  QSplitter* Divisor() const { return FDivisor; }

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
  TGeometriaJanela FGeometria;
  std::unique_ptr<TServicoLotes> FLotes;
  QSplitter* FDivisor;
  QTabWidget* FPaginas;
  TabImportarXml* FTabImportar;
  TabGeracaoGuia* FTabGeracao;
  TabLotesEnvio* FTabLotes;
  TabRespostaWS* FTabResposta;
  QPlainTextEdit* FLog;
  QPushButton* btConfig;
  QString FDirArqXml;
  bool FImportando = false;
};

}  // namespace quarvo
