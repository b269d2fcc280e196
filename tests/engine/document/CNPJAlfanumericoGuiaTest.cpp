// Guides whose taxpayer and recipient have alphanumeric CNPJs: written in both
// layouts with every letter kept, read back unchanged, and accepted by the
// official schemas (TCnpj [A-Z0-9]{14}; TDocOrigem carries keys with them).
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "common/Currency.h"
#include "common/DateTime.h"
#include "document/GNRE.h"
#include "document/GNRER.h"
#include "document/GNREW.h"
#include "document/LoteGNRE.h"

using namespace zelt;

namespace {

// Both CNPJs carry letters only outside their last two positions, which are digits. kChave embeds
// kEmitente right after the state and month prefix.
const std::string kEmitente = "12ABC34501DE35";
const std::string kDestinatario = "AB1CD2EF000170";
// A key of a note issued by kEmitente (SP, July 2026, model 55).
const std::string kChave = "35260712ABC34501DE35550010000012341123456780";

// Builds a complete guide for the given layout. Layout 2.00 uses origin document type 24 holding
// the 44-character key, and layout 1.00 uses type 10 with a short number. One extra field also
// carries the key, so letters are exercised in extra fields too.
TGNRE Guia(TVersaoGNRE versao) {
  TGNRE g;
  g.c01_UfFavorecida = "MG";
  g.tipoGNRE = TTipoGNRE::tgSimples;
  g.c02_receita = 100102;
  g.c27_tipoIdentificacaoEmitente = 1;
  g.c03_idContribuinteEmitente = kEmitente;
  g.c16_razaoSocialEmitente = "Empresa Nova Ltda";
  g.c18_enderecoEmitente = "Rua A, 10";
  g.c19_municipioEmitente = "50308";
  g.c20_ufEnderecoEmitente = "SP";
  g.c21_cepEmitente = "01310200";
  g.c22_telefoneEmitente = "1132456789";
  g.c28_tipoDocOrigem = versao == TVersaoGNRE::ve200 ? 24 : 10;
  g.c04_docOrigem = versao == TVersaoGNRE::ve200 ? kChave : "1234";
  g.c06_valorPrincipal = *Currency::Parse("148.14");
  g.c10_valorTotal = g.c06_valorPrincipal;
  g.c14_dataVencimento = TDateTime::EncodeDate(2026, 7, 20);
  g.c33_dataPagamento = g.c14_dataVencimento;
  g.c34_tipoIdentificacaoDestinatario = 1;
  g.c35_idContribuinteDestinatario = kDestinatario;
  g.c36_inscricaoEstadualDestinatario = "0623079040081";
  g.c37_razaoSocialDestinatario = "Cliente Novo SA";
  g.c38_municipioDestinatario = "06200";
  g.referencia.periodo = 0;
  g.referencia.mes = "07";
  g.referencia.ano = 2026;
  g.referencia.parcela = 1;
  TCampoExtra& c = g.camposExtras.New();
  c.codigo = 88;
  c.tipo = "T";
  c.valor = kChave;
  g.c42_identificadorGuia = "0000123401";
  return g;
}

// The schemas are looked up in the gnre/xsd folder under QUARVO_REFERENCE_DIR.
std::filesystem::path PastaXsd() { return std::filesystem::path(QUARVO_REFERENCE_DIR) / "gnre" / "xsd"; }

// This is the libxml2 structured error callback. ctx is the vector registered by ValidarNoSchema,
// and a missing message is recorded as "?".
void Coletar(void* ctx, xmlErrorPtr erro) {
  static_cast<std::vector<std::string>*>(ctx)->push_back(erro->message ? erro->message : "?");
}

// Returns an empty vector only when the schema parses, the document parses and validation passes;
// otherwise it returns at least one message. Each libxml2 object is released by its unique_ptr on
// every return path.
std::vector<std::string> ValidarNoSchema(const std::string& xml, const std::string& xsd) {
  std::vector<std::string> erros;
  const std::string caminho = (PastaXsd() / xsd).string();
  std::unique_ptr<xmlSchemaParserCtxt, decltype(&xmlSchemaFreeParserCtxt)> pctx(
      xmlSchemaNewParserCtxt(caminho.c_str()), xmlSchemaFreeParserCtxt);
  std::unique_ptr<xmlSchema, decltype(&xmlSchemaFree)> schema(xmlSchemaParse(pctx.get()), xmlSchemaFree);
  if (!schema) return {"schema ilegivel: " + caminho};
  std::unique_ptr<xmlSchemaValidCtxt, decltype(&xmlSchemaFreeValidCtxt)> vctx(
      xmlSchemaNewValidCtxt(schema.get()), xmlSchemaFreeValidCtxt);
  xmlSchemaSetValidStructuredErrors(vctx.get(), Coletar, &erros);
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
      xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "lote.xml", "UTF-8", XML_PARSE_NONET), xmlFreeDoc);
  if (!doc) return {"xml mal formado"};
  // A nonzero result with no callback messages still yields "invalido", so a failure can never
  // come back as an empty list.
  if (xmlSchemaValidateDoc(vctx.get(), doc.get()) != 0 && erros.empty()) erros.push_back("invalido");
  return erros;
}

struct Escrita {
  std::string xml;
  std::vector<std::string> alertas;
};
Escrita Escrever(TGNRE g, TVersaoGNRE versao) {
  TGNREW w(g);
  w.Versao = versao;
  w.GerarXml();
  return {w.Gerador.ArquivoFormatoXML, w.Gerador.ListaDeAlertas};
}

