/*
 * Tests GNRE guide printing. CriarImpressoraGuias attaches a printer to the TZeltGNRE engine, with
 * its report under the binary folder. ImprimirGuiasLoteGNRE reads a lot result XML, keeps the
 * guides in situation 0 in GuiasRetorno and previews them in one report. The fixture swaps the
 * report output for SaidaContada, which records the page count of each preview and fails the test
 * on direct printing. GerarGuiasLote, the button handler, either warns, hands a DARE-SP lot to its
 * own callback or prints the stored result of a GNRE lot.
 */
#include <gtest/gtest.h>



#include "RecordingDialogService.h"
#include "TestPaths.h"
#include "document/GuiasRetorno.h"
#include "lots/GerarGuias.h"
#include "print/ZeltGNREGuiaFR.h"
#include "services/ZeltGNRE.h"

using namespace zelt;

namespace {

// Counts the guides that reach the preview.
struct SaidaContada : relatorio::ISaidaImpressao {
  // Points to the fixture's vector, which outlives the report that owns this output.
  std::vector<int>* previews;
  explicit SaidaContada(std::vector<int>* p) : previews(p) {}
  // One entry per preview, holding its page count.
  void Preview(const relatorio::TRelatorio& r) override { previews->push_back(static_cast<int>(r.Paginas().size())); }
  void Imprimir(const relatorio::TRelatorio&) override { ADD_FAILURE() << "printed without preview"; }
};

// The id is used both in the issuer name and as the guide identifier, so tests can tell which
// guides were kept.
std::string Guia(const char* situacao, const char* id) {
  return std::string("<ns1:guia versao=\"2.00\"><ns1:situacaoGuia>") + situacao +
         "</ns1:situacaoGuia><ns1:ufFavorecida>BA</ns1:ufFavorecida><ns1:tipoGnre>0</ns1:tipoGnre>"
         "<ns1:contribuinteEmitente><ns1:identificacao><ns1:CNPJ>11222333000181</ns1:CNPJ></ns1:identificacao>"
         "<ns1:razaoSocial>EMITENTE " + id + "</ns1:razaoSocial></ns1:contribuinteEmitente>"
         "<ns1:itensGNRE><ns1:item><ns1:receita>100102</ns1:receita><ns1:dataVencimento>2024-04-15</ns1:dataVencimento>"
         "<ns1:valor tipo=\"11\">10.00</ns1:valor></ns1:item></ns1:itensGNRE><ns1:valorGNRE>10.00</ns1:valorGNRE>"
         "<ns1:identificadorGuia>" + id + "</ns1:identificadorGuia>"
         "<ns1:codigoBarras>85670000001234600960000000000000000000900001</ns1:codigoBarras></ns1:guia>";
}

std::string Resultado(const std::string& guias) {
  return "<ns1:TResultLote_GNRE xmlns:ns1=\"http://www.gnre.pe.gov.br\"><ns1:ambiente>2</ns1:ambiente>"
         "<ns1:numeroRecibo>1234567890</ns1:numeroRecibo><ns1:situacaoProcess><ns1:codigo>403</ns1:codigo>"
         "</ns1:situacaoProcess><ns1:resultado>" + guias + "</ns1:resultado></ns1:TResultLote_GNRE>";
}

class GerarGuiasTest : public ::testing::Test {
 protected:
  // The output is replaced after the printer is created, so every report goes to SaidaContada.
  void SetUp() override {
    impressora = quarvo::CriarImpressoraGuias(motor, QUARVO_BINARY_DIR "/");
    impressora->dmGuia().frxReport.DefinirSaida(std::make_unique<SaidaContada>(&previews));
  }
  TZeltGNRE motor;
  std::unique_ptr<TZeltGNREGuiaFR> impressora;
  std::vector<int> previews;
};

}  // namespace

TEST_F(GerarGuiasTest, PrinterAsTheMainWindowKeepsIt) {
  // The engine holds the printer that CriarImpressoraGuias returned.
  EXPECT_EQ(motor.GNREGuia(), impressora.get());
  EXPECT_EQ(impressora->FastFile, QUARVO_BINARY_DIR "/Report/GNRE_GUIA.fr3");
  EXPECT_FALSE(impressora->ShowDialog);
  EXPECT_TRUE(impressora->MostrarPreview);
  EXPECT_DOUBLE_EQ(impressora->MargemDireita, 5.1);
}

