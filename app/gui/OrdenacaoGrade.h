#pragma once
// Sorting of a grid by value: a click on a column title orders the rows by
// the column's value (CompararValores: amounts, dates, numbers and marks by
// value, empty values first), not by the text shown. The rows of the model
// underneath keep their order; a row picked in the grid reaches the model
// through LinhaDoModelo().
#include <QSortFilterProxyModel>

class QTableView;

namespace quarvo {

class TOrdenacaoPorValor : public QSortFilterProxyModel {
  Q_OBJECT
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

  // The value a cell sorts by: RoleOrdem, else its EditRole value, else its
  // mark, else its text.
  static QVariant Chave(const QModelIndex& celula);

 protected:
  bool lessThan(const QModelIndex& esquerda, const QModelIndex& direita) const override;
};

// Puts `modelo` under `grade` through a TOrdenacaoPorValor, sorting on title
// clicks (first click ascending) and unsorted until then.
TOrdenacaoPorValor* OrdenarPorValor(QTableView* grade, QAbstractItemModel* modelo);

// Widens every shown column that is narrower than its title (the widths a
// tab sets are in characters; a title must never be cut).
void AlargarAteOsTitulos(QTableView* grade);

// The row of the model under a grid's proxies for one of its cells, -1 for none.
int LinhaDoModelo(const QModelIndex& celula);
// The grid's index for a row of the model under its proxies.
QModelIndex CelulaDaGrade(const QTableView* grade, int linhaModelo, int coluna);

}  // namespace quarvo
