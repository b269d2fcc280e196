/*
 * Tests three pieces: TConsConfigUF, which builds a state's configuration query; TTConfigUf, which
 * reads the reply; and TextoDoCampo, which extracts one element's text. Query tests compare the
 * exact generated string and validate it against the official schema through the amostras helpers.
 * Reply tests load literal or sample XML into Leitor.Arquivo, call LerXml, then check the flat
 * flags and the tree of revenues. EXIGIR_SCHEMAS and CARREGAR_AMOSTRA come from LeitorAmostras.h.
 */
#include <gtest/gtest.h>

#include "LeitorAmostras.h"
#include "document/ConfigUF.h"
#include "document/GnreNamespace.h"

using namespace zelt;

TEST(ConfigUf, QueryMessageWithTheCourierRule) {
  // Every expected message starts with this prefix: the namespaced root, environment 2 for
  // taHomologacao, and the UF.
  const std::string abre = std::string("<TConsultaConfigUf xmlns=\"") + GnreNamespace + "\"><ambiente>2</ambiente><uf>RJ</uf>";
  struct Caso { int receita; const char* courier; std::string corpo; };
  // For revenue 100056 the courier attribute is written, with "s" upper-cased to "S" and an empty
  // value written as "N". Revenue 100099 gets a plain element, and revenue 0 omits the element
  // entirely. The doubled space and the space before '>' are part of the exact output.
  const Caso casos[] = {
      {100056, "S", "<receita  courier=\"S\" >100056</receita>"},
      {100056, "s", "<receita  courier=\"S\" >100056</receita>"},
      {100056, "", "<receita  courier=\"N\" >100056</receita>"},
      {100099, "S", "<receita>100099</receita>"},
      {0, "S", ""},
  };
  for (const auto& c : casos) {
    TConsConfigUF q;
    q.UF = "RJ";
    q.Ambiente = TTipoAmbiente::taHomologacao;
    q.Receita = c.receita;
    q.EmpresaCourier = c.courier;
    // GerarXML returns true only when the generator raised no alert.
    EXPECT_TRUE(q.GerarXML());
    EXPECT_EQ(q.Gerador.ArquivoFormatoXML, abre + c.corpo + "</TConsultaConfigUf>");
  }
  TConsConfigUF q;
  // A one-letter UF triggers a length alert, so GerarXML returns false.
  q.UF = "R";
  EXPECT_FALSE(q.GerarXML());  // length alert, message still written
  EXPECT_NE(q.Gerador.ArquivoFormatoXML.find("<uf>R</uf>"), std::string::npos);
}

TEST(ConfigUf, QueryMeetsTheOfficialSchema) {
  EXIGIR_SCHEMAS();
  // All three shapes of the receita element (absent, plain and with courier) must meet the schema.
  for (int receita : {0, 100099, 100056}) {
    TConsConfigUF q;
    q.UF = "PR";
    q.Receita = receita;
    q.EmpresaCourier = "S";
    ASSERT_TRUE(q.GerarXML());
    EXPECT_EQ(amostras::ValidarNoSchema(q.Gerador.ArquivoFormatoXML, "consulta_config_uf_v1.00.xsd"),
              std::vector<std::string>{})
        << q.Gerador.ArquivoFormatoXML;
  }
}

// Matching uses the local name, so any prefix or none works and case is ignored, but the name must
// match exactly. A self-closing or unclosed element yields "". The text is entity-decoded and
// trimmed.
TEST(ConfigUf, TextOfAFieldUnderAnyPrefix) {
  struct Caso { const char* xml; const char* nome; const char* esperado; };
  const Caso casos[] = {
      {"<ns1:exigeReceita campo=\"receita\">S</ns1:exigeReceita>", "ns1:exigeReceita", "S"},
      {"<NS1:EXIGERECEITA>n</NS1:EXIGERECEITA>", "ns1:exigeReceita", "n"},
      {"<exigeReceita>S</exigeReceita>", "ns1:exigeReceita", "S"},
      {"<ns2:exigeReceita>S</ns2:exigeReceita>", "ns1:exigeReceita", "S"},
      {"<ns1:exigeReceitas>S</ns1:exigeReceitas>", "ns1:exigeReceita", ""},
      {"<ns1:naoExigeReceita>S</ns1:naoExigeReceita>", "ns1:exigeReceita", ""},
      {"<ns1:exigeReceita/>", "ns1:exigeReceita", ""},
      {"<ns1:exigeReceita>S", "ns1:exigeReceita", ""},
      {"<ns1:titulo> A &amp; B </ns1:titulo>", "ns1:titulo", "A & B"},
  };
  for (const auto& c : casos) EXPECT_EQ(TextoDoCampo(c.xml, c.nome), c.esperado) << c.xml;
}

