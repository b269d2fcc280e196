/*
 * Fills the TGNRE that GNRE points to from a TDadosGNRE document. LerXml picks the layout by a
 * literal text search. LerXml100 reads the flat c-numbered elements and re-extracts the root after
 * each identification subgroup. LerXml200 walks nested groups and maps each typed valor to a guide
 * amount. Both layouts append extra fields to the guide's existing collection. Conversion failures
 * in the helpers propagate as exceptions.
 */
#include "GNRER.h"

#include "LeitorTexto.h"

namespace zelt {

using namespace leitor;
namespace {

using enum TTipoCampo;

// Each helper fixes the field kind for rCampo together with the matching conversion.
std::string Texto(const TLeitor& l, const std::string& tag) { return l.rCampo(tcStr, tag).AsString(); }
int Inteiro(const TLeitor& l, const std::string& tag) { return static_cast<int>(l.rCampo(tcInt, tag).AsInteger()); }
Currency Valor(const TLeitor& l, const std::string& tag) { return l.rCampo(tcDe2, tag).AsCurrency(); }
TDateTime Data(const TLeitor& l, const std::string& tag) { return l.rCampo(tcDat, tag).AsDateTime(); }

// An attribute holding an integer; an absent attribute reads 0.
int AtributoInteiro(const TLeitor& l, const std::string& atributo, const std::string& tag) {
  const std::string t = l.rAtributo(atributo, tag);
  // An absent attribute gives 0; text that is not an integer throws.
  return t.empty() ? 0 : TValorLido(t).AsInteger32();
}

// Maps a valor element's tipo to the amount it fills; for example 11 fills c06_valorPrincipal and
// 21 fills c10_valorTotal. An unlisted code gives nullptr, and that value is skipped.
Currency* ValorPorTipo(TGNRE& g, int tipo) {
  switch (tipo) {
    case 11: return &g.c06_valorPrincipal;
    case 12: return &g.ValorFECP;
    case 21: return &g.c10_valorTotal;
    case 22: return &g.TotalFECP;
    case 31: return &g.MultaICMS;
    case 32: return &g.MultaFECP;
    case 41: return &g.JurosICMS;
    case 42: return &g.JurosFECP;
    case 51: return &g.AtualMonetICMS;
    case 52: return &g.AtualMonetFECP;
    default: return nullptr;
  }
}

}  // namespace

bool TGNRER::LerXml() {
  // The search is literal, so only this exact spelling with double quotes selects layout 2.00.
  if (Leitor.Arquivo.find("TDadosGNRE versao=\"2.00\"") != std::string::npos) return LerXml200();
  return LerXml100();
}

bool TGNRER::LerXml100() {
  TLeitor& l = Leitor;
  TGNRE& g = *GNRE;
  // Without a root, the guide fields are left untouched, but referencia and the extra fields below
  // are still sought.
  if (!l.rExtrai(1, "TDadosGNRE").empty()) {
    g.c01_UfFavorecida = Texto(l, "c01_UfFavorecida");
    g.c02_receita = Inteiro(l, "c02_receita");
    g.c25_detalhamentoReceita = Inteiro(l, "c25_detalhamentoReceita");
    g.c26_produto = Inteiro(l, "c26_produto");
    g.c27_tipoIdentificacaoEmitente = Inteiro(l, "c27_tipoIdentificacaoEmitente");
    g.c03_idContribuinteEmitente = Texto(l, "c03_idContribuinteEmitente");
    // When the element has child elements, the CNPJ or CPF child replaces the plain text: c27 = 1
    // picks CNPJ and any other value picks CPF.
    if (!l.rExtrai(2, "c03_idContribuinteEmitente").empty())
      g.c03_idContribuinteEmitente = Texto(l, g.c27_tipoIdentificacaoEmitente == 1 ? "CNPJ" : "CPF");

    // Re-extracting the root restores the search scope that the level-2 extraction may have
    // narrowed.
    l.rExtrai(1, "TDadosGNRE");
    g.c28_tipoDocOrigem = Inteiro(l, "c28_tipoDocOrigem");
    g.c04_docOrigem = Texto(l, "c04_docOrigem");
    g.c06_valorPrincipal = Valor(l, "c06_valorPrincipal");
    g.c10_valorTotal = Valor(l, "c10_valorTotal");
    g.c14_dataVencimento = Data(l, "c14_dataVencimento");
    g.c15_convenio = Texto(l, "c15_convenio");
    g.c16_razaoSocialEmitente = Texto(l, "c16_razaoSocialEmitente");
    g.c17_inscricaoEstadualEmitente = Texto(l, "c17_inscricaoEstadualEmitente");
    g.c18_enderecoEmitente = Texto(l, "c18_enderecoEmitente");
    g.c19_municipioEmitente = Texto(l, "c19_municipioEmitente");
    g.c20_ufEnderecoEmitente = Texto(l, "c20_ufEnderecoEmitente");
    g.c21_cepEmitente = Texto(l, "c21_cepEmitente");
    g.c22_telefoneEmitente = Texto(l, "c22_telefoneEmitente");
    g.c34_tipoIdentificacaoDestinatario = Inteiro(l, "c34_tipoIdentificacaoDestinatario");
    g.c35_idContribuinteDestinatario = Texto(l, "c35_idContribuinteDestinatario");
    if (!l.rExtrai(2, "c35_idContribuinteDestinatario").empty())
      g.c35_idContribuinteDestinatario = Texto(l, g.c34_tipoIdentificacaoDestinatario == 1 ? "CNPJ" : "CPF");

    l.rExtrai(1, "TDadosGNRE");
    g.c36_inscricaoEstadualDestinatario = Texto(l, "c36_inscricaoEstadualDestinatario");
    g.c37_razaoSocialDestinatario = Texto(l, "c37_razaoSocialDestinatario");
    g.c38_municipioDestinatario = Texto(l, "c38_municipioDestinatario");
    g.c33_dataPagamento = Data(l, "c33_dataPagamento");
    g.c42_identificadorGuia = Texto(l, "c42_identificadorGuia");
  }

  // referencia and camposExtras are sought at level 1 whether or not TDadosGNRE was found.
  if (!l.rExtrai(1, "c05_referencia").empty()) {
    g.referencia.periodo = Inteiro(l, "periodo");
    g.referencia.mes = Texto(l, "mes");
    g.referencia.ano = Inteiro(l, "ano");
    g.referencia.parcela = Inteiro(l, "parcela");
  }

  if (!l.rExtrai(1, "c39_camposExtras").empty()) {
    // Each campoExtra found is appended, from n = 1 until the first missing one.
    for (int n = 1; !l.rExtrai(2, "campoExtra", "", n).empty(); ++n) {
      TCampoExtra& c = g.camposExtras.New();
      c.codigo = Inteiro(l, "codigo");
      c.tipo = Texto(l, "tipo");
      c.valor = Texto(l, "valor");
    }
  }
  return true;
}

bool TGNRER::LerXml200() {
  TLeitor& l = Leitor;
  TGNRE& g = *GNRE;
  // A document without a root reads nothing and still returns true.
  if (l.rExtrai(1, "TDadosGNRE").empty()) return true;

  g.c01_UfFavorecida = Texto(l, "ufFavorecida");
  const std::string tipo = Texto(l, "tipoGnre");
  // Type "1" gives multiple documents and "2" gives multiple revenues; any other text, including
  // empty, gives a simple guide.
  g.tipoGNRE = SameText(tipo, "1")   ? TTipoGNRE::tgMultiplosDoc
               : SameText(tipo, "2") ? TTipoGNRE::tgMultiplasReceitas
                                     : TTipoGNRE::tgSimples;
  g.c33_dataPagamento = Data(l, "dataPagamento");
  g.c42_identificadorGuia = Texto(l, "identificadorGuia");
  // valorGNRE fills c10_valorTotal, but a later valor of tipo 21 overwrites it.
  g.c10_valorTotal = Valor(l, "valorGNRE");

  if (!l.rExtrai(2, "contribuinteEmitente").empty()) {
    g.c16_razaoSocialEmitente = Texto(l, "razaoSocial");
    g.c18_enderecoEmitente = Texto(l, "endereco");
    g.c19_municipioEmitente = Texto(l, "municipio");
    g.c20_ufEnderecoEmitente = Texto(l, "uf");
    g.c21_cepEmitente = Texto(l, "cep");
    g.c22_telefoneEmitente = Texto(l, "telefone");
    // CNPJ is tried first with type 1; an empty CNPJ falls back to CPF with type 2.
    if (!l.rExtrai(3, "identificacao").empty()) {
      g.c03_idContribuinteEmitente = Texto(l, "CNPJ");
      g.c27_tipoIdentificacaoEmitente = 1;
      if (g.c03_idContribuinteEmitente.empty()) {
        g.c03_idContribuinteEmitente = Texto(l, "CPF");
        g.c27_tipoIdentificacaoEmitente = 2;
      }
      g.c17_inscricaoEstadualEmitente = Texto(l, "IE");
    }
  }

  // Without itensGNRE or an item, the header and emitter fields already read stay, and the method
  // returns true.
  if (l.rExtrai(2, "itensGNRE").empty() || l.rExtrai(3, "item").empty()) return true;
  g.c02_receita = Inteiro(l, "receita");
  g.c25_detalhamentoReceita = Inteiro(l, "detalhamentoReceita");
  g.c26_produto = Inteiro(l, "produto");
  g.c14_dataVencimento = Data(l, "dataVencimento");
  g.c15_convenio = Texto(l, "convenio");

  // The rest is sought in the whole itensGNRE group.
  if (!l.rExtrai(3, "documentoOrigem").empty()) {
    // An absent tipo attribute gives tipo 0.
    g.c28_tipoDocOrigem = AtributoInteiro(l, "tipo", "documentoOrigem");
    g.c04_docOrigem = Texto(l, "documentoOrigem");
  }
  for (int n = 1; !l.rExtrai(3, "valor", "", n).empty(); ++n) {
    const std::string t = l.rAtributo("tipo", "valor");
    if (t.empty()) continue;  // the valor of an extra field
    // The tipo is converted to an integer, and a non-numeric value throws; codes ValorPorTipo does
    // not list are ignored.
    if (Currency* destino = ValorPorTipo(g, TValorLido(t).AsInteger32()))
      *destino = Valor(l, "valor");
  }
  if (!l.rExtrai(3, "referencia").empty()) {
    g.referencia.periodo = Inteiro(l, "periodo");
    g.referencia.mes = Texto(l, "mes");
    g.referencia.ano = Inteiro(l, "ano");
    g.referencia.parcela = Inteiro(l, "parcela");
  }
  if (!l.rExtrai(3, "contribuinteDestinatario").empty()) {
    g.c37_razaoSocialDestinatario = Texto(l, "razaoSocial");
    g.c38_municipioDestinatario = Texto(l, "municipio");
    // As for the emitter: CNPJ gives type 1, and an empty CNPJ falls back to CPF with type 2.
    if (!l.rExtrai(4, "identificacao").empty()) {
      g.c35_idContribuinteDestinatario = Texto(l, "CNPJ");
      g.c34_tipoIdentificacaoDestinatario = 1;
      if (g.c35_idContribuinteDestinatario.empty()) {
        g.c35_idContribuinteDestinatario = Texto(l, "CPF");
        g.c34_tipoIdentificacaoDestinatario = 2;
      }
      g.c36_inscricaoEstadualDestinatario = Texto(l, "IE");
    }
  }
  if (!l.rExtrai(3, "camposExtras").empty()) {
    // Layout 2.00 extra fields carry no tipo, so each appended item keeps an empty tipo.
    for (int n = 1; !l.rExtrai(4, "campoExtra", "", n).empty(); ++n) {
      TCampoExtra& c = g.camposExtras.New();
      c.codigo = Inteiro(l, "codigo");
      c.valor = Texto(l, "valor");
    }
  }
  return true;
}

}  // namespace zelt
