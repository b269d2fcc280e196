/*
 * Builds the UF configuration query and reads its reply. GerarXML writes TConsultaConfigUf through
 * Gerador, then splices a courier attribute into the already written receita tag. LerXml reads the
 * scalar fields with Leitor. It reads the flags, the versions and the lot size with TextoDoCampo
 * from a saved copy of the root text, so they match under any prefix. When revenues are required,
 * it hands the receitas text to InfReceita and copies one revenue's flags.
 */
#include "ConfigUF.h"

#include <stdexcept>

#include "RetLoteGNRE.h"
#include "common/GnreNamespace.h"

namespace zelt {

using namespace leitor;

namespace {

// The texts of the "versao" elements (any prefix) directly in `grupo`.
std::vector<std::string> Versoes(const std::string& grupo) {
  std::vector<std::string> versoes;
  // Tries every occurrence of "versao>", resuming one character past the last match so overlapping
  // text is still seen.
  for (size_t p = grupo.find("versao>"); p != std::string::npos; p = grupo.find("versao>", p + 1)) {
    if (p == 0 || (grupo[p - 1] != '<' && grupo[p - 1] != ':')) continue;  // "outraversao>", "/versao>"
    const size_t abre = grupo.rfind('<', p);
    // The nearest '<' before the match must start this tag with no space, '/' or '>' in between.
    // "<ns1:versao>" passes, while "</ns1:versao>" fails on its '/'.
    if (abre == std::string::npos || grupo.find_first_of(" />", abre + 1) < p) continue;
    // The text starts 7 characters past the match, the length of "versao>", and runs to the next
    // '<' or to the end of the group.
    const size_t fim = grupo.find('<', p + 7);
    versoes.push_back(Trim(grupo.substr(p + 7, fim == std::string::npos ? std::string::npos : fim - p - 7)));
  }
  return versoes;
}

}  // namespace

using enum TTipoCampo;

bool TConsConfigUF::GerarXML() {
  // Clearing first lets the same object write a fresh message on each call.
  Gerador.Limpar();
  Gerador.wGrupo(std::string("TConsultaConfigUf xmlns=\"") + GnreNamespace + "\"");
  Gerador.wCampo(tcStr, "", "ambiente", 1, 1, 1, TipoAmbienteToStr(Ambiente), "Identificação do Ambiente");
  Gerador.wCampo(tcStr, "", "uf", 2, 2, 1, UF, "Sigla da UF");
  // A Receita of 0 or less leaves the receita element out of the query.
  if (Receita > 0) {
    Gerador.wCampo(tcInt, "", "receita", 6, 6, 1, Receita);
    // The courier revenue tells the service whether the taxpayer is a courier.
    if (Receita == 100056) {
      // Any EmpresaCourier other than "S" (compared without regard to case) is sent as "N".
      const std::string courier = SameText(EmpresaCourier, "S") ? "S" : "N";
      // wCampo takes no attribute here, so the written text is patched: "<receita" becomes
      // "<receita  courier=\"S\" " (or "N"), and the tag's own '>' still closes it.
      Gerador.ArquivoFormatoXML =
          ReplaceAll(Gerador.ArquivoFormatoXML, "<receita", "<receita  courier=\"" + courier + "\" ");
    }
  }
  Gerador.wGrupo("/TConsultaConfigUf");
  return Gerador.ListaDeAlertas.empty();
}

bool TTConfigUf::LerXml() {
  try {
    // Points the search scope back at the whole reply so a second call starts from the top.
    Leitor.Grupo = Leitor.Arquivo;
    if (Leitor.rExtrai(1, "ns1:TConfigUf").empty()) return false;
    // The root text is kept because the later level-2 extraction narrows Leitor.Grupo.
    const std::string raiz = Leitor.Grupo;
    Ambiente = AmbienteLido(Leitor.rCampo(tcStr, "ns1:ambiente").AsString());
    Uf = Leitor.rCampo(tcStr, "ns1:Uf").AsString();
    codigo = static_cast<int>(Leitor.rCampo(tcInt, "ns1:codigo").AsInteger());
    descricao = Leitor.rCampo(tcStr, "ns1:descricao").AsString();
    // These lookups search the saved root text without regard to case and under any prefix, so a
    // missing element gives "" instead of failing.
    exigeUfFavorecida = TextoDoCampo(raiz, "ns1:exigeUfFavorecida");
    exigeReceita = TextoDoCampo(raiz, "ns1:exigeReceita");
    versoesXml = Versoes(TextoDoCampo(raiz, "ns1:versoesXml"));
    const std::string guias = TextoDoCampo(raiz, "ns1:guiasPorLote");
    // An empty text gives 0. Other text must convert, or the exception ends the read with false.
    guiasPorLote = guias.empty() ? 0 : static_cast<int>(TValorLido(guias).AsInteger());

    // Revenues are read only when exigeReceita is "S" and the receitas group is present.
    if (SameText(exigeReceita, "S") && !Leitor.rExtrai(2, "ns1:receitas").empty()) {
      const std::string receitas = Leitor.Grupo;
      // InfReceita works on its own copy of the receitas text; its return value is not checked.
      InfReceita.Leitor.Arquivo = receitas;
      InfReceita.LerXml();
      // The reader's level 2 keeps the last revenue found, if any.
      if (!InfReceita.Leitor.rExtrai(3, "ns1:receita").empty()) {
        // Searches the whole receitas text, so each flag is taken from its first occurrence there.
        const auto texto = [&](const char* nome) { return TextoDoCampo(receitas, std::string("ns1:") + nome); };
        exigeDetalhamentoReceita = texto("exigeDetalhamentoReceita");
        exigeContribuinteEmitente = texto("exigeContribuinteEmitente");
        exigeProduto = texto("exigeProduto");
        exigePeriodoReferencia = texto("exigePeriodoReferencia");
        exigePeriodoApuracao = texto("exigePeriodoApuracao");
        exigeParcela = texto("exigeParcela");
        exigeDocumentoOrigem = texto("exigeDocumentoOrigem");
        exigeContribuinteDestinatario = texto("exigeContribuinteDestinatario");
        exigeDataVencimento = texto("exigeDataVencimento");
        exigeDataPagamento = texto("exigeDataPagamento");
        exigeConvenio = texto("exigeConvenio");
      }
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace zelt
