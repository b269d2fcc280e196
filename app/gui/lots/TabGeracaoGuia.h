#pragma once
// Tab "Geração da Guia de Recolhimento": choose notes of a period and send them as a lot.
#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;

namespace quarvo {

class CheckedComboBox;
class IDialogService;
class TdmPrinc;
class TSelecaoNotas;

class TabGeracaoGuia : public QWidget {
  Q_OBJECT
 public:
  TabGeracaoGuia(TdmPrinc& dm, IDialogService& dialogos, QWidget* parent = nullptr);
  ~TabGeracaoGuia() override;

  TSelecaoNotas& Selecao() const { return *FSelecao; }
  // Refills the UF choices from the stored notes (after an import).
  void CarregarUfs();
  // Refills the issuer choices from the issuer list.
  void CarregarEmitentes();
  // While an import runs nothing here can be pressed and the lists wait;
  // at its end they are refilled and the notes reopened once.
  void DefinirImportando(bool importando);

  void btAbrirNotasClick();
  // Reopens the notes with the current choices; the send action calls it after a lot.
  void AbrirNotas();
  bool ExisteNotaSelecionada();
  void cbMarcarDesmarcar2MouseUp();
  void dbgNotasTitleClick(int coluna);

  QDateEdit* edDtEmisIni;
  QDateEdit* edDtEmisFim;
  QComboBox* cbEmitente;
  CheckedComboBox* cbUfs;
  QPushButton* btAbrirNotas;
  QCheckBox* cbExibirNfUFEmitente;
  QCheckBox* cbExibirNFProcessadas;
  QTableView* dbgNotas;
  QCheckBox* cbMarcarDesmarcar2;
  QLabel* lbReg;
  QPushButton* btEnviarLote;

 signals:
  // "Enviar Lote" pressed with at least one note marked.
  void EnviarLote();

 protected:
  bool eventFilter(QObject* obj, QEvent* ev) override;

 private:
  void dbgNotasCellClick(int linha);
  void MostrarColunas();

  TdmPrinc& FDm;
  IDialogService& FDialogos;
  std::unique_ptr<TSelecaoNotas> FSelecao;
  bool FImportando = false;
  bool FNotasAbertas = false;
  bool FLargurasPostas = false;
  int FColunaOrdem = -1;
  Qt::SortOrder FSentidoOrdem = Qt::AscendingOrder;
};

}  // namespace quarvo
