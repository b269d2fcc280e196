/*
 * Reads the revenue list of a UF configuration reply. TextoDoCampo finds one element by plain text
 * search, matching names without regard to case and accepting any prefix. TRetReceita::LerXml
 * walks the revenues with its Leitor and reads each revenue's flags from that revenue's saved
 * text. For each flag that is "S" it reruns the matching list reader on that text, then moves the
 * reader's list into the revenue item. Four list readers share LerCodigoDescricao; the
 * additional-fields reader has its own loop.
 */
#include "ConfigUFReceita.h"

#include <stdexcept>

namespace zelt {

using namespace leitor;
namespace {

using enum TTipoCampo;
constexpr size_t npos = std::string::npos;

// A position past the end of the text is not a name end, so a name that ends the text never
// matches.
bool FimDeNome(const std::string& s, size_t i) {
  return i < s.size() && (static_cast<unsigned char>(s[i]) <= ' ' || s[i] == '>' || s[i] == '/');
}

// The characters accepted when walking back over a prefix such as "NS2".
bool CaractereDeNome(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.';
}

// Content of the element opened at `abre` (its qualified name `nome`, as
// upper-cased in U); empty for an element closed in its own tag.
std::string Conteudo(const std::string& xml, const std::string& U, size_t abre, const std::string& nome) {
  // abre points at a '<' before gt, so gt - 1 is always a valid index.
  const size_t gt = U.find('>', abre);
  // A self-closed tag such as "<x/>" gives empty content.
  if (gt == npos || U[gt - 1] == '/') return {};
  // The closing tag is searched in the upper-cased copy with the upper-cased name, so
  // "</ns1:Codigo>" matches "NS1:CODIGO".
  const size_t fecha = U.find("</" + nome + ">", gt + 1);
  if (fecha == npos) return {};
  // Positions found in U are used to cut xml, which holds as long as UpperCase keeps every
  // character at its place.
  return DesfazerEscapesXml(std::string_view(xml).substr(gt + 1, fecha - gt - 1));
}

// Empty text gives 0; any other text must convert to an integer or it throws.
int ComoInteiro(const std::string& t) { return t.empty() ? 0 : static_cast<int>(TValorLido(t).AsInteger()); }

std::string Texto(const TLeitor& l, const std::string& tag) { return l.rCampo(tcStr, tag).AsString(); }

bool LerCodigoDescricao(TLeitor& l, const char* grupo, const char* registro, TRetCodigoDescricaoLista& lista) {
  try {
    if (l.rExtrai(1, grupo).empty()) return false;
    int n = 1;
    // n counts records from 1, and the loop stops at the first record number that is not found.
    for (; !l.rExtrai(2, registro, "", n).empty(); ++n) {
      TRetCodigoDescricao& r = lista.New();
      r.codigo = static_cast<int>(l.rCampo(tcInt, "ns1:codigo").AsInteger());
      r.descricao = Texto(l, "ns1:descricao");
    }
    // When no record was found (n still 1), one empty item is added so the list is never empty for
    // a present group.
    if (n == 1) lista.New();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

std::string TextoDoCampo(const std::string& xml, const std::string& nome) {
  // The upper-cased copies make every tag comparison case-insensitive.
  const std::string U = UpperCase(xml);
  const std::string N = UpperCase(Trim(nome));
  if (N.empty()) return {};
  // As written.
  for (size_t p = U.find("<" + N); p != npos; p = U.find("<" + N, p + 1))
    if (FimDeNome(U, p + 1 + N.size())) return Conteudo(xml, U, p, N);
  // The local name under any prefix, or none.
  const size_t dois = N.rfind(':');
  // For "NS1:CODIGO" the local name is "CODIGO"; a name without ':' is its own local name.
  const std::string local = dois == npos ? N : N.substr(dois + 1);
  // A name ending in ':' has no local part and finds nothing.
  if (local.empty()) return {};
  for (size_t p = U.find(local); p != npos; p = U.find(local, p + 1)) {
    // The match must be followed by a name end, so "CODIGO" does not match inside "CODIGOX>".
    if (p == 0 || !FimDeNome(U, p + local.size())) continue;
    size_t ini = p;
    // For "<NS2:CODIGO>" the match sits at p = 5; ini walks back over "NS2" to 1.
    if (U[p - 1] == ':') {
      ini = p - 1;
      while (ini > 0 && CaractereDeNome(U[ini - 1])) --ini;
      if (ini == p - 1) continue;  // ":" without a prefix
    }
    // The name must directly follow '<', which rules out closing tags and plain text. Here ini = 1
    // and U[0] is '<'.
    if (ini == 0 || U[ini - 1] != '<') continue;
    // The qualified name found, here U.substr(1, 10) = "NS2:CODIGO", is passed so the closing tag
    // is sought with the same prefix.
    return Conteudo(xml, U, ini - 1, U.substr(ini, p + local.size() - ini));
  }
  return {};
}

bool TRetDetalhamentoReceita::LerXml() {
  return LerCodigoDescricao(Leitor, "ns1:detalhamentosReceita", "ns1:detalhamentoReceita", retDetalhamentoReceita);
}

bool TRetProduto::LerXml() { return LerCodigoDescricao(Leitor, "ns1:produtos", "ns1:produto", retProduto); }

bool TRetPeriodoApuracao::LerXml() {
  return LerCodigoDescricao(Leitor, "ns1:periodosApuracao", "ns1:periodoApuracao", retPeriodoApuracao);
}

bool TRetTipoDocumentoOrigem::LerXml() {
  return LerCodigoDescricao(Leitor, "ns1:tiposDocumentosOrigem", "ns1:tipoDocumentoOrigem", retTipoDocumentoOrigem);
}

bool TRetCampoAdicional::LerXml() {
  try {
    if (Leitor.rExtrai(1, "ns1:camposAdicionais").empty()) return false;
    int n = 1;
    for (; !Leitor.rExtrai(2, "ns1:campoAdicional", "", n).empty(); ++n) {
      TRetCampoAdicionalItem& r = retCampoAdicional.New();
      r.obrigatorio = Texto(Leitor, "ns1:obrigatorio");
      // codigo and tipo go through TextoDoCampo, so if either is absent the record reads 0 or ""
      // without throwing.
      r.codigo = ComoInteiro(TextoDoCampo(Leitor.Grupo, "ns1:codigo"));
      r.tipo = TextoDoCampo(Leitor.Grupo, "ns1:tipo");
      r.tamanho = static_cast<int>(Leitor.rCampo(tcInt, "ns1:tamanho").AsInteger());
      // casasDecimais is read only when that exact text occurs in the record; otherwise it keeps
      // the default 0.
      if (Leitor.Grupo.find("ns1:casasDecimais") != npos)
        r.casasDecimais = static_cast<int>(Leitor.rCampo(tcInt, "ns1:casasDecimais").AsInteger());
      r.titulo = Texto(Leitor, "ns1:titulo");
    }
    if (n == 1) retCampoAdicional.New();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TRetReceita::LerXml() {
  try {
    if (Leitor.rExtrai(1, "ns1:receitas").empty()) return false;
    int n = 1;
    for (; !Leitor.rExtrai(2, "ns1:receita", "", n).empty(); ++n) {
      // The record text is copied so the nested list readers and TextoDoCampo all search this
      // revenue only.
      const std::string receita = Leitor.Grupo;
      TRetReceitaItem& item = retReceita.New();
      TRetInfReceita& inf = item.RetInfReceita;
      // codigo and descricao are attributes of the receita tag; an empty codigo attribute gives 0.
      inf.codigo = ComoInteiro(Leitor.rAtributo("codigo", "ns1:receita"));
      inf.descricao = Leitor.rAtributo("descricao", "ns1:receita");
      // courier is read only when the word occurs anywhere in the revenue text; otherwise it stays
      // empty.
      if (receita.find("courier") != npos) inf.courier = Leitor.rAtributo("courier", "ns1:receita");
      const auto texto = [&](const char* nome) { return TextoDoCampo(receita, std::string("ns1:") + nome); };
      inf.exigeContribuinteEmitente = texto("exigeContribuinteEmitente");
      inf.exigeDetalhamentoReceita = texto("exigeDetalhamentoReceita");
      inf.exigeProduto = texto("exigeProduto");
      inf.exigePeriodoReferencia = texto("exigePeriodoReferencia");
      inf.exigePeriodoApuracao = texto("exigePeriodoApuracao");
      inf.exigeParcela = texto("exigeParcela");
      inf.valorExigido = texto("valorExigido");
      inf.exigeDocumentoOrigem = texto("exigeDocumentoOrigem");
      inf.exigeContribuinteDestinatario = texto("exigeContribuinteDestinatario");
      inf.exigeDataVencimento = texto("exigeDataVencimento");
      inf.exigeDataPagamento = texto("exigeDataPagamento");
      inf.exigeConvenio = texto("exigeConvenio");
      inf.exigeCamposAdicionais = texto("exigeCamposAdicionais");

      // Each list reader starts afresh for this revenue and hands its records over.
      const auto ler = [&receita](auto& leitor, auto membro, auto& destino) {
        // Assigning a default-built reader clears the previous revenue's Leitor state and list.
        leitor = std::remove_reference_t<decltype(leitor)>{};
        leitor.Leitor.Arquivo = receita;
        // The result is not checked: an absent group leaves the list empty, and the empty list is
        // still moved over.
        leitor.LerXml();
        // The list is moved into the item, and the next line resets the reader's member so no
        // records carry over.
        destino = std::move(leitor.*membro);
        leitor.*membro = {};
      };
      if (SameText(inf.exigeDetalhamentoReceita, "S"))
        ler(InfDetalhamentoReceita, &TRetDetalhamentoReceita::retDetalhamentoReceita, item.retDetalhamentoReceita);
      if (SameText(inf.exigeProduto, "S")) ler(InfProduto, &TRetProduto::retProduto, item.retProduto);
      // Periods are read only when both exigePeriodoReferencia and exigePeriodoApuracao are "S".
      if (SameText(inf.exigePeriodoReferencia, "S") && SameText(inf.exigePeriodoApuracao, "S"))
        ler(InfPeriodoApuracao, &TRetPeriodoApuracao::retPeriodoApuracao, item.retPeriodoApuracao);
      if (SameText(inf.exigeDocumentoOrigem, "S"))
        ler(InfTipoDocumentoOrigem, &TRetTipoDocumentoOrigem::retTipoDocumentoOrigem, item.retTipoDocumentoOrigem);
      if (SameText(inf.exigeCamposAdicionais, "S"))
        ler(InfCampoAdicional, &TRetCampoAdicional::retCampoAdicional, item.retCampoAdicional);
    }
    // With no receita record, one empty item is added, so retReceita always holds at least one
    // item after success.
    if (n == 1) retReceita.New();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace zelt
