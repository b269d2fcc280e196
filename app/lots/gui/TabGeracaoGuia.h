#pragma once
// Tab "Geração da Guia de Recolhimento": choose notes of a period and send them as a lot.
#include <QWidget>

namespace quarvo {

class TabGeracaoGuia : public QWidget {
  Q_OBJECT
 public:
  explicit TabGeracaoGuia(QWidget* parent = nullptr);
};

}  // namespace quarvo
