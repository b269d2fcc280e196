/*
 * Tests TGNRER, the guide reader. The round-trip tests write a guide with TGNREW in one layout,
 * read the XML back into an empty TGNRE, and compare every field. Other tests feed hand-made XML
 * to show how versao picks the layout, what stays untouched when elements or groups are absent,
 * and which malformed values raise EZeltDFeException.
 */
#include <gtest/gtest.h>

#include "common/Exceptions.h"
#include "document/GNRER.h"
#include "document/GNREW.h"

using namespace zelt;

namespace {

// The text must parse, because the parse result is dereferenced directly.
Currency Reais(const char* texto) { return *Currency::Parse(texto); }

// Fills every field, including the FECP, fine, interest and monetary-correction amounts of layout
// 2.00. c10_valorTotal is left at its default and camposExtras is left empty.
TGNRE GuiaCompleta() {
  TGNRE g;
  g.c01_UfFavorecida = "MG";
  g.tipoGNRE = TTipoGNRE::tgMultiplosDoc;
  g.c02_receita = 100102;
  g.c25_detalhamentoReceita = 123456;
  g.c26_produto = 89;
  g.c27_tipoIdentificacaoEmitente = 1;
  g.c03_idContribuinteEmitente = "11222333000181";
  g.c28_tipoDocOrigem = 10;
  g.c04_docOrigem = "123456";
  g.c06_valorPrincipal = Reais("90");
  g.ValorFECP = Reais("10");
  g.TotalFECP = Reais("10.50");
  g.MultaICMS = Reais("1.10");
  g.MultaFECP = Reais("1.20");
  g.JurosICMS = Reais("1.30");
  g.JurosFECP = Reais("1.40");
  g.AtualMonetICMS = Reais("1.50");
  g.AtualMonetFECP = Reais("1.60");
  g.c14_dataVencimento = TDateTime::EncodeDate(2025, 11, 10);
  g.c15_convenio = "CONV 1/2025";
  g.c16_razaoSocialEmitente = "EMPRESA & FILHOS";
  g.c17_inscricaoEstadualEmitente = "0620012345678";
  g.c18_enderecoEmitente = "RUA A, 1";
  g.c19_municipioEmitente = "06200";
  g.c20_ufEnderecoEmitente = "SP";
  g.c21_cepEmitente = "01001000";
  g.c22_telefoneEmitente = "1133334444";
  g.c34_tipoIdentificacaoDestinatario = 2;
  g.c35_idContribuinteDestinatario = "12345678909";
  g.c36_inscricaoEstadualDestinatario = "ISENTO";
  g.c37_razaoSocialDestinatario = "FULANO DE TAL";
  g.c38_municipioDestinatario = "01402";
  g.c33_dataPagamento = TDateTime::EncodeDate(2025, 11, 5);
  g.referencia = {0, "11", 2025, 2};
  g.c42_identificadorGuia = "0000012301";
  return g;
}

// The ASSERT on the extra-field count returns only from this helper, and the caller's test
// continues.
void ExpectIguais(const TGNRE& a, const TGNRE& b) {
  EXPECT_EQ(a.c01_UfFavorecida, b.c01_UfFavorecida);
  EXPECT_EQ(a.tipoGNRE, b.tipoGNRE);
  EXPECT_EQ(a.c02_receita, b.c02_receita);
  EXPECT_EQ(a.c25_detalhamentoReceita, b.c25_detalhamentoReceita);
  EXPECT_EQ(a.c26_produto, b.c26_produto);
  EXPECT_EQ(a.c27_tipoIdentificacaoEmitente, b.c27_tipoIdentificacaoEmitente);
  EXPECT_EQ(a.c03_idContribuinteEmitente, b.c03_idContribuinteEmitente);
  EXPECT_EQ(a.c28_tipoDocOrigem, b.c28_tipoDocOrigem);
  EXPECT_EQ(a.c04_docOrigem, b.c04_docOrigem);
  EXPECT_EQ(a.c06_valorPrincipal, b.c06_valorPrincipal);
  EXPECT_EQ(a.c10_valorTotal, b.c10_valorTotal);
  EXPECT_EQ(a.ValorFECP, b.ValorFECP);
  EXPECT_EQ(a.TotalFECP, b.TotalFECP);
  EXPECT_EQ(a.MultaICMS, b.MultaICMS);
  EXPECT_EQ(a.MultaFECP, b.MultaFECP);
  EXPECT_EQ(a.JurosICMS, b.JurosICMS);
  EXPECT_EQ(a.JurosFECP, b.JurosFECP);
  EXPECT_EQ(a.AtualMonetICMS, b.AtualMonetICMS);
  EXPECT_EQ(a.AtualMonetFECP, b.AtualMonetFECP);
  EXPECT_EQ(a.c14_dataVencimento, b.c14_dataVencimento);
  EXPECT_EQ(a.c15_convenio, b.c15_convenio);
  EXPECT_EQ(a.c16_razaoSocialEmitente, b.c16_razaoSocialEmitente);
  EXPECT_EQ(a.c17_inscricaoEstadualEmitente, b.c17_inscricaoEstadualEmitente);
  EXPECT_EQ(a.c18_enderecoEmitente, b.c18_enderecoEmitente);
  EXPECT_EQ(a.c19_municipioEmitente, b.c19_municipioEmitente);
  EXPECT_EQ(a.c20_ufEnderecoEmitente, b.c20_ufEnderecoEmitente);
  EXPECT_EQ(a.c21_cepEmitente, b.c21_cepEmitente);
  EXPECT_EQ(a.c22_telefoneEmitente, b.c22_telefoneEmitente);
  EXPECT_EQ(a.c34_tipoIdentificacaoDestinatario, b.c34_tipoIdentificacaoDestinatario);
  EXPECT_EQ(a.c35_idContribuinteDestinatario, b.c35_idContribuinteDestinatario);
  EXPECT_EQ(a.c36_inscricaoEstadualDestinatario, b.c36_inscricaoEstadualDestinatario);
  EXPECT_EQ(a.c37_razaoSocialDestinatario, b.c37_razaoSocialDestinatario);
  EXPECT_EQ(a.c38_municipioDestinatario, b.c38_municipioDestinatario);
  EXPECT_EQ(a.c33_dataPagamento, b.c33_dataPagamento);
  EXPECT_EQ(a.referencia.periodo, b.referencia.periodo);
  EXPECT_EQ(a.referencia.mes, b.referencia.mes);
  EXPECT_EQ(a.referencia.ano, b.referencia.ano);
  EXPECT_EQ(a.referencia.parcela, b.referencia.parcela);
  ASSERT_EQ(a.camposExtras.Count(), b.camposExtras.Count());
  for (size_t i = 0; i < a.camposExtras.Count(); ++i) {
    EXPECT_EQ(a.camposExtras[i].codigo, b.camposExtras[i].codigo);
    EXPECT_EQ(a.camposExtras[i].tipo, b.camposExtras[i].tipo);
    EXPECT_EQ(a.camposExtras[i].valor, b.camposExtras[i].valor);
  }
  EXPECT_EQ(a.c42_identificadorGuia, b.c42_identificadorGuia);
}

// Writes `g` in the layout and reads the document back into a fresh guide.
TGNRE IdaEVolta(TGNRE g, TVersaoGNRE versao) {
  TGNREW w(g);
  w.Versao = versao;
  w.GerarXml();
  EXPECT_EQ(w.Gerador.ListaDeAlertas, std::vector<std::string>{});
  TGNRE lida;
  TGNRER r(lida);
  r.Leitor.Arquivo = w.Gerador.ArquivoFormatoXML;
  EXPECT_TRUE(r.LerXml());
  return lida;
}

}  // namespace