TEST(CNPJAlfanumericoGuia, EscritaNosDoisLayoutsGuardaAsLetras) {
  // Layout 2.00 nests the CNPJ under identificacao, while layout 1.00 wraps it directly in the c03
  // and c35 elements.
  const Escrita e200 = Escrever(Guia(TVersaoGNRE::ve200), TVersaoGNRE::ve200);
  EXPECT_NE(e200.xml.find("<contribuinteEmitente><identificacao><CNPJ>12ABC34501DE35</CNPJ></identificacao>"),
            std::string::npos);
  EXPECT_NE(e200.xml.find("<contribuinteDestinatario><identificacao><CNPJ>AB1CD2EF000170</CNPJ><IE>"),
            std::string::npos);
  EXPECT_NE(e200.xml.find("<documentoOrigem tipo=\"24\">" + kChave + "</documentoOrigem>"), std::string::npos);
  // The CNPJ check passes; the only alert is the writer's own bound on the document of origin.
  ASSERT_EQ(e200.alertas.size(), 1u);
  EXPECT_NE(e200.alertas[0].find("/documentoOrigem() - Tamanho maior que o máximo permitido"), std::string::npos);

  const Escrita e100 = Escrever(Guia(TVersaoGNRE::ve100), TVersaoGNRE::ve100);
  EXPECT_NE(e100.xml.find("<c03_idContribuinteEmitente><CNPJ>12ABC34501DE35</CNPJ></c03_idContribuinteEmitente>"),
            std::string::npos);
  EXPECT_NE(e100.xml.find("<c35_idContribuinteDestinatario><CNPJ>AB1CD2EF000170</CNPJ>"), std::string::npos);
  // The layout 1.00 guide with its short origin number raises no alert at all, so the check digits
  // of both alphanumeric CNPJs are accepted.
  EXPECT_EQ(e100.alertas, std::vector<std::string>{});
}

// The emitter's last check digit is changed from 5 to 6. Each bad CNPJ raises one alert, emitter
// first and recipient second, and the XML is still generated with the wrong value.
TEST(CNPJAlfanumericoGuia, DigitoErradoDaAlerta) {
  TGNRE g = Guia(TVersaoGNRE::ve100);
  g.c03_idContribuinteEmitente = "12ABC34501DE36";
  g.c35_idContribuinteDestinatario = "AB1CD2EF0001A0";  // a letter among the check digits
  const Escrita e = Escrever(g, TVersaoGNRE::ve100);
  ASSERT_EQ(e.alertas.size(), 2u);
  EXPECT_NE(e.alertas[0].find("/CNPJ(CNPJ(MF) Emitente) - Conteúdo inválido"), std::string::npos) << e.alertas[0];
  EXPECT_NE(e.alertas[1].find("/CNPJ(CNPJ(MF) Destinatário) - Conteúdo inválido"), std::string::npos) << e.alertas[1];
  EXPECT_NE(e.xml.find("<CNPJ>12ABC34501DE36</CNPJ>"), std::string::npos);  // still written
}

TEST(CNPJAlfanumericoGuia, LeituraDeVolta) {
  // Each layout is read back. c04_docOrigem is compared with a fresh Guia of the same layout
  // because the two layouts use different origin documents.
  for (TVersaoGNRE versao : {TVersaoGNRE::ve100, TVersaoGNRE::ve200}) {
    TGNRE lida;
    TGNRER r(lida);
    r.Leitor.Arquivo = Escrever(Guia(versao), versao).xml;
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(lida.c03_idContribuinteEmitente, kEmitente);
    EXPECT_EQ(lida.c27_tipoIdentificacaoEmitente, 1);
    EXPECT_EQ(lida.c35_idContribuinteDestinatario, kDestinatario);
    EXPECT_EQ(lida.c34_tipoIdentificacaoDestinatario, 1);
    EXPECT_EQ(lida.c04_docOrigem, Guia(versao).c04_docOrigem);
    ASSERT_EQ(lida.camposExtras.Count(), 1u);
    EXPECT_EQ(lida.camposExtras[0].valor, kChave);
  }
}

TEST(CNPJAlfanumericoGuia, LotesValidamNosSchemasOficiais) {
  // The test is skipped, not failed, when the schema folder is missing.
  if (!std::filesystem::exists(PastaXsd() / "lote_gnre_v2.00.xsd"))
    GTEST_SKIP() << "schemas GNRE ausentes em " << PastaXsd();
  for (TVersaoGNRE versao : {TVersaoGNRE::ve200, TVersaoGNRE::ve100}) {
    // GerarLoteGNRE wraps the guide XML into a batch. Each schema message becomes its own failure,
    // so all of them are reported.
    const std::string lote = GerarLoteGNRE({Escrever(Guia(versao), versao).xml}, versao);
    const auto erros =
        ValidarNoSchema(lote, versao == TVersaoGNRE::ve200 ? "lote_gnre_v2.00.xsd" : "lote_gnre_v1.00.xsd");
    for (const auto& e : erros) ADD_FAILURE() << e;
  }
  // A lower-case CNPJ is not the schema's: the check upper-cases, the schema does not.
  TGNRE g = Guia(TVersaoGNRE::ve200);
  g.c03_idContribuinteEmitente = "12abc34501de35";
  EXPECT_FALSE(
      ValidarNoSchema(GerarLoteGNRE({Escrever(g, TVersaoGNRE::ve200).xml}, TVersaoGNRE::ve200), "lote_gnre_v2.00.xsd")
          .empty());
}

}  // namespace
