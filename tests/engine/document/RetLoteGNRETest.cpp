/*
 * Checks how TTretLote_GNRE reads the reply to a batch submission: ambiente, the reception code
 * and description, the receipt number, its date-time and the estimated processing time. Recibo
 * builds that reply with any element prefix but always declares ns1, so unprefixed elements belong
 * to no namespace. Reading succeeds only with the ns1 prefix, and a failed reading leaves numero
 * empty.
 */
#include <gtest/gtest.h>

#include "LeitorAmostras.h"
#include "document/RetLoteGNRE.h"

using namespace zelt;

namespace {

// dataHora is inserted unchanged, so a malformed value can be fed to the reader.
std::string Recibo(const std::string& ambiente, const std::string& prefixo = "ns1:",
                   const std::string& dataHora = "2013-11-12 16:49:53") {
  const std::string& p = prefixo;
  return "<" + p + "TRetLote_GNRE xmlns:ns1=\"http://www.gnre.pe.gov.br\"><" + p + "ambiente>" + ambiente + "</" + p +
         "ambiente><" + p + "situacaoRecepcao><" + p + "codigo>100</" + p + "codigo><" + p +
         "descricao>Lote recebido com Sucesso</" + p + "descricao></" + p + "situacaoRecepcao><" + p + "recibo><" + p +
         "numero>1308012869</" + p + "numero><" + p + "dataHoraRecibo>" + dataHora + "</" + p + "dataHoraRecibo><" +
         p + "tempoEstimadoProc>2000</" + p + "tempoEstimadoProc></" + p + "recibo></" + p + "TRetLote_GNRE>";
}

}  // namespace

TEST(RetLoteGNRE, ReadsTheReceiptOnlyWithThePrefixTheServiceWrites) {
  struct Caso { std::string xml; bool ok; TTipoAmbiente ambiente; };
  // Ambiente 2 gives homologation, while 1 and the unknown 9 both give production; a failed
  // reading also reports production.
  const Caso casos[] = {
      {Recibo("1"), true, TTipoAmbiente::taProducao},
      {Recibo("2"), true, TTipoAmbiente::taHomologacao},
      {Recibo("9"), true, TTipoAmbiente::taProducao},
      {Recibo("2", ""), false, TTipoAmbiente::taProducao},
      {"", false, TTipoAmbiente::taProducao},
  };
  for (const auto& c : casos) {
    TTretLote_GNRE r;
    r.Leitor.Arquivo = c.xml;
    ASSERT_EQ(r.LerXml(), c.ok) << c.xml;
    EXPECT_EQ(r.Ambiente, c.ambiente) << c.xml;
    if (!c.ok) {
      EXPECT_EQ(r.numero, "");
      continue;
    }
    EXPECT_EQ(r.codigo, 100);
    EXPECT_EQ(r.descricao, "Lote recebido com Sucesso");
    EXPECT_EQ(r.numero, "1308012869");
    // The date-time text has a space between date and time and must match to the second.
    EXPECT_EQ(r.dataHoraRecibo, TDateTime::EncodeDateTime(2013, 11, 12, 16, 49, 53));
    EXPECT_EQ(r.tempoEstimadoProc, 2000);
  }
}

TEST(RetLoteGNRE, AnUnreadableDateEndsTheReadingWithFalseKeepingWhatWasRead) {
  // The bad month makes LerXml return false. Ambiente, codigo and numero, read before the date,
  // keep their values, while tempoEstimadoProc, which comes after it, stays 0.
  TTretLote_GNRE r;
  r.Leitor.Arquivo = Recibo("2", "ns1:", "2013-1x-12 16:49:53");
  EXPECT_FALSE(r.LerXml());
  EXPECT_EQ(r.Ambiente, TTipoAmbiente::taHomologacao);
  EXPECT_EQ(r.codigo, 100);
  EXPECT_EQ(r.numero, "1308012869");
  EXPECT_EQ(r.tempoEstimadoProc, 0);
}

TEST(RetLoteGNRE, SampleReceipts) {
  struct Caso { const char* arquivo; const char* descricao; const char* numero; TDateTime data; int tempo; };
  // The second sample reports code 100 with a different description and a tempoEstimadoProc of 0.
  const Caso casos[] = {
      {"recibo_100_2013.soap.xml", "Lote recebido com Sucesso", "1308012869",
       TDateTime::EncodeDateTime(2013, 11, 12, 16, 49, 53), 2000},
      {"recibo_100_lote_ja_processado_2019.soap.xml",
       "Este lote já foi enviado e já foi processado com invalidações!", "1911525291",
       TDateTime::EncodeDateTime(2019, 10, 25, 17, 12, 0), 0},
  };
  for (const auto& c : casos) {
    CARREGAR_AMOSTRA(xml, c.arquivo);
    TTretLote_GNRE r;
    r.Leitor.Arquivo = xml;
    ASSERT_TRUE(r.LerXml()) << c.arquivo;
    EXPECT_EQ(r.Ambiente, TTipoAmbiente::taProducao);
    EXPECT_EQ(r.codigo, 100);
    EXPECT_EQ(r.descricao, c.descricao);
    EXPECT_EQ(r.numero, c.numero);
    EXPECT_EQ(r.dataHoraRecibo, c.data);
    EXPECT_EQ(r.tempoEstimadoProc, c.tempo);
  }
  // A SOAP fault carries no receipt, so reading it returns false.
  CARREGAR_AMOSTRA(falha, "soap_fault_axis_2013.soap.xml");
  TTretLote_GNRE r;
  r.Leitor.Arquivo = falha;
  EXPECT_FALSE(r.LerXml());
}