namespace {

// The reply has two revenues. The first fills every group, including an empty produtos and two
// additional fields, one with casasDecimais. The second is a courier revenue with only flags and
// one period. exigeReceita is lower-case "s".
const char* const kResposta = R"(<ns1:TConfigUf xmlns:ns1="http://www.gnre.pe.gov.br">
<ns1:ambiente>2</ns1:ambiente><ns1:uf>RJ</ns1:uf>
<ns1:situacaoConsulta><ns1:codigo>450</ns1:codigo><ns1:descricao>Consulta realizada com sucesso</ns1:descricao></ns1:situacaoConsulta>
<ns1:exigeUfFavorecida campo="ufFavorecida">S</ns1:exigeUfFavorecida>
<ns1:exigeReceita campo="receita">s</ns1:exigeReceita>
<ns1:receitas>
 <ns1:receita codigo="100102" descricao="ICMS Consumidor Final &#xC9;">
  <ns1:exigeContribuinteEmitente>S</ns1:exigeContribuinteEmitente>
  <ns1:exigeDetalhamentoReceita campo="detalhamentoReceita">S</ns1:exigeDetalhamentoReceita>
  <ns1:detalhamentosReceita>
   <ns1:detalhamentoReceita><ns1:codigo>000055</ns1:codigo><ns1:descricao>Detalhe A</ns1:descricao></ns1:detalhamentoReceita>
   <ns1:detalhamentoReceita><ns1:codigo>000056</ns1:codigo><ns1:descricao>Detalhe B</ns1:descricao></ns1:detalhamentoReceita>
  </ns1:detalhamentosReceita>
  <ns1:exigeProduto campo="produto">S</ns1:exigeProduto>
  <ns1:produtos></ns1:produtos>
  <ns1:exigePeriodoReferencia campo="referencia">S</ns1:exigePeriodoReferencia>
  <ns1:exigePeriodoApuracao campo="periodo">S</ns1:exigePeriodoApuracao>
  <ns1:periodosApuracao><ns1:periodoApuracao><ns1:codigo>0</ns1:codigo><ns1:descricao>Mensal</ns1:descricao></ns1:periodoApuracao></ns1:periodosApuracao>
  <ns1:exigeParcela campo="parcela">N</ns1:exigeParcela>
  <ns1:valorExigido campo="valor">11</ns1:valorExigido>
  <ns1:exigeDocumentoOrigem campo="documentoOrigem">S</ns1:exigeDocumentoOrigem>
  <ns1:tiposDocumentosOrigem><ns1:tipoDocumentoOrigem><ns1:codigo>10</ns1:codigo><ns1:descricao>Nota Fiscal</ns1:descricao></ns1:tipoDocumentoOrigem></ns1:tiposDocumentosOrigem>
  <ns1:exigeContribuinteDestinatario campo="contribuinteDestinatario">N</ns1:exigeContribuinteDestinatario>
  <ns1:exigeDataVencimento campo="dataVencimento">S</ns1:exigeDataVencimento>
  <ns1:exigeDataPagamento campo="dataPagamento">N</ns1:exigeDataPagamento>
  <ns1:exigeConvenio campo="convenio">N</ns1:exigeConvenio>
  <ns1:exigeCamposAdicionais campo="camposExtras">S</ns1:exigeCamposAdicionais>
  <ns1:camposAdicionais>
   <ns1:campoAdicional><ns1:obrigatorio>S</ns1:obrigatorio><ns1:codigo campo="codigo">17</ns1:codigo><ns1:tipo campo="tipo">T</ns1:tipo>
    <ns1:tamanho>44</ns1:tamanho><ns1:titulo>Chave de Acesso</ns1:titulo></ns1:campoAdicional>
   <ns1:campoAdicional><ns1:obrigatorio>N</ns1:obrigatorio><ns1:codigo campo="codigo">18</ns1:codigo><ns1:tipo campo="tipo">N</ns1:tipo>
    <ns1:tamanho>15</ns1:tamanho><ns1:casasDecimais>2</ns1:casasDecimais><ns1:titulo>Valor</ns1:titulo></ns1:campoAdicional>
  </ns1:camposAdicionais>
 </ns1:receita>
 <ns1:receita codigo="100056" descricao="Courier" courier="S">
  <ns1:exigeDetalhamentoReceita>N</ns1:exigeDetalhamentoReceita>
  <ns1:exigeProduto>S</ns1:exigeProduto>
  <ns1:exigePeriodoReferencia>N</ns1:exigePeriodoReferencia>
  <ns1:exigePeriodoApuracao>S</ns1:exigePeriodoApuracao>
  <ns1:periodosApuracao><ns1:periodoApuracao><ns1:codigo>1</ns1:codigo></ns1:periodoApuracao></ns1:periodosApuracao>
  <ns1:exigeDocumentoOrigem>S</ns1:exigeDocumentoOrigem>
  <ns1:exigeCamposAdicionais>N</ns1:exigeCamposAdicionais>
 </ns1:receita>
</ns1:receitas>
</ns1:TConfigUf>)";

}  // namespace

