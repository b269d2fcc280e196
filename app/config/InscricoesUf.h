#pragma once
// The issuer's state registrations per destination UF as the configuration
// window edits them: checks before an insert, the insert itself, deletion,
// and a grid model whose edits wait in a buffer until they are posted.
// Every change reaches the database at once through the data module.
#include <QIdentityProxyModel>
#include <QString>
#include <optional>

#include "data/TdmPrincTipos.h"

namespace quarvo {

class IDialogService;
class TdmPrinc;

// Why a registration cannot be inserted.
enum class TFalhaInscricao { Nenhuma, SemEmitente, SemUf, Duplicada };
// The warning shown for a failure (empty for Nenhuma).
QString MensagemFalhaInscricao(TFalhaInscricao falha);

// What the insert row of the window holds.
struct TNovaInscricao {
  int IdEmitente = 0;  // 0: no issuer chosen
  QString Uf;          // empty: no UF chosen
  QString InscEstadual;
  double CodProduto = 0;
  double CodDetReceita = 0;
};

class TInscricoesUf {
 public:
  explicit TInscricoesUf(TdmPrinc& dm) : FDm(dm) {}

  TFalhaInscricao ValidarInscricao(const TNovaInscricao& nova) const;
  // Appends the registration (ID: the largest plus one) and posts it; the
  // new row becomes current. The codes lose their fraction.
  void InserirInscricao(const TNovaInscricao& nova);
  // The largest ID of the registrations plus one, 1 when there is none.
  int getProximoIdEmitenteUf() const;
  // The confirmation asked before deleting the current row; empty when there is no row.
  std::optional<QString> PerguntaExclusao() const;
  // Deletes the current row; nothing when there is none.
  void ExcluirAtual();

 private:
  TdmPrinc& FDm;
};

// The grid over fdEmitenteUf: INSC_ESTADUAL, COD_PRODUTO and COD_DET_RECEITA
// are edited in place. An edit waits in a buffer, shown in the grid, until
// Postar (leaving the grid or the row, closing the window) writes it.
class TEmitenteUfEdicao : public QIdentityProxyModel {
  Q_OBJECT
 public:
  // Database errors while posting are shown through `dialogos`.
  TEmitenteUfEdicao(TdmPrinc& dm, IDialogService& dialogos, QObject* parent = nullptr);

  Qt::ItemFlags flags(const QModelIndex& idx) const override;
  QVariant data(const QModelIndex& idx, int role = Qt::DisplayRole) const override;
  // A text longer than 30 characters or a code that is not a whole number is refused.
  bool setData(const QModelIndex& idx, const QVariant& valor, int role = Qt::EditRole) override;

  bool EmEdicao() const { return FBuffer.has_value(); }
  // Writes the row being edited; false when the database refused it (its
  // message is shown, the edit is dropped and the stored row shows again).
  bool Postar();
  void Cancelar();

 private:
  std::optional<QVariant> ValorBuffer(int linha, const QString& campo) const;

  TdmPrinc& FDm;
  IDialogService& FDialogos;
  std::optional<TEmitenteUf> FBuffer;
};

}  // namespace quarvo
