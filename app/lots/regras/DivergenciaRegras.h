#pragma once
// Where a UF's published demands differ from the table the program composes
// guides by (document of origin, extra fields), so the table can be updated.
#include <QString>
#include <QStringList>
#include <vector>

#include "RegrasUF.h"
#include "lots/ComposicaoGuia.h"

namespace quarvo {

// What the program's own table gives for a UF in the current environment.
struct TTabelaPrograma {
  int TipoDocOrigem = 0;
  std::vector<TCamposExtras> CamposExtras;  // codes and types; values are the note's
};

TTabelaPrograma TabelaPrograma(IDadosComposicao& dados, const QString& uf);

// One line per difference for revenue `receita` ("o tipo de documento de
// origem 10 não está mais na lista da UF (10, 22)"); empty when none or when
// the answer lists no such revenue.
QStringList Divergencias(const TRegrasUF& regras, int receita, const TTabelaPrograma& programa);

}  // namespace quarvo
