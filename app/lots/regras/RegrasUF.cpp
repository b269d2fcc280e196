/*
 * Turns the engine's UF configuration answer into a TRegrasUF. The reply text goes to the engine's
 * configuration reader, and each revenue item becomes a TReceitaRegra with its demand flags, its
 * code lists and its extra fields. Items and list records that carry code 0 are the reader's
 * placeholders for empty groups and are dropped. Also holds the lookup of a revenue by code and
 * the comma-joined text of codes that messages use.
 */
#include "RegrasUF.h"

#include "document/ConfigUF.h"

namespace quarvo {
namespace {

// A flag holds only when its text, once trimmed, is "S" in either case, so "s " is true and "N",
// empty or any other text is false.
bool Sim(const std::string& s) {
  return QString::fromStdString(s).trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0;
}

// A list reader gives one empty record for a group without records: it is
// left out (a period's code may be 0, so the description tells).
std::vector<TCodigoRegra> Codigos(const zelt::TRetCodigoDescricaoLista& lista) {
  // Example: {0, ""} is dropped, while {0, "Mensal"} is kept because its description shows it is a
  // real period whose code is 0.
  std::vector<TCodigoRegra> r;
  for (std::size_t i = 0; i < lista.Count(); ++i)
    if (lista[i].codigo != 0 || !lista[i].descricao.empty())
      r.push_back({lista[i].codigo, QString::fromStdString(lista[i].descricao)});
  return r;
}

}  // namespace

// A linear search that returns the first match, so a duplicated code yields the earlier entry. The
// pointer points into Receitas and is only valid while that vector is unchanged.
const TReceitaRegra* TRegrasUF::Receita(int codigo) const {
  for (const TReceitaRegra& r : Receitas)
    if (r.Codigo == codigo) return &r;
  return nullptr;
}

std::optional<TRegrasUF> LerRegrasUF(const std::string& xml) {
  zelt::TTConfigUf cfg;
  cfg.Leitor.Arquivo = xml;
  // A text the reader cannot take as a configuration answer gives no rules at all, rather than an
  // empty set of rules.
  if (!cfg.LerXml()) return std::nullopt;
  TRegrasUF regras;
  regras.Uf = QString::fromStdString(cfg.Uf).trimmed();
  regras.Codigo = cfg.codigo;
  regras.Descricao = QString::fromStdString(cfg.descricao);
  for (const std::string& v : cfg.versoesXml) regras.Versoes << QString::fromStdString(v);
  regras.GuiasPorLote = cfg.guiasPorLote;
  for (std::size_t i = 0; i < cfg.InfReceita.retReceita.Count(); ++i) {
    const zelt::TRetReceitaItem& item = cfg.InfReceita.retReceita[i];
    const zelt::TRetInfReceita& inf = item.RetInfReceita;
    if (inf.codigo == 0) continue;  // the empty item of an answer without revenues
    TReceitaRegra r;
    r.Codigo = inf.codigo;
    r.Descricao = QString::fromStdString(inf.descricao);
    r.ExigeDetalhamento = Sim(inf.exigeDetalhamentoReceita);
    r.ExigeProduto = Sim(inf.exigeProduto);
    r.ExigePeriodoReferencia = Sim(inf.exigePeriodoReferencia);
    r.ExigePeriodoApuracao = Sim(inf.exigePeriodoApuracao);
    r.ExigeDocumentoOrigem = Sim(inf.exigeDocumentoOrigem);
    r.ExigeDataVencimento = Sim(inf.exigeDataVencimento);
    r.ExigeDataPagamento = Sim(inf.exigeDataPagamento);
    r.ExigeCamposAdicionais = Sim(inf.exigeCamposAdicionais);
    r.Detalhamentos = Codigos(item.retDetalhamentoReceita);
    r.Produtos = Codigos(item.retProduto);
    r.Periodos = Codigos(item.retPeriodoApuracao);
    r.TiposDocOrigem = Codigos(item.retTipoDocumentoOrigem);
    // Extra fields with code 0 are skipped like the empty revenue item. The type is trimmed so
    // that it compares equal to the single letters the check tests.
    for (std::size_t k = 0; k < item.retCampoAdicional.Count(); ++k) {
      const zelt::TRetCampoAdicionalItem& c = item.retCampoAdicional[k];
      if (c.codigo == 0) continue;
      r.Campos.push_back({Sim(c.obrigatorio), c.codigo, QString::fromStdString(c.tipo).trimmed(), c.tamanho,
                          c.casasDecimais, QString::fromStdString(c.titulo)});
    }
    regras.Receitas.push_back(std::move(r));
  }
  return regras;
}

// Keeps the list's order. An empty list gives the empty text.
QString TextoCodigos(const std::vector<TCodigoRegra>& lista) {
  QStringList t;
  for (const TCodigoRegra& c : lista) t << QString::number(c.Codigo);
  return t.join(QStringLiteral(", "));
}

}  // namespace quarvo
