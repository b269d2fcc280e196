#pragma once
// Expressions inside template texts: [Guia."Campo"] (or [Guia.Campo]) reads
// a field of a data set's current record; [Banda.Numero] and [Banda.Rotulo]
// name the repetition of the band being filled; [Pagina] is the page number.
#include <QMap>
#include <QString>

#include "ConjuntoDados.h"

namespace zelt::relatorio {

struct TContextoExpressao {
  const QMap<QString, TConjuntoDados*>* Dados = nullptr;
  int NumeroBanda = 1;
  QString RotuloBanda;
  int Pagina = 1;
};

// Replaces every expression of ATexto by its value, written by AFormato:
// dates by a QDate pattern (default dd/MM/yyyy), reals by "#,##0.00" style
// patterns in Brazilian notation (the default), integers zero-filled to a
// pattern of zeros; "linhaDigitavel" groups a 48-digit line as printed on
// payment forms. Unknown data sets or fields raise std::runtime_error.
QString ResolverTexto(const QString& ATexto, const QString& AFormato, const TContextoExpressao& AContexto);

// "Guia.Campo": the field is neither empty nor zero; "Guia.Campo=valor":
// its text equals valor. An empty condition is true.
bool AvaliarCondicao(const QString& ACondicao, const TContextoExpressao& AContexto);

// "85800000000 0  ..." from the 48 digits; any other text unchanged.
QString FormatarLinhaDigitavel(const QString& ALinha);

}  // namespace zelt::relatorio