TEST(ConfigUf, ReplyWithItsRevenueTree) {
  TTConfigUf c;
  c.Leitor.Arquivo = kResposta;
  ASSERT_TRUE(c.LerXml());
  // Ambiente 2 in the reply maps to taHomologacao.
  EXPECT_EQ(c.Ambiente, TTipoAmbiente::taHomologacao);
  EXPECT_EQ(c.Uf, "RJ");
  EXPECT_EQ(c.codigo, 450);
  EXPECT_EQ(c.descricao, "Consulta realizada com sucesso");
  EXPECT_EQ(c.exigeUfFavorecida, "S");
  // Flags keep their case as received; "s" is not normalized.
  EXPECT_EQ(c.exigeReceita, "s");
  // The eleven texts describe the first revenue.
  EXPECT_EQ(c.exigeDetalhamentoReceita, "S");
  EXPECT_EQ(c.exigeContribuinteEmitente, "S");
  EXPECT_EQ(c.exigeProduto, "S");
  EXPECT_EQ(c.exigePeriodoReferencia, "S");
  EXPECT_EQ(c.exigePeriodoApuracao, "S");
  EXPECT_EQ(c.exigeParcela, "N");
  EXPECT_EQ(c.exigeDocumentoOrigem, "S");
  EXPECT_EQ(c.exigeContribuinteDestinatario, "N");
  EXPECT_EQ(c.exigeDataVencimento, "S");
  EXPECT_EQ(c.exigeDataPagamento, "N");
  EXPECT_EQ(c.exigeConvenio, "N");

  const auto& lista = c.InfReceita.retReceita;
  ASSERT_EQ(lista.Count(), 2u);
  const auto& r1 = lista[0];
  EXPECT_EQ(r1.RetInfReceita.codigo, 100102);
  // The character reference &#xC9; inside the attribute is decoded to É.
  EXPECT_EQ(r1.RetInfReceita.descricao, "ICMS Consumidor Final É");
  EXPECT_EQ(r1.RetInfReceita.courier, "");
  EXPECT_EQ(r1.RetInfReceita.valorExigido, "11");
  EXPECT_EQ(r1.RetInfReceita.exigeCamposAdicionais, "S");
  ASSERT_EQ(r1.retDetalhamentoReceita.Count(), 2u);
  // The code "000056" is read as the integer 56.
  EXPECT_EQ(r1.retDetalhamentoReceita[1].codigo, 56);
  EXPECT_EQ(r1.retDetalhamentoReceita[1].descricao, "Detalhe B");
  ASSERT_EQ(r1.retProduto.Count(), 1u);  // a group without records gives one empty record
  EXPECT_EQ(r1.retProduto[0].codigo, 0);
  EXPECT_EQ(r1.retProduto[0].descricao, "");
  ASSERT_EQ(r1.retPeriodoApuracao.Count(), 1u);
  EXPECT_EQ(r1.retPeriodoApuracao[0].descricao, "Mensal");
  ASSERT_EQ(r1.retTipoDocumentoOrigem.Count(), 1u);
  EXPECT_EQ(r1.retTipoDocumentoOrigem[0].codigo, 10);
  ASSERT_EQ(r1.retCampoAdicional.Count(), 2u);
  const auto& a1 = r1.retCampoAdicional[0];
  EXPECT_EQ(a1.obrigatorio, "S");
  EXPECT_EQ(a1.codigo, 17);
  EXPECT_EQ(a1.tipo, "T");
  EXPECT_EQ(a1.tamanho, 44);
  // A missing casasDecimais reads as 0.
  EXPECT_EQ(a1.casasDecimais, 0);
  EXPECT_EQ(a1.titulo, "Chave de Acesso");
  EXPECT_EQ(r1.retCampoAdicional[1].casasDecimais, 2);

  const auto& r2 = lista[1];
  EXPECT_EQ(r2.RetInfReceita.codigo, 100056);
  // The courier attribute is read when present; the first revenue, without it, gave "".
  EXPECT_EQ(r2.RetInfReceita.courier, "S");
  EXPECT_EQ(r2.retDetalhamentoReceita.Count(), 0u);
  EXPECT_EQ(r2.retProduto.Count(), 0u);           // products demanded but no group at all
  EXPECT_EQ(r2.retPeriodoApuracao.Count(), 0u);   // needs both period flags
  EXPECT_EQ(r2.retTipoDocumentoOrigem.Count(), 0u);
  EXPECT_EQ(r2.retCampoAdicional.Count(), 0u);
}

