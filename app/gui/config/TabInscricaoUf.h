#pragma once
// The tab "Inscrição Estadual na UF Destino": an insert row, the grid of the
// registrations (edited in place, posted when the user leaves the row or the
// grid) and the delete button. Every change reaches the database at once.
#include <QWidget>

#include "config/InscricoesUf.h"

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace quarvo {

class IDialogService;
class TdmPrinc;

class TabInscricaoUf : public QWidget {
  Q_OBJECT
 public:
  TabInscricaoUf(TdmPrinc& dm, IDialogService& dialogos, QWidget* parent = nullptr);
  ~TabInscricaoUf() override;

  // "Inserir"
  void btInserirClick();
  // "Excluir Insc. Selecinada"
  void btExcluirClick();
  // Posts the row being edited in the grid (leaving the grid, closing the window).
  void PostarEdicao();

  QTableView* dbgInscUfDest() const { return FGrade; }
  TEmitenteUfEdicao* ModeloGrade() const { return FModelo; }

 private:
  bool ValidarInscricao();
  int getIdEmitente() const;
  void SincronizarAtual();

  TdmPrinc& FDm;
  IDialogService& FDialogos;
  TInscricoesUf FInscricoes;
  TEmitenteUfEdicao* FModelo;
  QComboBox* cbEmitente;
  QComboBox* cbUfInsc;
  QLineEdit* edInscEstadual;
  QDoubleSpinBox *edCodProduto, *edCodReceita;
  QPushButton *btInserir, *btExcluir;
  QTableView* FGrade;
  bool FMovendo = false;
};

}  // namespace quarvo
