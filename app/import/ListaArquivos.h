#pragma once
// The file list `cdsArqs`: one row per file found by the search, shown by the
// file grid of the import tab. Lives on the user-interface thread.
#include <QAbstractTableModel>
#include <QList>

#include "import/RegArquivo.h"

namespace quarvo {

class TListaArquivos : public QAbstractTableModel {
  Q_OBJECT
 public:
  // Grid columns, in the order the tab shows them.
  enum Coluna {
    colSELEC,
    colDEST_UF,
    colSERIE_NF,
    colNUM_NF,
    colVALOR_NOTA,
    colVALOR_ICMS_UF_DEST,
    colVALOR_FCP,
    colCHAVE_NFE,
    colDATA_EMISSAO,
    colDEST_NOME,
    colDEST_CNPJ_CPF,
    colDEST_INSC_ESTADUAL,
    colDEST_COD_MUNIC,
    colEMITENTE_CNPJ_CPF,
    colEMITENTE_NOME,
    colEMITENTE_COD_MUNIC,
    colEMITENTE_UF,
    colNF_CANCELADA,
    colMOTIVO_IGNORADO,
    QtdeColunas
  };
  // How a row is drawn: red when cancelled, green once imported, its own
  // colour when the file was ignored (its reason in the last column and the
  // row's tooltip).
  enum class Cor { Padrao, Cancelada, Importada, Ignorada };
  static constexpr int CorRole = Qt::UserRole + 1;

  explicit TListaArquivos(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  const TRegArquivo& Linha(int i) const { return FLinhas.at(i); }
  const QList<TRegArquivo>& Linhas() const { return FLinhas; }
  Cor CorLinha(int i) const;

  // Deletes every row.
  void LimparListaArquivos();
  void Adicionar(const QList<TRegArquivo>& novas);
  // Replaces the rows from `inicio` on with what the reading found. A mark
  // the user changed meanwhile is kept, unless the file turned out to be a
  // cancellation event.
  void AtualizarLidas(int inicio, const QList<TRegArquivo>& lidas);
  void DefinirSitReg(int i, const QString& sitReg);

  // Event rows mark the notes they cancel (red, unmarked) and are removed.
  void TratarNotasCanceladas();

  // Sets the mark of one row; cancelled rows may be marked too, so that a
  // user's click is never refused (they are never imported).
  void AlternarSelecao(int i, bool selec);
  // Mark or unmark every row except the cancelled and the ignored ones.
  void MarcarDesmarcarTodos(bool marcar);
  int QtdeSelecionadas() const;
  int QtdeIgnorados() const;

 private:
  void LinhasMudaram(int primeira, int ultima);
  QList<TRegArquivo> FLinhas;
};

}  // namespace quarvo
