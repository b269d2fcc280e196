/*
 * Checks the guide writer end to end. Each test fills the fixture's TGNRE, sets layout 1.00 or
 * 2.00 on the TGNREW bound to it, and calls GerarXml. It then compares the XML and the alert list
 * held by the writer's Gerador. The same data is often written in both layouts: 1.00 emits flat
 * c-numbered elements, while 2.00 regroups them into emitter, item and recipient blocks with typed
 * <valor> elements. Alertas returns the live list, so every check of it must come before the next
 * generation. Later tests cover totals, identifier checks, origin-type padding, the reference
 * period, regeneration and the extra-field collection.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Currency.h"
#include "common/DateTime.h"
#include "document/GNRE.h"
#include "document/GNREW.h"

using namespace zelt;

namespace {

// Used only as the value of the extra field, and expected to appear unchanged inside <valor> in
// both layouts.
const std::string kChave = "41240311222333000181550010000001231000001230";

// Dereferences the parse result without a check, so callers pass only literals that parse.
Currency Moeda(const char* texto) { return *Currency::Parse(texto); }

// Restarts the search one character after each hit, so overlapping matches count: Contar("aaa",
// "aa") gives 2.
size_t Contar(const std::string& texto, const std::string& trecho) {
  size_t n = 0;
  for (size_t p = texto.find(trecho); p != std::string::npos; p = texto.find(trecho, p + 1)) ++n;
  return n;
}

class GNREWTest : public ::testing::Test {
 protected:
  // Declared before writer, so it is constructed first; tests fill it after writer exists and
  // expect the output to reflect those values.
  TGNRE guia;
  TGNREW writer{guia};

  // Writes with a template that keeps only tag, description and message.
  std::string Gerar(TVersaoGNRE versao, bool* ok = nullptr) {
    // Version and alert template are set on every call, so one test can switch layouts between
    // generations on the same writer.
    writer.Versao = versao;
    writer.Gerador.Opcoes.FormatoAlerta = "%TAG%|%DESCRICAO%|%MSG%";
    const bool r = writer.GerarXml();
    if (ok) *ok = r;
    // Returned by value, so the caller keeps this XML after a later Gerar replaces the writer's
    // copy.
    return writer.Gerador.ArquivoFormatoXML;
  }
  // A reference into the writer's list: it changes on the next generation, so copy it to compare
  // two runs.
  const std::vector<std::string>& Alertas() const { return writer.Gerador.ListaDeAlertas; }

  // Fills every field either layout writes, with total equal to principal so the 2.00 valorGNRE is
  // easy to predict.
  void PreencherCompleta() {
    guia.c01_UfFavorecida = "PR";
    guia.c02_receita = 100102;
    guia.c25_detalhamentoReceita = 100099;
    guia.c26_produto = 89;
    guia.c27_tipoIdentificacaoEmitente = 1;
    guia.c03_idContribuinteEmitente = "11222333000181";
    guia.c28_tipoDocOrigem = 10;
    guia.c04_docOrigem = "123";
    guia.c06_valorPrincipal = Moeda("12.60");
    guia.c10_valorTotal = Moeda("12.60");
    // The time part is set on purpose; both layouts write only 2024-03-05.
    guia.c14_dataVencimento = TDateTime::EncodeDateTime(2024, 3, 5, 10, 20, 30);
    guia.c15_convenio = "ICMS 93/2015";
    guia.c16_razaoSocialEmitente = "Quarvo Sistemas Ltda";
    guia.c18_enderecoEmitente = "Rua das Flores, 100";
    guia.c19_municipioEmitente = "50308";
    guia.c20_ufEnderecoEmitente = "SP";
    guia.c21_cepEmitente = "01310100";
    guia.c22_telefoneEmitente = "1133334444";
    guia.c34_tipoIdentificacaoDestinatario = 1;
    guia.c35_idContribuinteDestinatario = "04252011000110";
    guia.c36_inscricaoEstadualDestinatario = "9012345678";
    // The ampersand checks that names are escaped as &amp; in the output.
    guia.c37_razaoSocialDestinatario = "Cliente & Filhos";
    guia.c38_municipioDestinatario = "06902";
    guia.c33_dataPagamento = TDateTime::EncodeDateTime(2024, 3, 5, 10, 20, 31);
    // Field order here matches the written order: periodo, mes, ano, parcela.
    guia.referencia = {0, "03", 2024, 1};
    // New appends an item and returns a reference to it, which is filled in place.
    TCampoExtra& extra = guia.camposExtras.New();
    extra.codigo = 88;
    extra.tipo = "T";
    extra.valor = kChave;
    guia.c42_identificadorGuia = "0000012301";
  }
};

// Uses the writer's default alert template, not Gerar, so the full "TAG:... ID:..." form is
// checked. With only UF and receita set, layout 1.00 still writes docOrigem 0, a self-closing
// empty due date and a periodo 0 reference. The only alert is for that due date, and GerarXml
// reports failure.
TEST_F(GNREWTest, GuiaMinimaLayout100) {
  guia.c01_UfFavorecida = "MG";
  guia.c02_receita = 100102;
  writer.Versao = TVersaoGNRE::ve100;
  EXPECT_FALSE(writer.GerarXml());
  EXPECT_EQ(writer.Gerador.ArquivoFormatoXML,
            "<TDadosGNRE><c01_UfFavorecida>MG</c01_UfFavorecida><c02_receita>100102</c02_receita>"
            "<c04_docOrigem>0</c04_docOrigem><c14_dataVencimento/><c05_referencia><periodo>0</periodo>"
            "</c05_referencia></TDadosGNRE>");
  EXPECT_EQ(Alertas(),
            std::vector<std::string>{"TAG:<TDadosGNRE> ID:/c14_dataVencimento() - Nenhum valor informado."});
}

// The same minimal guide in 2.00 skips the due date entirely, so there are no alerts and success
// is reported. It writes tipoGnre 0 and a documentoOrigem of type "00", and the file name comes
// back empty.
TEST_F(GNREWTest, GuiaMinimaLayout200) {
  guia.c01_UfFavorecida = "MG";
  guia.c02_receita = 100102;
  bool ok = false;
  EXPECT_EQ(
      Gerar(TVersaoGNRE::ve200, &ok),
      "<TDadosGNRE versao=\"2.00\"><ufFavorecida>MG</ufFavorecida><tipoGnre>0</tipoGnre><itensGNRE><item>"
      "<receita>100102</receita><documentoOrigem "
      "tipo=\"00\">0</documentoOrigem><referencia><periodo>0</periodo>"
      "</referencia></item></itensGNRE></TDadosGNRE>");
  EXPECT_TRUE(ok);
  EXPECT_TRUE(Alertas().empty());
  EXPECT_EQ(writer.ObterNomeArquivo(), "");
}

// Every element appears in c-number order; tipo 1 wraps both identifiers in <CNPJ>, and money is
// written with two decimals.
TEST_F(GNREWTest, GuiaCompletaLayout100) {
  PreencherCompleta();
  bool ok = false;
  EXPECT_EQ(
      Gerar(TVersaoGNRE::ve100, &ok),
      "<TDadosGNRE><c01_UfFavorecida>PR</c01_UfFavorecida><c02_receita>100102</c02_receita>"
      "<c25_detalhamentoReceita>100099</c25_detalhamentoReceita><c26_produto>89</c26_produto>"
      "<c27_tipoIdentificacaoEmitente>1</c27_tipoIdentificacaoEmitente>"
      "<c03_idContribuinteEmitente><CNPJ>11222333000181</CNPJ></c03_idContribuinteEmitente>"
      "<c28_tipoDocOrigem>10</c28_tipoDocOrigem><c04_docOrigem>123</c04_docOrigem>"
      "<c06_valorPrincipal>12.60</c06_valorPrincipal><c10_valorTotal>12.60</c10_valorTotal>"
      "<c14_dataVencimento>2024-03-05</c14_dataVencimento><c15_convenio>ICMS 93/2015</c15_convenio>"
      "<c16_razaoSocialEmitente>Quarvo Sistemas Ltda</c16_razaoSocialEmitente>"
      "<c18_enderecoEmitente>Rua das Flores, 100</c18_enderecoEmitente>"
      "<c19_municipioEmitente>50308</c19_municipioEmitente><c20_ufEnderecoEmitente>SP</"
      "c20_ufEnderecoEmitente>"
      "<c21_cepEmitente>01310100</c21_cepEmitente><c22_telefoneEmitente>1133334444</c22_telefoneEmitente>"
      "<c34_tipoIdentificacaoDestinatario>1</c34_tipoIdentificacaoDestinatario>"
      "<c35_idContribuinteDestinatario><CNPJ>04252011000110</CNPJ></c35_idContribuinteDestinatario>"
      "<c36_inscricaoEstadualDestinatario>9012345678</c36_inscricaoEstadualDestinatario>"
      "<c37_razaoSocialDestinatario>Cliente &amp; Filhos</c37_razaoSocialDestinatario>"
      "<c38_municipioDestinatario>06902</c38_municipioDestinatario>"
      "<c33_dataPagamento>2024-03-05</c33_dataPagamento>"
      "<c05_referencia><periodo>0</periodo><mes>03</mes><ano>2024</ano><parcela>1</parcela></c05_referencia>"
      "<c39_camposExtras><campoExtra><codigo>88</codigo><tipo>T</tipo><valor>" +
          kChave +
          "</valor></campoExtra></c39_camposExtras>"
          "<c42_identificadorGuia>0000012301</c42_identificadorGuia></TDadosGNRE>");
  EXPECT_TRUE(ok);
  EXPECT_TRUE(Alertas().empty());
}

TEST_F(GNREWTest, GuiaCompletaLayout200) {
  PreencherCompleta();
  bool ok = false;
  EXPECT_EQ(
      Gerar(TVersaoGNRE::ve200, &ok),
      "<TDadosGNRE versao=\"2.00\"><ufFavorecida>PR</ufFavorecida><tipoGnre>0</tipoGnre>"
      "<contribuinteEmitente><identificacao><CNPJ>11222333000181</CNPJ></identificacao>"
      "<razaoSocial>Quarvo Sistemas Ltda</razaoSocial><endereco>Rua das Flores, 100</endereco>"
      "<municipio>50308</municipio><uf>SP</uf><cep>01310100</cep><telefone>1133334444</telefone>"
      "</contribuinteEmitente><itensGNRE><item><receita>100102</receita>"
      "<detalhamentoReceita>100099</detalhamentoReceita><documentoOrigem tipo=\"10\">123</documentoOrigem>"
      "<produto>89</produto>"
      "<referencia><periodo>0</periodo><mes>03</mes><ano>2024</ano><parcela>1</parcela></referencia>"
      "<dataVencimento>2024-03-05</dataVencimento><valor tipo=\"11\">12.60</valor>"
      "<valor tipo=\"21\">12.60</valor><convenio>ICMS 93/2015</convenio>"
      "<contribuinteDestinatario><identificacao><CNPJ>04252011000110</CNPJ><IE>9012345678</IE></"
      "identificacao>"
      "<razaoSocial>Cliente &amp; Filhos</razaoSocial><municipio>06902</municipio></contribuinteDestinatario>"
      "<camposExtras><campoExtra><codigo>88</codigo><valor>" +
          kChave +
          "</valor></campoExtra></camposExtras></item></itensGNRE>"
          "<valorGNRE>12.60</valorGNRE><dataPagamento>2024-03-05</dataPagamento>"
          "<identificadorGuia>0000012301</identificadorGuia></TDadosGNRE>");
  EXPECT_TRUE(ok);
  EXPECT_TRUE(Alertas().empty());
}

// Checks the emitter's state registration goes inside <identificacao> after the CNPJ, and that a
// recipient kind of 0 gives <CPF>. The accented recipient name comes out without its accent.
TEST_F(GNREWTest, EmitenteComInscricaoNaUfEDestinatarioCPF) {
  guia.c01_UfFavorecida = "MG";
  guia.c02_receita = 100102;
  guia.c27_tipoIdentificacaoEmitente = 1;
  guia.c03_idContribuinteEmitente = "11222333000181";
  guia.c17_inscricaoEstadualEmitente = "0012345670099";
  guia.c34_tipoIdentificacaoDestinatario = 0;
  guia.c35_idContribuinteDestinatario = "52998224725";
  guia.c37_razaoSocialDestinatario = "José da Silva";
  const std::string xml = Gerar(TVersaoGNRE::ve200);
  EXPECT_NE(xml.find("<contribuinteEmitente><identificacao><CNPJ>11222333000181</CNPJ><IE>0012345670099</IE>"
                     "</identificacao></contribuinteEmitente>"),
            std::string::npos);
  EXPECT_NE(xml.find("<contribuinteDestinatario><identificacao><CPF>52998224725</CPF></identificacao>"
                     "<razaoSocial>Jose da Silva</razaoSocial></contribuinteDestinatario>"),
            std::string::npos);
  EXPECT_TRUE(Alertas().empty());

  // The second call overwrites the XML and alerts of the first, which were already checked above.
  const std::string xml1 = Gerar(TVersaoGNRE::ve100);
  EXPECT_NE(xml1.find("<c17_inscricaoEstadualEmitente>0012345670099</c17_inscricaoEstadualEmitente>"),
            std::string::npos);
  EXPECT_NE(
      xml1.find("<c35_idContribuinteDestinatario><CPF>52998224725</CPF></c35_idContribuinteDestinatario>"),
      std::string::npos);
  EXPECT_EQ(xml1.find("c34_tipoIdentificacaoDestinatario"), std::string::npos);  // kind 0 is not written
}

// Each case sets all four amounts, because the fixture guide carries values over between
// iterations. In the first case, 90 principal plus 10 FECP gives 100.00. A fine alone gives a zero
// total and no valorGNRE element at all.
TEST_F(GNREWTest, ValoresETotalComFECP) {
  struct {
    const char *fecp, *principal, *total, *multa;
    std::string valores, valorGNRE;
  } casos[] = {
      {"10", "90", "0", "0", "<valor tipo=\"11\">90.00</valor><valor tipo=\"12\">10.00</valor>", "100.00"},
      {"10", "0", "90", "0", "<valor tipo=\"12\">10.00</valor><valor tipo=\"21\">90.00</valor>", "100.00"},
      {"0", "0.01", "0", "5.5", "<valor tipo=\"11\">0.01</valor><valor tipo=\"31\">5.50</valor>", "0.01"},
      {"0", "0", "0", "5.5", "<valor tipo=\"31\">5.50</valor>", ""},
  };
  for (const auto& c : casos) {
    guia.ValorFECP = Moeda(c.fecp);
    guia.c06_valorPrincipal = Moeda(c.principal);
    guia.c10_valorTotal = Moeda(c.total);
    guia.MultaICMS = Moeda(c.multa);
    const std::string xml = Gerar(TVersaoGNRE::ve200);
    // The value elements are the last children of the item in this guide, so the slice from the
    // first <valor up to </item> holds exactly them.
    const size_t p = xml.find("<valor ");
    ASSERT_NE(p, std::string::npos) << c.valores;
    EXPECT_EQ(xml.substr(p, xml.find("</item>") - p), c.valores);
    // ValorTotalGNRE must agree with what the writer printed, including the zero Currency when
    // nothing is counted.
    EXPECT_EQ(ValorTotalGNRE(guia), c.valorGNRE.empty() ? Currency() : Moeda(c.valorGNRE.c_str()));
    if (c.valorGNRE.empty())
      EXPECT_EQ(xml.find("valorGNRE"), std::string::npos);
    else
      EXPECT_NE(xml.find("</itensGNRE><valorGNRE>" + c.valorGNRE + "</valorGNRE>"), std::string::npos);
  }
}

// Each kind of amount gets a distinct value so its tipo code can be matched to it in the output.
TEST_F(GNREWTest, TodosOsTiposDeValor) {
  guia.c06_valorPrincipal = Moeda("1");
  guia.ValorFECP = Moeda("2");
  guia.c10_valorTotal = Moeda("3");
  guia.TotalFECP = Moeda("4");
  guia.MultaICMS = Moeda("5");
  guia.MultaFECP = Moeda("6");
  guia.JurosICMS = Moeda("7");
  guia.JurosFECP = Moeda("8");
  guia.AtualMonetICMS = Moeda("9");
  // Three decimals check rounding: 10.005 is written as 10.01.
  guia.AtualMonetFECP = Moeda("10.005");
  const std::string xml = Gerar(TVersaoGNRE::ve200);
  EXPECT_NE(
      xml.find("<valor tipo=\"11\">1.00</valor><valor tipo=\"12\">2.00</valor><valor tipo=\"21\">3.00</valor>"
               "<valor tipo=\"22\">4.00</valor><valor tipo=\"31\">5.00</valor><valor tipo=\"32\">6.00</valor>"
               "<valor tipo=\"41\">7.00</valor><valor tipo=\"42\">8.00</valor><valor tipo=\"51\">9.00</valor>"
               "<valor tipo=\"52\">10.01</valor></item>"),
      std::string::npos);
  // With every kind set, valorGNRE is 3.00, the total value alone, so the other nine amounts do
  // not add to it here.
  EXPECT_NE(xml.find("<valorGNRE>3.00</valorGNRE>"), std::string::npos);
}

// Both kind 0 and kind 2 write a <CPF> element; only kind 1 writes <CNPJ>. A 14-digit value under
// CPF fails both the check-digit test and the length limit, giving two alerts.
TEST_F(GNREWTest, BlocoCNPJCPF) {
  struct {
    int tipo;
    const char* id;
    std::string elemento;
    std::vector<std::string> alertas;
  } casos[] = {
      {1, "11222333000182", "<CNPJ>11222333000182</CNPJ>", {"CNPJ|CNPJ(MF) Emitente|Conteúdo inválido"}},
      {1, "00000000000000", "<CNPJ>00000000000000</CNPJ>", {"CNPJ|CNPJ(MF) Emitente|Conteúdo inválido"}},
      {2,
       "11222333000181",
       "<CPF>11222333000181</CPF>",
       {"CPF|CPF Emitente|Conteúdo inválido",
        "CPF|CPF Emitente|Tamanho maior que o máximo permitido [11222333000181]"}},
      {0, "52998224725", "<CPF>52998224725</CPF>", {}},
      {0, "52998224726", "<CPF>52998224726</CPF>", {"CPF|CPF Emitente|Conteúdo inválido"}},
      // the markers are ignored by the check but written as the property holds them
      {1,
       "<CNPJ>11222333000181</CNPJ>",
       "<CNPJ>&lt;CNPJ&gt;11222333000181&lt;/CNPJ&gt;</CNPJ>",
       {"CNPJ|CNPJ(MF) Emitente|Tamanho maior que o máximo permitido [<CNPJ>11222333000181</CNPJ>]"}},
  };
  for (const auto& c : casos) {
    guia.c01_UfFavorecida = "MG";
    guia.c02_receita = 100102;
    guia.c27_tipoIdentificacaoEmitente = c.tipo;
    guia.c03_idContribuinteEmitente = c.id;
    // The 2.00 alerts are checked before the 1.00 run below replaces them.
    const std::string xml = Gerar(TVersaoGNRE::ve200);
    EXPECT_NE(xml.find("<identificacao>" + c.elemento + "</identificacao>"), std::string::npos) << xml;
    EXPECT_EQ(Alertas(), c.alertas) << c.id;
    Gerar(TVersaoGNRE::ve100);
    EXPECT_EQ(Alertas().size(), c.alertas.size() + 1) << c.id;  // plus the empty due date of layout 1.00
  }
}

// Alert order follows the checks: validity comes before length for the CNPJ. Each description
// names the recipient side.
TEST_F(GNREWTest, DescricoesDoDestinatarioNosAlertas) {
  guia.c01_UfFavorecida = "MG";
  guia.c02_receita = 100102;
  guia.c34_tipoIdentificacaoDestinatario = 1;
  guia.c35_idContribuinteDestinatario = "123";
  guia.c36_inscricaoEstadualDestinatario = "1";
  guia.c38_municipioDestinatario = "3106200";
  Gerar(TVersaoGNRE::ve200);
  EXPECT_EQ(
      Alertas(),
      (std::vector<std::string>{
          "CNPJ|CNPJ(MF) Destinatário|Conteúdo inválido",
          "CNPJ|CNPJ(MF) Destinatário|Tamanho menor que o mínimo permitido [123]",
          "IE|Inscrição Estadual Destinatário|Tamanho menor que o mínimo permitido [1]",
          "municipio|Código IBGE do município Destinatário|Tamanho maior que o máximo permitido [3106200]",
      }));
}

// The origin type is written with at least two digits, and a minus sign does not count toward
// them: -5 gives "-05", while 123 keeps three digits.
TEST_F(GNREWTest, TipoDoDocumentoDeOrigemComDoisDigitos) {
  struct Caso { int tipo; const char* texto; };
  const Caso casos[] = {{10, "10"}, {5, "05"}, {0, "00"}, {-5, "-05"}, {-12, "-12"}, {123, "123"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.tipo);
    // Reset each round so only the type changes between iterations.
    guia.c04_docOrigem = "1";
    guia.c28_tipoDocOrigem = c.tipo;
    EXPECT_NE(Gerar(TVersaoGNRE::ve200).find(std::string("<documentoOrigem tipo=\"") + c.texto + "\">1<"),
              std::string::npos);
  }
}

// With periodo -1 and empty month, year and parcela, the whole reference group is left out of both
// layouts.
TEST_F(GNREWTest, Referencia) {
  guia.c01_UfFavorecida = "MG";
  guia.referencia = {-1, "", 0, 0};
  EXPECT_EQ(Gerar(TVersaoGNRE::ve100).find("c05_referencia"), std::string::npos);
  EXPECT_EQ(Gerar(TVersaoGNRE::ve200).find("<referencia>"), std::string::npos);

  guia.referencia = {-1, "1", 0, 0};  // "1" is a number in 1.00 and text in 2.00
  EXPECT_NE(Gerar(TVersaoGNRE::ve100).find("<c05_referencia><mes>01</mes></c05_referencia>"),
            std::string::npos);
  EXPECT_NE(Gerar(TVersaoGNRE::ve200).find("<referencia><mes>1</mes></referencia>"), std::string::npos);
  // Only the 2.00 run's alerts are current here, and it flags the one-character month; the unset
  // receita and due date raise nothing in 2.00.
  EXPECT_EQ(Alertas(), std::vector<std::string>{"mes||Tamanho menor que o mínimo permitido [1]"});
}

// A too-short CEP gives exactly one alert, which makes repeated alerts easy to spot. Identical
// output, identical alerts and a single root tag show each generation starts from empty.
TEST_F(GNREWTest, RegerarComecaDoZero) {
  PreencherCompleta();
  guia.c21_cepEmitente = "123";
  const std::string primeiro = Gerar(TVersaoGNRE::ve200);
  const auto alertas = Alertas();
  EXPECT_EQ(alertas.size(), 1u);
  EXPECT_EQ(Gerar(TVersaoGNRE::ve200), primeiro);
  EXPECT_EQ(Alertas(), alertas);
  EXPECT_EQ(Contar(primeiro, "<TDadosGNRE"), 1u);
}

// A four-character control number is still written, followed by a length alert; layout 1.00 does
// not write the field at all.
TEST_F(GNREWTest, NumeroControleSempreAcimaDoLimite) {
  guia.c01_UfFavorecida = "MG";
  guia.numeroControle = "1234";
  const std::string xml = Gerar(TVersaoGNRE::ve200);
  EXPECT_NE(xml.find("<numeroControle>1234</numeroControle></item>"), std::string::npos);
  EXPECT_EQ(Alertas(),
            std::vector<std::string>{"numeroControle||Tamanho maior que o máximo permitido [1234]"});
  EXPECT_EQ(Gerar(TVersaoGNRE::ve100).find("numeroControle"), std::string::npos);
}

// References returned by New stay valid after 20 more Adds, so growth does not move existing
// items. Copies are independent, Delete shifts later items down, and Clear leaves a copy
// untouched.
TEST(TCampoExtraCollection, ItensPorPosicaoECopia) {
  TCampoExtraCollection c;
  TCampoExtra& a = c.New();
  a.codigo = 1;
  for (int i = 0; i < 20; ++i) c.Add().codigo = 100 + i;
  EXPECT_EQ(a.codigo, 1);  // earlier references stay valid
  EXPECT_EQ(c.Count(), 21u);
  TCampoExtraCollection copia = c;
  copia[0].valor = "x";
  EXPECT_EQ(c[0].valor, "");
  c.Delete(0);
  EXPECT_EQ(c.Items(0).codigo, 100);
  c.Clear();
  EXPECT_EQ(c.Count(), 0u);
  EXPECT_EQ(copia.Count(), 21u);
}

}  // namespace
