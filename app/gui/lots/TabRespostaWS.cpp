/*
 * Stacks two plain-text boxes vertically, with the reply above the details, both owned by the tab.
 */
#include "TabRespostaWS.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace quarvo {

TabRespostaWS::TabRespostaWS(QWidget* parent)
    : QWidget(parent), FResposta(new QPlainTextEdit(this)), FDetalhes(new QPlainTextEdit(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FResposta);
  layout->addWidget(FDetalhes);
}

}  // namespace quarvo
