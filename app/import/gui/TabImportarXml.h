#pragma once
// Tab "Importar XML": choose a folder, list the NF-e files found, import them.
#include <QWidget>

namespace quarvo {

class TabImportarXml : public QWidget {
  Q_OBJECT
 public:
  explicit TabImportarXml(QWidget* parent = nullptr);
};

}  // namespace quarvo
