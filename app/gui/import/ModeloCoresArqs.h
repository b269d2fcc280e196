#pragma once
// Paints the file grid's text: red for cancelled notes, green once imported.
#include <QIdentityProxyModel>

namespace quarvo {

class ModeloCoresArqs : public QIdentityProxyModel {
  Q_OBJECT
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

}  // namespace quarvo
