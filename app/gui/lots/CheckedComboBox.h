#pragma once
// A combo box whose items carry check boxes; its text is the checked items
// joined by commas. Its context menu checks all, unchecks all or inverts.
#include <QComboBox>
#include <QStringList>

class QStandardItemModel;

namespace quarvo {

class CheckedComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit CheckedComboBox(QWidget* parent = nullptr);

  void DefinirItens(const QStringList& itens);
  QStringList Itens() const;
  QStringList Marcados() const;
  void Marcar(const QString& item, bool marcado);
  void MarcarTodos(bool marcado);
  void InverterSelecao();
  // The checked items joined by commas.
  QString Texto() const { return Marcados().join(QLatin1Char(',')); }

  QAction* acSelecionarTodos;
  QAction* acDesmarcarTodos;
  QAction* acInverterSelecao;

 signals:
  void MarcadosMudaram();

 protected:
  bool eventFilter(QObject* obj, QEvent* ev) override;
  void hidePopup() override;

 private:
  void AtualizarTexto();
  QStandardItemModel* FModelo;
};

}  // namespace quarvo
