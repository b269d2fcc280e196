#pragma once
// Paints the background of the guide-situation cell by its code, then draws
// the cell the default way (over the colour, also on the selected row).
#include <QStyledItemDelegate>

namespace quarvo {

class TSituacaoGuiaDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace quarvo
