#pragma once
// Tab "Resposta WS": two text boxes; the lower one receives processing
// details. The tab stays hidden from the user.
#include <QWidget>

class QPlainTextEdit;

namespace quarvo {

class TabRespostaWS : public QWidget {
  Q_OBJECT
 public:
  explicit TabRespostaWS(QWidget* parent = nullptr);
  QPlainTextEdit* Resposta() const { return FResposta; }
  QPlainTextEdit* Detalhes() const { return FDetalhes; }

 private:
  QPlainTextEdit* FResposta;
  QPlainTextEdit* FDetalhes;
};

}  // namespace quarvo
