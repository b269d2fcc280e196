#pragma once
// Tab "Importar XML": choose a folder, list the NF-e files found, import them.
// The search runs on a worker thread and the import in slices, so the tab
// keeps painting and answers its buttons throughout.
#include <QWidget>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QToolButton;

namespace quarvo {

class IDialogService;
class TdmPrinc;
class TImportacaoNotas;
class TListaArquivos;
class TPesquisaArquivos;

class TabImportarXml : public QWidget {
  Q_OBJECT
 public:
  TabImportarXml(TdmPrinc& dm, IDialogService& dialogos, QWidget* parent = nullptr);
  ~TabImportarXml() override;

  // The stored XML folder; shown in the folder box.
  void DefinirDirArqXml(const QString& dir);
  const QString& DirArqXml() const { return FDirArqXml; }

  TListaArquivos& Lista() const { return *FLista; }
  TPesquisaArquivos& Pesquisa() const { return *FPesquisa; }
  TImportacaoNotas& Importacao() const { return *FImportacao; }

  // Controls, for the main window and the tests.
  QLineEdit* edDirArq;
  QToolButton* btDirArq;
  QLineEdit* edMascara;
  QDateEdit* edDataIni;
  QPushButton* btPesqArq;
  QPushButton* btInterromper;
  QLabel* lbProgresso;
  QProgressBar* pbProgresso;
  QTableView* dbgArqs;
  QCheckBox* cbMarcarDesmarcar;
  QLabel* lbQtdeNotas;
  QPushButton* btImportNF;
  // Checked: only files written on or after edDataIni's day.
  QCheckBox* FiltrarData() const { return FFiltrarData; }

  void btPesqArqClick();
  void btImportNFClick();
  void edDirArqAfterDialog();
  void cbMarcarDesmarcarMouseUp();

 signals:
  // Notes were written: the guide tab's lists are out of date.
  void NotasImportadas();
  // An import started (true) or ended (false).
  void ImportacaoEmCurso(bool importando);

 protected:
  bool eventFilter(QObject* obj, QEvent* ev) override;

 private:
  void dbgArqsCellClick(int linha);
  // Shows `feitos` of `total` on the progress bar, counts in Brazilian form.
  void MostrarProgresso(int feitos, int total);
  void AoProgredir(const QString& arquivo, int lidos, int encontrados);
  void AoTerminarPesquisa(bool semErro);
  void AoTerminarImportacao(bool semErro);
  void DefinirImportando(bool importando);

  TdmPrinc& FDm;
  IDialogService& FDialogos;
  TListaArquivos* FLista;
  TPesquisaArquivos* FPesquisa;
  TImportacaoNotas* FImportacao;
  QString FDirArqXml;
  QCheckBox* FFiltrarData;
};

}  // namespace quarvo
