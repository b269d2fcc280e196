#pragma once
// Tab "Lotes de Envio": the lots sent, their results and the printing of guides.
#include <QWidget>

namespace quarvo {

class TabLotesEnvio : public QWidget {
  Q_OBJECT
 public:
  explicit TabLotesEnvio(QWidget* parent = nullptr);
};

}  // namespace quarvo