TEST(GNRER, Layout200RoundTrip) {
  TGNRE g = GuiaCompleta();
  auto& extra = g.camposExtras.New();
  extra.codigo = 17;
  extra.valor = "CHAVE <1>";
  TGNRE esperada = GuiaCompleta();
  // An extra field written without tipo reads back with tipo "". The initializer order is codigo,
  // tipo, valor.
  esperada.camposExtras.New() = {17, "", "CHAVE <1>"};
  // Without a total of its own the guide reads the written guide total.
  esperada.c10_valorTotal = Reais("100");
  ExpectIguais(IdaEVolta(g, TVersaoGNRE::ve200), esperada);

  // A total of its own (valor 21) replaces the guide total.
  g.c10_valorTotal = esperada.c10_valorTotal = Reais("80");
  ExpectIguais(IdaEVolta(g, TVersaoGNRE::ve200), esperada);
}

TEST(GNRER, Layout100RoundTrip) {
  TGNRE g = GuiaCompleta();
  g.tipoGNRE = TTipoGNRE::tgSimples;  // layout 1.00 has no kind, no FECP amounts
  g.ValorFECP = g.TotalFECP = g.MultaICMS = g.MultaFECP = g.JurosICMS = g.JurosFECP = g.AtualMonetICMS =
      g.AtualMonetFECP = Currency();
  // In layout 1.00 the total reads back exactly as written, so it is set to the principal for an
  // exact comparison.
  g.c10_valorTotal = Reais("90");
  g.camposExtras.New() = {17, "T", "VALOR"};
  g.camposExtras.New() = {18, "N", "2"};
  ExpectIguais(IdaEVolta(g, TVersaoGNRE::ve100), g);
}

