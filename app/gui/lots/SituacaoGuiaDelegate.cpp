/*
 * A cell whose situation code has a colour from CorSituacaoGuia is filled with that RGB colour,
 * then drawn the default way with the selected state cleared so the highlight does not cover the
 * fill; a code without a colour is drawn as usual.
 */
#include "SituacaoGuiaDelegate.h"

#include <QPainter>

#include "lots/GuiasRetModel.h"

namespace quarvo {

void TSituacaoGuiaDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
  const auto cor = CorSituacaoGuia(index.data(TGuiasRetModel::RoleSituacao).toString());
  if (!cor) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  painter->fillRect(option.rect, QColor((*cor)[0], (*cor)[1], (*cor)[2]));
  // The situation keeps its colour on the selected row too.
  QStyleOptionViewItem opcao(option);
  opcao.state &= ~QStyle::State_Selected;
  QStyledItemDelegate::paint(painter, opcao, index);
}

}  // namespace quarvo
