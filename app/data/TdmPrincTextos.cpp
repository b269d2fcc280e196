// The two look-up tables built at start and the display text of a guide situation.
#include "TdmPrinc.h"

namespace quarvo {

// Rebuilds FCamposExtras from the fixed table, one entry per listed UF, each under the field name
// CHAVE_NFE, so getCodCampoExtra finds a code only for that field in those fifteen UFs.
void TdmPrinc::CarregarCamposExtras() {
  // UF, homologation code, production code of the field that carries the NF-e key.
  static const struct {
    const char* uf;
    int homolog;
    int prod;
  } kCodigos[] = {
      {"AC", 149, 120}, {"AL", 103, 90}, {"AP", 49, 47},  {"BA", 102, 86}, {"GO", 121, 102},
      {"MA", 113, 94},  {"MS", 105, 88}, {"PA", 87, 101}, {"PB", 120, 99}, {"PR", 66, 107},
      {"RN", 116, 97},  {"RO", 52, 83},  {"RR", 50, 36},  {"SE", 94, 77},  {"TO", 107, 80},
  };
  FCamposExtras.clear();
  for (const auto& c : kCodigos)
    FCamposExtras.push_back({QString::fromLatin1(c.uf), QStringLiteral("CHAVE_NFE"), c.homolog, c.prod});
}

void TdmPrinc::CarregarListaSituacaoGuia() {
  FListaSituacaoGuia = {
      {0, QStringLiteral("Processada com sucesso")},  {1, QStringLiteral("Invalidada pelo Portal")},
      {2, QStringLiteral("Invalidada pela UF")},      {3, QStringLiteral("Erro de comunicação")},
      {4, QStringLiteral("Pendencia processamento")},
  };
}

// Any nonzero idxAmbiente selects the homologation code and zero the production one: AC with 1
// gives 149, with 0 gives 120. A UF or field not listed gives 0.
int TdmPrinc::getCodCampoExtra(const QString& uf, const QString& nomeCampo, int idxAmbiente) const {
  for (const TCampoExtra& c : FCamposExtras)
    if (c.Uf == uf && c.Campo == nomeCampo) return idxAmbiente != 0 ? c.CodHomolog : c.CodProd;
  return 0;
}

// Code 2 gives "2-Invalidada pela UF"; a code not in the list, say 7, gives just "7".
QString TdmPrinc::getDescSituacaoGuia(int cod) const {
  for (const TRegSituacaoGuia& s : FListaSituacaoGuia)
    if (s.Codigo == cod) return QString::number(cod) + QLatin1Char('-') + s.Descricao;
  return QString::number(cod);
}

// Blank text gives an empty string, and text that is not a number comes back unchanged.
QString TdmPrinc::getDescSituacaoGuia(const QString& cod) const {
  if (cod.trimmed().isEmpty()) return {};
  bool ok = false;
  const int n = cod.toInt(&ok);
  return ok ? getDescSituacaoGuia(n) : cod;
}

}  // namespace quarvo