// The cases show several rules. Revenues are read only when exigeReceita is "S". An empty receitas
// group yields one empty record, and no group yields none. A non-numeric codigo still yields a
// record and success. Without the ns1 prefix LerXml fails. exigeDetalhamentoReceita stays "" in
// every case.
TEST(ConfigUf, RepliesWithoutRevenues) {
  struct Caso { std::string xml; bool ok; size_t receitas; const char* detalhamento; };
  const Caso casos[] = {
      {"<ns1:TConfigUf><ns1:exigeReceita>N</ns1:exigeReceita><ns1:receitas><ns1:receita codigo=\"1\">"
       "<ns1:exigeDetalhamentoReceita>S</ns1:exigeDetalhamentoReceita></ns1:receita></ns1:receitas></ns1:TConfigUf>",
       true, 0, ""},
      {"<ns1:TConfigUf><ns1:exigeReceita>S</ns1:exigeReceita><ns1:receitas></ns1:receitas></ns1:TConfigUf>", true, 1,
       ""},
      {"<ns1:TConfigUf><ns1:exigeReceita>S</ns1:exigeReceita></ns1:TConfigUf>", true, 0, ""},
      {"<ns1:TConfigUf><ns1:exigeReceita>S</ns1:exigeReceita><ns1:receitas><ns1:receita codigo=\"x\">"
       "</ns1:receita></ns1:receitas></ns1:TConfigUf>",
       true, 1, ""},
      {"<TConfigUf><exigeReceita>S</exigeReceita></TConfigUf>", false, 0, ""},
  };
  for (const auto& c : casos) {
    TTConfigUf r;
    r.Leitor.Arquivo = c.xml;
    EXPECT_EQ(r.LerXml(), c.ok) << c.xml;
    EXPECT_EQ(r.InfReceita.retReceita.Count(), c.receitas) << c.xml;
    EXPECT_EQ(r.exigeDetalhamentoReceita, c.detalhamento);
  }
}

// The sample reply carries only the error situation 198, so it has no exigeReceita flag and no
// revenues.
TEST(ConfigUf, SampleReplyWithoutCertificate) {
  CARREGAR_AMOSTRA(xml, "configuf_198_sem_https.xml");
  TTConfigUf c;
  c.Leitor.Arquivo = xml;
  ASSERT_TRUE(c.LerXml());
  EXPECT_EQ(c.Ambiente, TTipoAmbiente::taHomologacao);
  EXPECT_EQ(c.Uf, "AC");
  EXPECT_EQ(c.codigo, 198);
  EXPECT_EQ(c.descricao,
            "Este serviço deve usar uma conexão HTTPS Segura! Tente novamente utilizando seu Certificado Digital.");
  EXPECT_EQ(c.exigeReceita, "");
  EXPECT_EQ(c.InfReceita.retReceita.Count(), 0u);
}
