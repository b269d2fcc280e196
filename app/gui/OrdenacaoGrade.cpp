/*
 * Puts a sorting proxy between a table view and its model, so a click on a column title orders the
 * rows by each cell's value. It also translates between the grid's indices and the model's rows
 * across any chain of proxies. Chave picks the key that lessThan hands to CompararValores, and
 * OrdenarPorValor wires up the proxy, the header and sorting. LinhaDoModelo walks the proxies down
 * to the source model, and CelulaDaGrade walks them back up.
 */
#include "OrdenacaoGrade.h"

#include <QAbstractProxyModel>
#include <QHeaderView>
#include <QTableView>

#include "data/OrdemValores.h"

namespace quarvo {

QVariant TOrdenacaoPorValor::Chave(const QModelIndex& celula) {
  // RoleOrdem is tried before EditRole, and the first valid value is the key, so a cell that has
  // both sorts by RoleOrdem.
  for (const int papel : {RoleOrdem, int(Qt::EditRole)})
    if (QVariant v = celula.data(papel); v.isValid()) return v;
  if (const QVariant marca = celula.data(Qt::CheckStateRole); marca.isValid())
    return marca.value<Qt::CheckState>() == Qt::Checked;
  return celula.data(Qt::DisplayRole);
}

bool TOrdenacaoPorValor::lessThan(const QModelIndex& esquerda, const QModelIndex& direita) const {
  // The left cell comes first only when CompararValores returns a negative number.
  return CompararValores(Chave(esquerda), Chave(direita)) < 0;
}

TOrdenacaoPorValor* OrdenarPorValor(QTableView* grade, QAbstractItemModel* modelo) {
  auto* ordem = new TOrdenacaoPorValor(grade);
  ordem->setSourceModel(modelo);
  ordem->setSortRole(RoleOrdem);
  grade->setModel(ordem);
  // No order until the first title click: the rows stand as the model has them.
  grade->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  grade->horizontalHeader()->setSortIndicatorShown(true);
  // setSortingEnabled sorts at once by the header's indicator section. With the indicator at -1,
  // the proxy keeps the model's order.
  grade->setSortingEnabled(true);
  return ordem;
}

void AlargarAteOsTitulos(QTableView* grade) {
  QHeaderView* h = grade->horizontalHeader();
  // Hidden columns are left alone, and a column already as wide as its title keeps its width.
  for (int c = 0; c < h->count(); ++c)
    if (!h->isSectionHidden(c) && h->sectionSize(c) < h->sectionSizeHint(c))
      h->resizeSection(c, h->sectionSizeHint(c));
}

namespace {

QModelIndex ParaModelo(QModelIndex celula) {
  // The proxies are unwound one by one until the index belongs to a model that is not a proxy. An
  // index of a plain model comes back unchanged.
  while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(celula.model()))
    celula = proxy->mapToSource(celula);
  return celula;
}

}  // namespace

int LinhaDoModelo(const QModelIndex& celula) {
  const QModelIndex fonte = ParaModelo(celula);
  // An invalid index gives -1.
  return fonte.isValid() ? fonte.row() : -1;
}

QModelIndex CelulaDaGrade(const QTableView* grade, int linhaModelo, int coluna) {
  // The chain of proxies down to the model, then the row mapped back up.
  QList<const QAbstractProxyModel*> cadeia;
  const QAbstractItemModel* m = grade->model();
  while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(m)) {
    // prepend puts the proxy nearest the model first, so the loop below maps upward from the model
    // to the view.
    cadeia.prepend(proxy);
    m = proxy->sourceModel();
  }
  // A view without a model gives an invalid index.
  if (!m) return {};
  // A row that is out of range gives an invalid index.
  QModelIndex celula = m->index(linhaModelo, coluna);
  for (const QAbstractProxyModel* proxy : cadeia) celula = proxy->mapFromSource(celula);
  return celula;
}

}  // namespace quarvo
