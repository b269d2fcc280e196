/*
 * Colours the rows of the file grid from the state each row gives under TListaArquivos::CorRole.
 * Ignored rows get a light orange background. Text is red for cancelled, dark green for imported
 * and dark orange for ignored. Other states get no foreground, and every other role is passed
 * straight through.
 */
#include "ModeloCoresArqs.h"

#include <QBrush>

#include "import/ListaArquivos.h"

namespace quarvo {

QVariant ModeloCoresArqs::data(const QModelIndex& index, int role) const {
  if (role == Qt::BackgroundRole) {
    const auto cor =
        static_cast<TListaArquivos::Cor>(QIdentityProxyModel::data(index, TListaArquivos::CorRole).toInt());
    if (cor == TListaArquivos::Cor::Ignorada) return QBrush(QColor(0xFF, 0xF0, 0xE0));  // light orange
    return QIdentityProxyModel::data(index, role);
  }
  if (role != Qt::ForegroundRole) return QIdentityProxyModel::data(index, role);
  switch (
      static_cast<TListaArquivos::Cor>(QIdentityProxyModel::data(index, TListaArquivos::CorRole).toInt())) {
    case TListaArquivos::Cor::Cancelada:
      return QBrush(Qt::red);
    case TListaArquivos::Cor::Importada:
      return QBrush(Qt::darkGreen);
    case TListaArquivos::Cor::Ignorada:
      return QBrush(QColor(0xB3, 0x59, 0x00));  // dark orange
    default:
      return {};
  }
}

}  // namespace quarvo
