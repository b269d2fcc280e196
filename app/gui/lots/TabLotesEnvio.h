#pragma once
// Tab "Lotes de Envio": the lots sent from a date on, the query of a lot's
// result, the stored result shown again, and the returned guides with their
// situation colours and observation. DARE-SP lots show their notes instead.
#include <QStringList>
#include <QWidget>
#include <functional>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace zelt {
class TZeltGNRE;
}

namespace quarvo {

class IDialogService;
class TdmPrinc;
class TGuiasRetModel;
class TLoteDareSP;
class TServicoLotes;
class TResultadoLote;

class TabLotesEnvio : public QWidget {
  Q_OBJECT
 public:
  // The lot service queries results, lists returned guides and prints
  // through its engine's linked printer.
  TabLotesEnvio(TdmPrinc& dm, IDialogService& dialogos, TServicoLotes& lotes, QWidget* parent = nullptr);

  void btAbrirLoteEnvioClick();
  void btConsLoteClick();
  void btProcXmlResClick();
  // The payable documents of the current lot: printed GNRE guides, or the DARE PDFs opened.
  void btGerarGuiasClick();
  // Queries and processes the result of the current lot.
  void ConsultarLote();
  // Makes lot `id` current and queries its result; false when it is not listed.
  bool ConsultarLote(int idLote);
  // Lists the notes of a DARE-SP lot in the returned-guides grid.
  void ExibirGuiasDareSP(int idLote);
  // Goes through the sends left without an answer; each one the user has
  // checked is not on the portal stops holding its notes back.
  void ResolverEnviosSemResposta();
  // Fetches again the rules the UFs of the stored notes publish on the portal.
  void AtualizarRegrasUFs();

  QLineEdit* edNumLote;
  QDateEdit* edDataIniLote;
  QPushButton* btAbrirLoteEnvio;
  QTableView* dbgLoteEnvio;
  QPushButton* btConsLote;
  QPushButton* btGerarGuias;
  QPushButton* btProcXmlRes;
  QPushButton* EnviosSemResposta;
  QPushButton* AtualizarRegras;
  // Names the UFs whose published rules differ from the program's table.
  QLabel* AvisoRegras;
  QTableView* dbgGuiaRet;
  // The observation text of the returned guide under the cursor.
  QPlainTextEdit* ObsGuiaRet;

 private:
  // Warns and returns false when the lot list is empty.
  bool ExisteLote();
  bool LoteDareSP() const;
  int IdLoteAtual() const;
  // Keeps the grid's current row and the lot list's current row together.
  void LoteAtualMudou(int linha);
  void MostrarObs();
  void MostrarColunasLote();

  TdmPrinc& FDm;
  IDialogService& FDialogos;
  TServicoLotes& FLotes;
  TResultadoLote& FResultado;
  TGuiasRetModel& FGuiasRet;
  TLoteDareSP& FDare;
  zelt::TZeltGNRE& FMotor;
  QStringList FUfsDivergentes;
  bool FLargurasPostas = false;
};

}  // namespace quarvo