TEST(GNRER, LayoutChoiceAndAbsentGroups) {
  // A 1.00 document without c05_referencia keeps the reference as it was.
  TGNRE g;
  g.referencia = {3, "07", 2024, 1};
  g.c04_docOrigem = "99";
  TGNRER r(g);
  // The root holds both the 1.00 element c01_UfFavorecida and the 2.00 element ufFavorecida. Only
  // the former is read.
  r.Leitor.Arquivo = "<TDadosGNRE versao=\"3.00\"><c01_UfFavorecida>SP</c01_UfFavorecida>"
                     "<ufFavorecida>RJ</ufFavorecida></TDadosGNRE>";
  EXPECT_TRUE(r.LerXml());
  EXPECT_EQ(g.c01_UfFavorecida, "SP");  // another versao reads as layout 1.00
  EXPECT_EQ(g.c04_docOrigem, "");       // absent element inside a present group
  EXPECT_EQ(g.referencia.periodo, 3);
  EXPECT_EQ(g.referencia.mes, "07");

  // Layout 2.00 without the guide element reads nothing.
  TGNRE h;
  h.c01_UfFavorecida = "BA";
  TGNRER r2(h);
  // The tag name appears only as text content, so no guide element is found. LerXml still succeeds
  // and h keeps its values.
  r2.Leitor.Arquivo = "<x>TDadosGNRE versao=\"2.00\"</x>";
  EXPECT_TRUE(r2.LerXml());
  EXPECT_EQ(h.c01_UfFavorecida, "BA");

  // Unknown kinds read as tgSimples; a bad date reaches the caller.
  r2.Leitor.Arquivo = "<TDadosGNRE versao=\"2.00\"><tipoGnre>x</tipoGnre><dataPagamento>2025-1x-01</dataPagamento>"
                      "</TDadosGNRE>";
  // Presetting a kind other than tgSimples makes the reset visible. It also shows that the kind,
  // read before the bad date, stays changed after the throw.
  h.tipoGNRE = TTipoGNRE::tgMultiplasReceitas;
  EXPECT_THROW(r2.LerXml(), EZeltDFeException);
  EXPECT_EQ(h.tipoGNRE, TTipoGNRE::tgSimples);

  // A tipo beyond 32 bits is no number (it would wrap to 12 and fill ValorFECP).
  TGNRE v;
  TGNRER r3(v);
  // 4294967308 is 2^32 + 12. The reader must reject it rather than truncate it, so ValorFECP
  // remains zero.
  r3.Leitor.Arquivo = "<TDadosGNRE versao=\"2.00\"><itensGNRE><item><valor tipo=\"4294967308\">5.00</valor>"
                      "</item></itensGNRE></TDadosGNRE>";
  EXPECT_THROW(r3.LerXml(), EZeltDFeException);
  EXPECT_EQ(v.ValorFECP, Currency());
}
