/*
 * Runs the data set's life cycle. Definitions change only while it is closed. CriarVazio opens it
 * empty. Each Acrescentar appends a record of nulls and starts editing. Atribuir writes into that
 * last record, and Gravar ends editing. Valor always reads the last record, so the report sees the
 * one appended most recently.
 */
#include "ConjuntoDados.h"

#include <stdexcept>

namespace zelt::relatorio {

// Records are dropped but definitions stay, so CriarVazio reopens with the same fields.
void TConjuntoDados::Fechar() {
  FAtivo = false;
  FEditando = false;
  FRegistros.clear();
}

void TConjuntoDados::LimparDefinicoes() {
  if (FAtivo) throw std::logic_error("Conjunto de dados aberto: definições não podem mudar");
  FDefinicoes.clear();
}

void TConjuntoDados::DefinirCampo(const QString& ANome, TTipoCampoDados ATipo, int ATamanho) {
  if (FAtivo) throw std::logic_error("Conjunto de dados aberto: definições não podem mudar");
  FDefinicoes.push_back({ANome, ATipo, ATamanho});
}

void TConjuntoDados::CriarVazio() {
  FRegistros.clear();
  FAtivo = true;
  FEditando = false;
}

void TConjuntoDados::Acrescentar() {
  if (!FAtivo) throw std::logic_error("Conjunto de dados fechado");
  // The record has one null value per field defined at this moment.
  FRegistros.push_back(QVector<QVariant>(FDefinicoes.size()));
  FEditando = true;
}

int TConjuntoDados::IndiceCampo(const QString& ACampo) const {
  // The search is linear and ignores case. With duplicate names the first definition wins.
  for (int i = 0; i < FDefinicoes.size(); ++i)
    if (FDefinicoes[i].Nome.compare(ACampo, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

void TConjuntoDados::Atribuir(const QString& ACampo, const QVariant& AValor) {
  const int i = IndiceCampo(ACampo);
  // The name is checked before the editing state, so an unknown field raises invalid_argument even
  // outside editing.
  if (i < 0) throw std::invalid_argument("Campo desconhecido: " + ACampo.toStdString());
  if (!FEditando) throw std::logic_error("Conjunto de dados fora de edição");
  const TDefinicaoCampo& d = FDefinicoes[i];
  QVariant v = AValor;
  // Only text fields with a positive size are cut. With size 3, "ABCDE" is stored as "ABC", and a
  // number becomes text. Null stays null.
  if (d.Tipo == TTipoCampoDados::Texto && d.Tamanho > 0 && !v.isNull()) v = v.toString().left(d.Tamanho);
  FRegistros.back()[i] = v;
}

// The record stays as it is: Gravar only stops further Atribuir calls.
void TConjuntoDados::Gravar() { FEditando = false; }

QVariant TConjuntoDados::Valor(const QString& ACampo) const {
  const int i = IndiceCampo(ACampo);
  // After Fechar, or before the first Acrescentar, there is no record, so the value is null.
  if (i < 0 || FRegistros.isEmpty()) return {};
  return FRegistros.back()[i];
}

}  // namespace zelt::relatorio
