/*
 * Compares a UF's published rules for one revenue with what the program's composition gives.
 * TabelaPrograma asks TComposicaoGuia with an empty issuer and an empty note, so only results that
 * depend on the UF count. Divergencias turns each mismatch into one line of text.
 */
#include "DivergenciaRegras.h"

#include <algorithm>

namespace quarvo {

TTabelaPrograma TabelaPrograma(IDadosComposicao& dados, const QString& uf) {
  TDadosEmitente emitente;
  TComposicaoGuia composicao(dados, emitente);
  return {composicao.getTipoDocOrigem(uf), composicao.MontarCamposExtras(uf, TNotaGuia{})};
}

QStringList Divergencias(const TRegrasUF& regras, int receita, const TTabelaPrograma& programa) {
  QStringList d;
  const TReceitaRegra* r = regras.Receita(receita);
  if (!r) return d;
  // Checked only when the UF demands a document of origin and lists the accepted types; an empty
  // list accepts any type.
  if (r->ExigeDocumentoOrigem && !r->TiposDocOrigem.empty() &&
      std::none_of(r->TiposDocOrigem.begin(), r->TiposDocOrigem.end(),
                   [&](const TCodigoRegra& c) { return c.Codigo == programa.TipoDocOrigem; }))
    d << QStringLiteral("o tipo de documento de origem %1 da tabela do programa não está na lista da UF (%2)")
             .arg(programa.TipoDocOrigem)
             .arg(TextoCodigos(r->TiposDocOrigem));
  for (const TCamposExtras& c : programa.CamposExtras) {
    const bool listado = std::any_of(r->Campos.begin(), r->Campos.end(),
                                     [&](const TCampoAdicionalRegra& x) { return x.Codigo == c.Codigo; });
    // An extra field of the program is reported when the UF demands no extra fields at all, or
    // when it does not list that code.
    if (!r->ExigeCamposAdicionais || !listado)
      d << QStringLiteral("o campo extra %1 da tabela do programa não está na lista da UF").arg(c.Codigo);
  }
  for (const TCampoAdicionalRegra& c : r->Campos) {
    const bool preenchido = std::any_of(programa.CamposExtras.begin(), programa.CamposExtras.end(),
                                        [&](const TCamposExtras& x) { return x.Codigo == c.Codigo; });
    // Required UF fields that the program leaves out are reported. The trimmed title is added in
    // parentheses when it is not blank, as in "campo extra 5 (Título)".
    if (c.Obrigatorio && !preenchido)
      d << QStringLiteral("a UF exige o campo extra %1%2, que a tabela do programa não preenche")
               .arg(c.Codigo)
               .arg(c.Titulo.trimmed().isEmpty() ? QString()
                                                 : QStringLiteral(" (%1)").arg(c.Titulo.trimmed()));
  }
  return d;
}

}  // namespace quarvo
