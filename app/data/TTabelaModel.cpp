/*
 * Moves the current row. SetAtual ignores rows outside -1..rowCount()-1 and unchanged values,
 * while RedefinirAtual always signals.
 */
#include "TTabelaModel.h"

namespace quarvo {

void TTabelaModelBase::SetAtual(int linha) {
  if (linha < -1 || linha >= rowCount()) return;
  if (linha == FAtual) return;
  FAtual = linha;
  emit AtualMudou(linha);
}

void TTabelaModelBase::RedefinirAtual(int linha) {
  FAtual = linha;
  emit AtualMudou(linha);
}

}  // namespace quarvo
