/*
 * Checks that TConsResLoteGNRE writes the batch-result query for a receipt and that the message
 * passes the published schema. Homologation writes ambiente 2 and, with IncluirPDFGuias set, an
 * incluirPDFGuias S element, while production writes ambiente 1 and leaves that element out. A
 * nine-digit receipt still yields the full XML, but GerarXML then returns false and lists one size
 * alert.
 */
#include <gtest/gtest.h>

#include "LeitorAmostras.h"
#include "document/ConsResLoteGNRE.h"
#include "document/GnreNamespace.h"

using namespace zelt;

TEST(ResultLoteConsulta, WritesTheQueryForAReceipt) {
  const std::string abre = std::string("<TConsLote_GNRE xmlns=\"") + GnreNamespace + "\">";
  struct Caso { TTipoAmbiente ambiente; const char* recibo; bool pdf; std::string xml; std::vector<std::string> alertas; };
  const Caso casos[] = {
      {TTipoAmbiente::taHomologacao, "1234567890", true,
       abre + "<ambiente>2</ambiente><numeroRecibo>1234567890</numeroRecibo><incluirPDFGuias>S</incluirPDFGuias>"
              "</TConsLote_GNRE>",
       {}},
      {TTipoAmbiente::taProducao, "1234567890", false,
       abre + "<ambiente>1</ambiente><numeroRecibo>1234567890</numeroRecibo></TConsLote_GNRE>", {}},
      {TTipoAmbiente::taProducao, "123456789", false,
       abre + "<ambiente>1</ambiente><numeroRecibo>123456789</numeroRecibo></TConsLote_GNRE>",
       {std::string("TAG:") + abre +
        " ID:/numeroRecibo(Numero do recibo) - Tamanho menor que o mínimo permitido [123456789]."}},
  };
  for (const auto& c : casos) {
    TConsResLoteGNRE q;
    q.ambiente = c.ambiente;
    q.numeroRecibo = c.recibo;
    q.IncluirPDFGuias = c.pdf;
    // GerarXML returns true exactly when no alert was raised, so the short-receipt case expects
    // false.
    EXPECT_EQ(q.GerarXML(), c.alertas.empty());
    EXPECT_EQ(q.Gerador.ArquivoFormatoXML, c.xml);
    EXPECT_EQ(q.Gerador.ListaDeAlertas, c.alertas);
    // A second message starts from scratch.
    EXPECT_EQ(q.GerarXML(), c.alertas.empty());
    EXPECT_EQ(q.Gerador.ArquivoFormatoXML, c.xml);
  }
}

TEST(ResultLoteConsulta, MessageMeetsTheOfficialSchema) {
  EXIGIR_SCHEMAS();
  for (bool pdf : {false, true}) {
    TConsResLoteGNRE q;
    q.ambiente = TTipoAmbiente::taHomologacao;
    q.numeroRecibo = "1308012869";
    q.IncluirPDFGuias = pdf;
    ASSERT_TRUE(q.GerarXML());
    // With and without the PDF element, the validator must report no errors.
    EXPECT_EQ(amostras::ValidarNoSchema(q.Gerador.ArquivoFormatoXML, "lote_gnre_consulta_v1.00.xsd"),
              std::vector<std::string>{});
  }
}
