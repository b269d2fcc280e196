#pragma once
// The table models behind the grids: rows of one struct, columns named after
// the table's fields, each with its label, display width and display text.
#include <QAbstractTableModel>
#include <QString>
#include <algorithm>
#include <functional>
#include <numeric>
#include <optional>
#include <vector>

#include "data/OrdemValores.h"

namespace quarvo {

// What every list model shares: a current row, as the grids and look-ups move it.
class TTabelaModelBase : public QAbstractTableModel {
  Q_OBJECT
 public:
  // headerData role: the column's display width in characters (0: free).
  static constexpr int RoleLargura = Qt::UserRole + 1;
  // headerData role: the field name of the column.
  static constexpr int RoleCampo = Qt::UserRole + 2;

  using QAbstractTableModel::QAbstractTableModel;

  // The current row, -1 when the list is empty or closed.
  int Atual() const { return FAtual; }
  void SetAtual(int linha);

 signals:
  // The current row changed (also when the list is reopened or closed).
  void AtualMudou(int linha);

 protected:
  void RedefinirAtual(int linha);

 private:
  int FAtual = -1;
};

template <class Row>
class TTabelaModel : public TTabelaModelBase {
 public:
  struct TColuna {
    QString Campo;                              // field name
    QString Rotulo;                             // header label
    int Largura = 0;                            // width in characters, 0: free
    std::function<QVariant(const Row&)> Valor;  // the stored value (EditRole)
    std::function<QString(const Row&)> Texto;   // what the grid shows; empty: Valor as text
  };

  using TTabelaModelBase::TTabelaModelBase;

  int rowCount(const QModelIndex& pai = {}) const override { return pai.isValid() ? 0 : int(FLinhas.size()); }
  int columnCount(const QModelIndex& pai = {}) const override {
    return pai.isValid() ? 0 : int(FColunas.size());
  }

  QVariant data(const QModelIndex& idx, int role = Qt::DisplayRole) const override {
    if (!idx.isValid() || idx.row() >= rowCount() || idx.column() >= columnCount()) return {};
    const TColuna& c = FColunas[idx.column()];
    const Row& r = FLinhas[idx.row()];
    if (role == Qt::DisplayRole) return c.Texto ? QVariant(c.Texto(r)) : c.Valor(r);
    if (role == Qt::EditRole) return c.Valor(r);
    if (role == RoleOrdem) return ChaveOrdem(idx.row(), idx.column());
    return {};
  }

  QVariant headerData(int secao, Qt::Orientation o, int role = Qt::DisplayRole) const override {
    if (o != Qt::Horizontal || secao < 0 || secao >= columnCount()) return {};
    switch (role) {
      case Qt::DisplayRole:
        return FColunas[secao].Rotulo.isEmpty() ? FColunas[secao].Campo : FColunas[secao].Rotulo;
      case RoleLargura:
        return FColunas[secao].Largura;
      case RoleCampo:
        return FColunas[secao].Campo;
      default:
        return {};
    }
  }

  // Column of a field, -1 when there is none.
  int Coluna(const QString& campo) const {
    for (size_t i = 0; i < FColunas.size(); ++i)
      if (FColunas[i].Campo == campo) return int(i);
    return -1;
  }
  const Row& Linha(int linha) const { return FLinhas.at(linha); }
  const std::vector<Row>& Linhas() const { return FLinhas; }
  bool Vazio() const { return FLinhas.empty(); }

  // Replaces every row; the first becomes current.
  virtual void Abrir(std::vector<Row> linhas) {
    beginResetModel();
    FLinhas = std::move(linhas);
    Reaberto();
    endResetModel();
    RedefinirAtual(FLinhas.empty() ? -1 : 0);
  }
  void Fechar() { Abrir({}); }

  // First row satisfying `pred`; it becomes current when found.
  template <class Pred>
  std::optional<int> Localizar(Pred pred) {
    const auto it = std::find_if(FLinhas.begin(), FLinhas.end(), pred);
    if (it == FLinhas.end()) return std::nullopt;
    SetAtual(int(it - FLinhas.begin()));
    return int(it - FLinhas.begin());
  }
  template <class Pred>
  std::optional<int> Procurar(Pred pred) const {
    const auto it = std::find_if(FLinhas.begin(), FLinhas.end(), pred);
    if (it == FLinhas.end()) return std::nullopt;
    return int(it - FLinhas.begin());
  }

  // Writes a row back after it was posted to the database; appends it when
  // `linha` is -1. The written row becomes current.
  void Gravar(int linha, Row r) {
    if (linha < 0) {
      beginInsertRows({}, rowCount(), rowCount());
      FLinhas.push_back(std::move(r));
      Acrescentada();
      endInsertRows();
      SetAtual(rowCount() - 1);
    } else {
      FLinhas.at(linha) = std::move(r);
      emit dataChanged(index(linha, 0), index(linha, columnCount() - 1));
      SetAtual(linha);
    }
  }
  void Remover(int linha) {
    beginRemoveRows({}, linha, linha);
    FLinhas.erase(FLinhas.begin() + linha);
    Removida(linha);
    endRemoveRows();
    RedefinirAtual(FLinhas.empty() ? -1 : std::min(linha, rowCount() - 1));
  }

  // Sorts by a column's value (stable; CompararValores: empty values first
  // when ascending); the first row becomes current.
  void Ordenar(int coluna, Qt::SortOrder sentido = Qt::AscendingOrder) {
    if (coluna < 0 || coluna >= columnCount()) return;
    std::vector<int> ordem(FLinhas.size());
    std::iota(ordem.begin(), ordem.end(), 0);
    std::vector<QVariant> chaves(FLinhas.size());
    for (size_t i = 0; i < FLinhas.size(); ++i) chaves[i] = ChaveOrdem(int(i), coluna);
    const int fator = sentido == Qt::AscendingOrder ? 1 : -1;
    std::stable_sort(ordem.begin(), ordem.end(),
                     [&](int a, int b) { return fator * CompararValores(chaves[a], chaves[b]) < 0; });
    beginResetModel();
    std::vector<Row> novas;
    novas.reserve(FLinhas.size());
    for (int i : ordem) novas.push_back(std::move(FLinhas[i]));
    FLinhas = std::move(novas);
    Permutado(ordem);
    endResetModel();
    RedefinirAtual(FLinhas.empty() ? -1 : 0);
  }

 protected:
  // The value a row sorts by in a column: its stored value, unless the model keeps it elsewhere.
  virtual QVariant ChaveOrdem(int linha, int coluna) const { return FColunas[coluna].Valor(FLinhas[linha]); }
  // Hooks for models that keep per-row state beside the rows.
  virtual void Reaberto() {}
  virtual void Acrescentada() {}
  virtual void Removida(int) {}
  virtual void Permutado(const std::vector<int>&) {}

  std::vector<TColuna> FColunas;
  std::vector<Row> FLinhas;
};

}  // namespace quarvo
