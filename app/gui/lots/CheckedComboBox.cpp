/*
 * A combo box over its own QStandardItemModel of checkable rows, whose line edit shows the checked
 * texts joined by commas. A release on the line opens the list, and a release on a row toggles it
 * without closing the list. Each single toggle reaches itemChanged, which rewrites the text and
 * emits MarcadosMudaram. The bulk routines block the model's signals during their loop, then
 * rewrite and emit once. Closing the popup rewrites the text again.
 */
#include "CheckedComboBox.h"

#include <QAbstractItemView>
#include <QAction>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStandardItemModel>

namespace quarvo {

CheckedComboBox::CheckedComboBox(QWidget* parent) : QComboBox(parent), FModelo(new QStandardItemModel(this)) {
  setModel(FModelo);
  setMaxVisibleItems(15);
  // An editable, read-only line shows the joined text, as a checked combo does.
  setEditable(true);
  lineEdit()->setReadOnly(true);
  // These filters send the mouse releases of the line and of the list to eventFilter below.
  lineEdit()->installEventFilter(this);
  view()->viewport()->installEventFilter(this);

  acSelecionarTodos = new QAction(QStringLiteral("Selecionar &Todos"), this);
  acDesmarcarTodos = new QAction(QStringLiteral("&Desmarcar Todos"), this);
  acInverterSelecao = new QAction(QStringLiteral("&Inverter Seleção"), this);
  connect(acSelecionarTodos, &QAction::triggered, this, [this] { MarcarTodos(true); });
  connect(acDesmarcarTodos, &QAction::triggered, this, [this] { MarcarTodos(false); });
  connect(acInverterSelecao, &QAction::triggered, this, &CheckedComboBox::InverterSelecao);
  // With ActionsContextMenu the three actions form the right-click menu; the line edit's menu is
  // turned off so a right-click there is handed on to this widget.
  setContextMenuPolicy(Qt::ActionsContextMenu);
  addActions({acSelecionarTodos, acDesmarcarTodos, acInverterSelecao});
  lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);

  // Fires for each single check change, from a list toggle or from Marcar; the bulk routines block
  // it.
  connect(FModelo, &QStandardItemModel::itemChanged, this, [this] {
    AtualizarTexto();
    emit MarcadosMudaram();
  });
}

// Replaces every item, each unchecked and only checkable, not selectable, so earlier marks are
// lost; callers put back the marks they want to keep.
void CheckedComboBox::DefinirItens(const QStringList& itens) {
  FModelo->clear();
  for (const QString& t : itens) {
    auto* item = new QStandardItem(t);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    FModelo->appendRow(item);
  }
  AtualizarTexto();
}

QStringList CheckedComboBox::Itens() const {
  QStringList l;
  for (int i = 0; i < FModelo->rowCount(); ++i) l << FModelo->item(i)->text();
  return l;
}

QStringList CheckedComboBox::Marcados() const {
  QStringList l;
  for (int i = 0; i < FModelo->rowCount(); ++i)
    if (FModelo->item(i)->checkState() == Qt::Checked) l << FModelo->item(i)->text();
  return l;
}

// Sets every item whose text equals item; a text not in the list changes nothing.
void CheckedComboBox::Marcar(const QString& item, bool marcado) {
  for (int i = 0; i < FModelo->rowCount(); ++i)
    if (FModelo->item(i)->text() == item)
      FModelo->item(i)->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
}

void CheckedComboBox::MarcarTodos(bool marcado) {
  // Without the blocker itemChanged would fire once per row: for 10 items, ten text rewrites and
  // ten signals instead of one.
  const QSignalBlocker bloqueio(FModelo);
  for (int i = 0; i < FModelo->rowCount(); ++i)
    FModelo->item(i)->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
  AtualizarTexto();
  emit MarcadosMudaram();
}

void CheckedComboBox::InverterSelecao() {
  const QSignalBlocker bloqueio(FModelo);
  for (int i = 0; i < FModelo->rowCount(); ++i) {
    QStandardItem* it = FModelo->item(i);
    it->setCheckState(it->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  }
  AtualizarTexto();
  emit MarcadosMudaram();
}

void CheckedComboBox::AtualizarTexto() {
  // With no current row, only the joined text stays in the line.
  setCurrentIndex(-1);
  lineEdit()->setText(Texto());
}

bool CheckedComboBox::eventFilter(QObject* obj, QEvent* ev) {
  // A release on the line opens the list instead of placing the cursor in the read-only text.
  if (obj == lineEdit() && ev->type() == QEvent::MouseButtonRelease) {
    showPopup();
    return true;
  }
  if (obj == view()->viewport() && ev->type() == QEvent::MouseButtonRelease) {
    // A click toggles the item; swallowing the release keeps the list open.
    const QModelIndex i = view()->indexAt(static_cast<QMouseEvent*>(ev)->position().toPoint());
    // A release below the last row gives an invalid index and no item, so nothing toggles, yet the
    // release is still swallowed.
    if (QStandardItem* it = FModelo->itemFromIndex(i))
      it->setCheckState(it->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    return true;
  }
  return QComboBox::eventFilter(obj, ev);
}

void CheckedComboBox::hidePopup() {
  QComboBox::hidePopup();
  AtualizarTexto();
}

}  // namespace quarvo