TEST_F(GerarGuiasTest, OnlyGuidesInSituation0ArePrintedTogether) {
  // The stale entry must be cleared, or the count below would be 3.
  motor.GuiasRetorno().Add();  // left from an earlier load: emptied first
  // Of three guides, ids 1 and 3 are in situation 0; the return value is that count.
  EXPECT_EQ(quarvo::ImprimirGuiasLoteGNRE(motor, Resultado(Guia("0", "1") + Guia("1", "2") + Guia("0", "3"))), 2);
  EXPECT_EQ(previews, std::vector<int>{2});  // one preview, one page per guide
  ASSERT_EQ(motor.GuiasRetorno().Count(), 2u);  // the list keeps the printed guides
  EXPECT_EQ(motor.GuiasRetorno()[0].GNRE().IdentificadorGuia, "1");
  EXPECT_EQ(motor.GuiasRetorno()[1].GNRE().IdentificadorGuia, "3");
}

TEST_F(GerarGuiasTest, NoGuideInSituation0PrintsNothing) {
  // With no guide in situation 0 nothing is previewed and the list is left empty.
  EXPECT_EQ(quarvo::ImprimirGuiasLoteGNRE(motor, Resultado(Guia("1", "1") + Guia("2", "2"))), 0);
  EXPECT_TRUE(previews.empty());
  EXPECT_EQ(motor.GuiasRetorno().Count(), 0u);
}

TEST_F(GerarGuiasTest, MissingTemplateReachesTheCaller) {
  // A template path that does not exist makes the print call throw EZeltGNREGuiaFR with that path
  // in its message, before any preview.
  impressora->FastFile = "/nao/existe/GNRE_GUIA.fr3";
  try {
    quarvo::ImprimirGuiasLoteGNRE(motor, Resultado(Guia("0", "1")));
    FAIL() << "no error";
  } catch (const EZeltGNREGuiaFR& e) {
    EXPECT_STREQ(e.what(), "Caminho do arquivo de impressão da Guia \"/nao/existe/GNRE_GUIA.fr3\" inválido.");
  }
  EXPECT_TRUE(previews.empty());
}

TEST_F(GerarGuiasTest, TheButtonOnTheCurrentLot) {
  quarvo::test::RecordingDialogService dialogos;
  std::vector<int> dare, consultados;
  // Records each lot id it is asked about; for id 9 it returns no result, otherwise a result with
  // two guides in situation 0.
  auto xmlRet = [&](int id) -> std::optional<QString> {
    consultados.push_back(id);
    if (id == 9) return std::nullopt;  // no result row
    return QString::fromStdString(Resultado(Guia("0", "1") + Guia("0", "2")));
  };
  auto abrirDare = [&](int id) { dare.push_back(id); };

  // No lot gives the first warning, a DARE-SP lot goes only to abrirDare, and GNRE lot 9, which
  // has no result, gives the second warning.
  quarvo::GerarGuiasLote(std::nullopt, {}, motor, dialogos, xmlRet, abrirDare);
  quarvo::GerarGuiasLote(7, "DARE-SP", motor, dialogos, xmlRet, abrirDare);
  quarvo::GerarGuiasLote(9, "GNRE", motor, dialogos, xmlRet, abrirDare);
  EXPECT_EQ(dialogos.Textos("aviso"),
            QStringList({"Nenhum registro de lote encontrado na data informada.", "Lote sem retorno processado."}));
  EXPECT_EQ(dare, std::vector<int>{7});
  EXPECT_TRUE(previews.empty());

  quarvo::GerarGuiasLote(4, "GNRE", motor, dialogos, xmlRet, abrirDare);
  // Only the GNRE lots 9 and 4 were looked up; the DARE-SP lot never reached xmlRet.
  EXPECT_EQ(consultados, (std::vector<int>{9, 4}));
  EXPECT_EQ(previews, std::vector<int>{2});
  // Printing lot 4 added no message, so the two warnings are the only ones.
  EXPECT_EQ(dialogos.mensagens.size(), 2u);
}
