#pragma once
// The check of a composed guide against the record its UF publishes for the
// guide's revenue: each rule broken with the value found and what the state
// expects, in the words the user reads.
#include <QString>
#include <vector>

#include "RegrasUF.h"

namespace zelt {
class TGNRE;
}

namespace quarvo {

struct TQuebraRegra {
  QString Regra;       // "produto", "campo extra 88 (Chave de acesso)"
  QString Encontrado;  // the guide's value, "nenhum" when absent
  QString Esperado;    // what the UF expects
};

// The rules `guia` breaks. Only what the answer states is checked: an answer
// that lists no revenue says nothing about revenues.
std::vector<TQuebraRegra> VerificarGuia(const zelt::TGNRE& guia, const TRegrasUF& regras);

// "Nota 123, série 1, UF PE - produto: encontrado nenhum; a UF espera um destes códigos: 11, 23."
QString MensagemQuebra(const QString& numero, const QString& serie, const QString& uf, const TQuebraRegra& q);

}  // namespace quarvo
