/*
 * Turns one TGNRE into the TDadosGNRE XML through the shared TGerador. GerarXml empties the writer
 * and then calls GerarXml100 or GerarXml200 according to Versao. Layout 1.00 writes flat,
 * c-numbered elements. Layout 2.00 nests the same guide fields under contribuinteEmitente,
 * itensGNRE/item and contribuinteDestinatario, writes each positive amount as a typed valor
 * element and adds the computed valorGNRE. Both layouts use GerarCNPJCPF for taxpayer ids and
 * TemReferencia to decide the optional reference group. Field checks happen inside wCampo, so a
 * bad value adds an alert while its element is normally still written.
 */
#include "GNREW.h"

#include <cstdio>

#include "common/XmlTexto.h"
#include "validators/ZeltValidador.h"

namespace zelt {
namespace {

// Short aliases for the field types, used to keep the many wCampo calls below readable.
constexpr auto tcStr = TTipoCampo::tcStr;
constexpr auto tcInt = TTipoCampo::tcInt;
constexpr auto tcDe2 = TTipoCampo::tcDe2;
constexpr auto tcDat = TTipoCampo::tcDat;

// Descriptions are built by concatenation, so the leading space here separates the suffix from the
// prefix: kIE + kEmitente gives "Inscrição Estadual Emitente".
const std::string kEmitente = " Emitente";
const std::string kDestinatario = " Destinatário";
const std::string kSiglaUF = "Sigla da UF";
const std::string kIE = "Inscrição Estadual";
const std::string kMunicipio = "Código IBGE do município";
const std::string kRazaoSocial = "Razão social ou Nome";

// A reference group is written when any part is set. periodo counts as set at 0, so a caller marks
// it unset with a negative value, while ano and parcela count as set only when positive.
bool TemReferencia(const TReferencia& r) {
  return r.periodo >= 0 || !r.mes.empty() || r.ano > 0 || r.parcela > 0;
}

// Two digits after the sign of a negative number ("-05"), as the writer pads.
std::string DoisDigitos(int n) {
  char buf[16];
  // Widening to long long before negating keeps the negation of the most negative int in range.
  // For example, 5 gives "05", -5 gives "-05" and 123 gives "123".
  const long long v = n;
  std::snprintf(buf, sizeof buf, v < 0 ? "-%02lld" : "%02lld", v < 0 ? -v : v);
  return buf;
}

}  // namespace

Currency ValorTotalGNRE(const TGNRE& g) {
  // Amounts that are zero or negative are treated as absent. For example, ValorFECP 10.00 with no
  // principal and a total of 50.00 gives 60.00, and adding a principal of 40.00 makes the result
  // 50.00 because c10_valorTotal is then ignored.
  Currency total = g.ValorFECP > Currency() ? g.ValorFECP : Currency();
  if (g.c06_valorPrincipal > Currency())
    total += g.c06_valorPrincipal;
  else if (g.c10_valorTotal > Currency())
    total += g.c10_valorTotal;
  return total;
}

bool TGNREW::GerarXml() {
  // The writer only appends, so without this a second call would concatenate two documents and
  // keep the earlier alerts. Any Versao other than ve200 is written as 1.00.
  Gerador.Limpar();
  if (Versao == TVersaoGNRE::ve200)
    GerarXml200();
  else
    GerarXml100();
  // Success means no alert at all, which includes alerts raised by the CNPJ/CPF check digits as
  // well as alerts for length and missing values.
  return Gerador.ListaDeAlertas.empty();
}

void TGNREW::GerarCNPJCPF(int tipo, const std::string& id, const std::string& sufixo) {
  // Only tipo 1 selects CNPJ. Any other value, including 0 when no type was given, selects CPF.
  const bool cnpj = tipo == 1;
  const std::string tag = cnpj ? "CNPJ" : "CPF";
  const std::string descricao = (cnpj ? "CNPJ(MF)" : "CPF") + sufixo;
  // Any surrounding <CNPJ>/<CPF> tags are stripped before the check-digit test, which therefore
  // runs on the bare number.
  std::string numero = xmltexto::SubstituirTodos(id, "<" + tag + ">", "");
  numero = xmltexto::SubstituirTodos(std::move(numero), "</" + tag + ">", "");
  const std::string msg = cnpj ? ConferirCNPJ(numero) : ConferirCPF(numero);
  // A non-empty message from the check means the number failed. It becomes one generic "Conteúdo
  // inválido" alert, and the message text itself is not kept.
  if (!msg.empty()) Gerador.wAlerta("", tag, descricao, "Conteúdo inválido");
  // Setting min and max to the same value makes wCampo alert on any length other than exactly 14
  // or 11.
  const int16_t tamanho = cnpj ? 14 : 11;
  Gerador.wCampo(tcStr, "", tag, tamanho, tamanho, 1, id, descricao);
}

// The order of the calls below is the element order in the output. Optional scalars are emitted
// only when positive or non-empty, while c01, c02 and c14 are always written as required.
void TGNREW::GerarXml100() {
  const TGNRE& g = *GNRE;
  TGerador& w = Gerador;
  w.wGrupo("TDadosGNRE");
  w.wCampo(tcStr, "", "c01_UfFavorecida", 2, 2, 1, g.c01_UfFavorecida, kSiglaUF + " Favorecida");
  // An integer is zero-padded by wCampo to the minimum of 6, so a receita of 5 is written as
  // "000005".
  w.wCampo(tcInt, "", "c02_receita", 6, 6, 1, g.c02_receita);
  if (g.c25_detalhamentoReceita > 0)
    w.wCampo(tcInt, "", "c25_detalhamentoReceita", 6, 6, 1, g.c25_detalhamentoReceita);
  if (g.c26_produto > 0) w.wCampo(tcInt, "", "c26_produto", 1, 4, 1, g.c26_produto);
  if (g.c27_tipoIdentificacaoEmitente > 0)
    w.wCampo(tcInt, "", "c27_tipoIdentificacaoEmitente", 1, 1, 1, g.c27_tipoIdentificacaoEmitente);
  // The wrapper group holds a single CNPJ or CPF child, and GerarCNPJCPF chooses which one from
  // the c27 type.
  if (!g.c03_idContribuinteEmitente.empty()) {
    w.wGrupo("c03_idContribuinteEmitente");
    GerarCNPJCPF(g.c27_tipoIdentificacaoEmitente, g.c03_idContribuinteEmitente, kEmitente);
    w.wGrupo("/c03_idContribuinteEmitente");
  }
  if (g.c28_tipoDocOrigem > 0) w.wCampo(tcInt, "", "c28_tipoDocOrigem", 2, 2, 1, g.c28_tipoDocOrigem);
  if (!g.c04_docOrigem.empty()) w.wCampo(tcStr, "", "c04_docOrigem", 1, 18, 1, g.c04_docOrigem);
  if (g.c06_valorPrincipal > Currency())
    w.wCampo(tcDe2, "", "c06_valorPrincipal", 1, 15, 1, g.c06_valorPrincipal);
  if (g.c10_valorTotal > Currency()) w.wCampo(tcDe2, "", "c10_valorTotal", 1, 15, 1, g.c10_valorTotal);
  w.wCampo(tcDat, "", "c14_dataVencimento", 10, 10, 1, g.c14_dataVencimento);
  if (!g.c15_convenio.empty()) w.wCampo(tcStr, "", "c15_convenio", 1, 30, 1, g.c15_convenio);
  if (!g.c16_razaoSocialEmitente.empty())
    w.wCampo(tcStr, "", "c16_razaoSocialEmitente", 1, 60, 1, g.c16_razaoSocialEmitente);
  if (!g.c17_inscricaoEstadualEmitente.empty())
    w.wCampo(tcStr, "", "c17_inscricaoEstadualEmitente", 2, 16, 1, g.c17_inscricaoEstadualEmitente,
             kIE + kEmitente);
  if (!g.c18_enderecoEmitente.empty())
    w.wCampo(tcStr, "", "c18_enderecoEmitente", 1, 60, 1, g.c18_enderecoEmitente);
  if (!g.c19_municipioEmitente.empty())
    w.wCampo(tcStr, "", "c19_municipioEmitente", 1, 5, 1, g.c19_municipioEmitente, kMunicipio + kEmitente);
  if (!g.c20_ufEnderecoEmitente.empty())
    w.wCampo(tcStr, "", "c20_ufEnderecoEmitente", 2, 2, 1, g.c20_ufEnderecoEmitente, kSiglaUF + kEmitente);
  if (!g.c21_cepEmitente.empty())
    w.wCampo(tcStr, "", "c21_cepEmitente", 8, 8, 1, g.c21_cepEmitente, "CEP" + kEmitente);
  if (!g.c22_telefoneEmitente.empty())
    w.wCampo(tcStr, "", "c22_telefoneEmitente", 6, 11, 1, g.c22_telefoneEmitente, "Telefone" + kEmitente);
  if (g.c34_tipoIdentificacaoDestinatario > 0)
    w.wCampo(tcInt, "", "c34_tipoIdentificacaoDestinatario", 1, 1, 1, g.c34_tipoIdentificacaoDestinatario);
  if (!g.c35_idContribuinteDestinatario.empty()) {
    w.wGrupo("c35_idContribuinteDestinatario");
    GerarCNPJCPF(g.c34_tipoIdentificacaoDestinatario, g.c35_idContribuinteDestinatario, kDestinatario);
    w.wGrupo("/c35_idContribuinteDestinatario");
  }
  if (!g.c36_inscricaoEstadualDestinatario.empty())
    w.wCampo(tcStr, "", "c36_inscricaoEstadualDestinatario", 2, 16, 1, g.c36_inscricaoEstadualDestinatario,
             kIE + kDestinatario);
  if (!g.c37_razaoSocialDestinatario.empty())
    w.wCampo(tcStr, "", "c37_razaoSocialDestinatario", 1, 60, 1, g.c37_razaoSocialDestinatario,
             kRazaoSocial + kDestinatario);
  if (!g.c38_municipioDestinatario.empty())
    w.wCampo(tcStr, "", "c38_municipioDestinatario", 1, 5, 1, g.c38_municipioDestinatario,
             kMunicipio + kDestinatario);
  // With ocorrencias 0, a zero payment date makes the element disappear entirely instead of
  // producing an empty tag.
  w.wCampo(tcDat, "", "c33_dataPagamento", 10, 10, 0, g.c33_dataPagamento);

  const TReferencia& r = g.referencia;
  if (TemReferencia(r)) {
    w.wGrupo("c05_referencia");
    if (r.periodo >= 0) w.wCampo(tcInt, "", "periodo", 1, 1, 1, r.periodo);
    // mes is text but is written as tcInt, so wCampo parses it and pads it back to 2 digits: "3"
    // becomes "03", and text that cannot be parsed becomes "00".
    if (!r.mes.empty()) w.wCampo(tcInt, "", "mes", 2, 2, 1, r.mes);
    if (r.ano > 0) w.wCampo(tcInt, "", "ano", 4, 4, 1, r.ano);
    if (r.parcela > 0) w.wCampo(tcInt, "", "parcela", 1, 3, 1, r.parcela);
    w.wGrupo("/c05_referencia");
  }
  // In layout 1.00 each extra field carries codigo, tipo and valor; layout 2.00 below omits tipo.
  if (g.camposExtras.Count() > 0) {
    w.wGrupo("c39_camposExtras");
    for (size_t i = 0; i < g.camposExtras.Count(); ++i) {
      const TCampoExtra& c = g.camposExtras[i];
      w.wGrupo("campoExtra");
      w.wCampo(tcInt, "", "codigo", 1, 3, 1, c.codigo);
      w.wCampo(tcStr, "", "tipo", 1, 1, 1, c.tipo);
      w.wCampo(tcStr, "", "valor", 1, 100, 1, c.valor);
      w.wGrupo("/campoExtra");
    }
    w.wGrupo("/c39_camposExtras");
  }
  if (!g.c42_identificadorGuia.empty())
    w.wCampo(tcStr, "", "c42_identificadorGuia", 1, 10, 1, g.c42_identificadorGuia);
  w.wGrupo("/TDadosGNRE");
}

void TGNREW::GerarXml200() {
  const TGNRE& g = *GNRE;
  TGerador& w = Gerador;
  // wGrupo copies the attribute text unchanged into the opening tag. The closing call at the end
  // uses the bare name.
  w.wGrupo("TDadosGNRE versao=\"2.00\"");
  w.wCampo(tcStr, "", "ufFavorecida", 2, 2, 1, g.c01_UfFavorecida, kSiglaUF + " Favorecida");
  w.wCampo(tcStr, "", "tipoGnre", 1, 1, 1, TipoGNREToStr(g.tipoGNRE), "Tipo de GNRE");

  // In 2.00 the address fields are optional (ocorrencias 0) and the IE sits inside identificacao
  // after the CNPJ/CPF.
  if (!g.c03_idContribuinteEmitente.empty()) {
    w.wGrupo("contribuinteEmitente");
    w.wGrupo("identificacao");
    GerarCNPJCPF(g.c27_tipoIdentificacaoEmitente, g.c03_idContribuinteEmitente, kEmitente);
    if (!g.c17_inscricaoEstadualEmitente.empty())
      w.wCampo(tcStr, "", "IE", 2, 16, 0, g.c17_inscricaoEstadualEmitente, kIE + kEmitente);
    w.wGrupo("/identificacao");
    if (!g.c16_razaoSocialEmitente.empty())
      w.wCampo(tcStr, "", "razaoSocial", 1, 60, 0, g.c16_razaoSocialEmitente);
    if (!g.c18_enderecoEmitente.empty()) w.wCampo(tcStr, "", "endereco", 1, 60, 0, g.c18_enderecoEmitente);
    if (!g.c19_municipioEmitente.empty())
      w.wCampo(tcStr, "", "municipio", 1, 5, 0, g.c19_municipioEmitente, kMunicipio + kEmitente);
    if (!g.c20_ufEnderecoEmitente.empty())
      w.wCampo(tcStr, "", "uf", 2, 2, 0, g.c20_ufEnderecoEmitente, kSiglaUF + kEmitente);
    if (!g.c21_cepEmitente.empty()) w.wCampo(tcStr, "", "cep", 8, 8, 0, g.c21_cepEmitente, "CEP" + kEmitente);
    if (!g.c22_telefoneEmitente.empty())
      w.wCampo(tcStr, "", "telefone", 6, 11, 0, g.c22_telefoneEmitente, "Telefone" + kEmitente);
    w.wGrupo("/contribuinteEmitente");
  }

  w.wGrupo("itensGNRE");
  w.wGrupo("item");
  w.wCampo(tcInt, "", "receita", 6, 6, 1, g.c02_receita);
  // This test is != 0 rather than the > 0 of layout 1.00, so a negative value is written here.
  if (g.c25_detalhamentoReceita != 0)
    w.wCampo(tcInt, "", "detalhamentoReceita", 6, 6, 0, g.c25_detalhamentoReceita);
  // The document type becomes an attribute padded by DoisDigitos, so c28 = 5 gives tipo="05". The
  // non-empty guard keeps the element on the normal path, where the attribute is always written.
  if (!g.c04_docOrigem.empty())
    w.wCampo(tcStr, "", "documentoOrigem", 1, 18, 1, g.c04_docOrigem, "", true,
             "tipo=\"" + DoisDigitos(g.c28_tipoDocOrigem) + "\"");
  if (g.c26_produto != 0) w.wCampo(tcInt, "", "produto", 1, 4, 0, g.c26_produto);

  const TReferencia& r = g.referencia;
  if (TemReferencia(r)) {
    w.wGrupo("referencia");
    if (r.periodo >= 0) w.wCampo(tcInt, "", "periodo", 1, 1, 1, r.periodo);
    // Here mes is tcStr with min and max 2, so "3" is not padded and raises "Tamanho menor que o
    // mínimo permitido", unlike the tcInt handling in 1.00.
    if (!r.mes.empty()) w.wCampo(tcStr, "", "mes", 2, 2, 0, r.mes);
    if (r.ano != 0) w.wCampo(tcInt, "", "ano", 4, 4, 0, r.ano);
    if (r.parcela != 0) w.wCampo(tcInt, "", "parcela", 1, 3, 0, r.parcela);
    w.wGrupo("/referencia");
  }
  // Only a positive serial date is written, so a zero date leaves the element out instead of
  // writing an empty required tag.
  if (g.c14_dataVencimento.Value > 0) w.wCampo(tcDat, "", "dataVencimento", 10, 10, 1, g.c14_dataVencimento);

  // Each amount is paired with its tipo code, and the table order is the output order. Only
  // positive amounts produce a valor element, so a principal of 100.00 and a FECP of 2.00 give
  // exactly two elements, tipo 11 then tipo 12.
  const struct {
    const char* tipo;
    Currency valor;
  } valores[] = {
      {"11", g.c06_valorPrincipal}, {"12", g.ValorFECP},      {"21", g.c10_valorTotal}, {"22", g.TotalFECP},
      {"31", g.MultaICMS},          {"32", g.MultaFECP},      {"41", g.JurosICMS},      {"42", g.JurosFECP},
      {"51", g.AtualMonetICMS},     {"52", g.AtualMonetFECP},
  };
  for (const auto& v : valores)
    if (v.valor > Currency())
      w.wCampo(tcDe2, "", "valor", 1, 15, 1, v.valor, "", true, std::string("tipo=\"") + v.tipo + "\"");

  if (!g.c15_convenio.empty()) w.wCampo(tcStr, "", "convenio", 1, 30, 0, g.c15_convenio);

  if (!g.c35_idContribuinteDestinatario.empty()) {
    w.wGrupo("contribuinteDestinatario");
    w.wGrupo("identificacao");
    GerarCNPJCPF(g.c34_tipoIdentificacaoDestinatario, g.c35_idContribuinteDestinatario, kDestinatario);
    if (!g.c36_inscricaoEstadualDestinatario.empty())
      w.wCampo(tcStr, "", "IE", 2, 16, 0, g.c36_inscricaoEstadualDestinatario, kIE + kDestinatario);
    w.wGrupo("/identificacao");
    if (!g.c37_razaoSocialDestinatario.empty())
      w.wCampo(tcStr, "", "razaoSocial", 1, 60, 0, g.c37_razaoSocialDestinatario,
               kRazaoSocial + kDestinatario);
    if (!g.c38_municipioDestinatario.empty())
      w.wCampo(tcStr, "", "municipio", 1, 5, 0, g.c38_municipioDestinatario, kMunicipio + kDestinatario);
    w.wGrupo("/contribuinteDestinatario");
  }

  if (g.camposExtras.Count() > 0) {
    w.wGrupo("camposExtras");
    for (size_t i = 0; i < g.camposExtras.Count(); ++i) {
      const TCampoExtra& c = g.camposExtras[i];
      w.wGrupo("campoExtra");
      w.wCampo(tcInt, "", "codigo", 1, 3, 1, c.codigo);
      w.wCampo(tcStr, "", "valor", 1, 100, 1, c.valor);
      w.wGrupo("/campoExtra");
    }
    w.wGrupo("/camposExtras");
  }
  if (!g.numeroControle.empty()) w.wCampo(tcStr, "", "numeroControle", 0, 1, 0, g.numeroControle);
  w.wGrupo("/item");
  w.wGrupo("/itensGNRE");

  // Fines, interest and monetary updates appear as valor elements but are not added here. For
  // example, principal 100.00, FECP 2.00 and MultaICMS 5.00 give valorGNRE 102.00.
  const Currency total = ValorTotalGNRE(g);
  if (total > Currency()) w.wCampo(tcDe2, "", "valorGNRE", 1, 15, 1, total);
  // The payment date is optional, so a zero date writes nothing.
  w.wCampo(tcDat, "", "dataPagamento", 10, 10, 0, g.c33_dataPagamento);
  if (!g.c42_identificadorGuia.empty())
    w.wCampo(tcStr, "", "identificadorGuia", 1, 10, 0, g.c42_identificadorGuia);
  w.wGrupo("/TDadosGNRE");
}

}  // namespace zelt
