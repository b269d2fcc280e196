/*
 * Tests TResultadoLote::ExibirRetornoLote, which reads a stored lot result through
 * IDadosLote::XmlRetLote and spreads it into TGuiasRetModel rows, log lines and memo lines. It
 * also tests the free helpers CorSituacaoGuia and SepararIdentificadorGuia. FakeDadosLote answers
 * look-ups from FakeDadosComposicao, accepts every write without keeping it, and returns xmlRet as
 * the stored result. The fixture wires the result object to a real engine and to recording
 * dialogs, and collects the two callbacks into QStringLists.
 */
#include <gtest/gtest.h>

#include "FakeDadosComposicao.h"
#include "RecordingDialogService.h"
#include "lots/DadosLote.h"
#include "lots/ExecucaoMotor.h"
#include "lots/GuiasRetModel.h"
#include "lots/ResultadoLote.h"
#include "services/ZeltGNRE.h"

namespace quarvo::test {
namespace {

// Each forwarder makes the IDadosLote side of a look-up answer from the same in-memory tables as
// FakeDadosComposicao.
class FakeDadosLote : public FakeDadosComposicao, public IDadosLote {
 public:
  QString CodReceitaEnvLote() const override { return FakeDadosComposicao::CodReceitaEnvLote(); }
  bool ValidarLote() const override { return true; }
  QString getCodAmbiente() const override { return FakeDadosComposicao::getCodAmbiente(); }
  QString getInscEstadualEmitenteUf(int i, const QString& u) override {
    return FakeDadosComposicao::getInscEstadualEmitenteUf(i, u);
  }
  int getCodProdutoEmitenteUf(int i, const QString& u) override { return FakeDadosComposicao::getCodProdutoEmitenteUf(i, u); }
  int getCodDetReceitaEmitenteUf(int i, const QString& u) override {
    return FakeDadosComposicao::getCodDetReceitaEmitenteUf(i, u);
  }
  int getCodCampoExtra(const QString& u, const QString& c, int i) const override {
    return FakeDadosComposicao::getCodCampoExtra(u, c, i);
  }
  void GravarLog(const QString&) override {}
  // Every write is accepted: GravarLoteEnvio hands back 1 as the lot id, and GravarStatusNotas
  // returns 1.
  int GravarLoteEnvio(QDateTime&, const QString&, const QString&, const QString&) override { return 1; }
  void GravarLoteRet(int, const QString&, const QString&) override {}
  int GravarStatusNotas(const QString&, const QString&, const QString&, const QString&, int,
                        const QString&) override {
    return 1;
  }
  // The lot id is ignored. xmlRet starts empty, which is the "no result" case exercised below.
  std::optional<QString> XmlRetLote(int) override { return xmlRet; }
  std::optional<TLoteAtual> LocalizarLote(int) override { return std::nullopt; }
  // The description is the code itself, so situation text in the model equals the raw code.
  QString getDescSituacaoGuia(const QString& c) const override { return c; }

  std::optional<QString> xmlRet;
};

// Holds two version 2.00 guides. The first is rejected (situation 1) with two reasons, the second
// of which names a field. The second guide succeeded (situation 0) and carries nossoNumero and
// linhaDigitavel.
const char* kRetorno = R"(<ns1:TResultLote_GNRE xmlns:ns1="http://www.gnre.pe.gov.br">
<ns1:ambiente>2</ns1:ambiente><ns1:numeroRecibo>2600000000001</ns1:numeroRecibo>
<ns1:situacaoProcess><ns1:codigo>403</ns1:codigo><ns1:descricao>Processado com pendência</ns1:descricao></ns1:situacaoProcess>
<ns1:resultado>
<ns1:guia versao="2.00"><ns1:situacaoGuia>1</ns1:situacaoGuia><ns1:ufFavorecida>BA</ns1:ufFavorecida>
<ns1:tipoGnre>0</ns1:tipoGnre><ns1:valorGNRE>1234.5</ns1:valorGNRE><ns1:identificadorGuia>0000012301</ns1:identificadorGuia>
<ns1:motivosRejeicao><ns1:motivo><ns1:codigo>201</ns1:codigo><ns1:descricao>Receita inválida</ns1:descricao></ns1:motivo>
<ns1:motivo><ns1:codigo>305</ns1:codigo><ns1:descricao>Campo extra ausente</ns1:descricao><ns1:campo>camposExtras</ns1:campo></ns1:motivo>
</ns1:motivosRejeicao></ns1:guia>
<ns1:guia versao="2.00"><ns1:situacaoGuia>0</ns1:situacaoGuia><ns1:ufFavorecida>MG</ns1:ufFavorecida>
<ns1:tipoGnre>0</ns1:tipoGnre><ns1:valorGNRE>10.00</ns1:valorGNRE><ns1:identificadorGuia>0000045602</ns1:identificadorGuia>
<ns1:nossoNumero>2026000000000017</ns1:nossoNumero><ns1:linhaDigitavel>8560000000130</ns1:linhaDigitavel></ns1:guia>
</ns1:resultado></ns1:TResultLote_GNRE>)";

class ExibirRetornoLoteTest : public ::testing::Test {
 protected:
  zelt::TZeltGNRE motor;
  // Built on the same engine that resultado receives below, with an empty line handler.
  TExecucaoMotor execucao{motor, {}};
  FakeDadosLote dados;
  RecordingDialogService dialogos;
  // Identity describer: SIT_GUIA cells show the code unchanged.
  TGuiasRetModel guias{[](const QString& c) { return c; }};
  QStringList log, memo;
  // The first callback receives header lines (environment, receipt, processing situation). The
  // second receives rejection reasons and separators.
  TResultadoLote resultado{dados,     motor, execucao, dialogos, guias, [this](const QString& l) { log << l; },
                           [this](const QString& l) { memo << l; }};
};

TEST_F(ExibirRetornoLoteTest, MotivosCampoENossoNumero) {
  dados.xmlRet = QString::fromUtf8(kRetorno);
  resultado.ExibirRetornoLote(1);
  ASSERT_EQ(guias.rowCount(), 2);
  const TGuiaRet& rejeitada = guias.Linhas()[0];
  // identificadorGuia 0000012301 is split into note 00000123 and series 01.
  EXPECT_EQ(rejeitada.NUM_NF, "00000123");
  EXPECT_EQ(rejeitada.SER_NF, "01");
  // valorGNRE 1234.5 is shown with two decimals as 1234.50.
  EXPECT_EQ(rejeitada.VALOR.Format(2), "1234.50");
  // Reasons are joined with CRLF as "code - description", and the field name goes on its own line
  // after its reason.
  EXPECT_EQ(rejeitada.OBS, "201 - Receita inválida\r\n305 - Campo extra ausente\r\ncamposExtras");
  EXPECT_EQ(guias.Linhas()[1].OBS, "Nosso número   : 2026000000000017\r\nLinha digitável: 8560000000130");
  // Each reason gets the "Mot. Rejeição: " prefix and the field is indented. One separator follows
  // each guide, so two guides give two separators even though only the first has reasons.
  EXPECT_EQ(memo, QStringList({"Mot. Rejeição: 201 - Receita inválida", "Mot. Rejeição: 305 - Campo extra ausente",
                               "       camposExtras", "-------------------", "-------------------"}));
  EXPECT_EQ(log, QStringList({"Ambiente: 2", "Num. Recibo: 2600000000001",
                              "Sit. Processamento: 403 - Processado com pendência"}));
}

TEST_F(ExibirRetornoLoteTest, LoteSemRetornoAvisa) {
  resultado.ExibirRetornoLote(1);
  // With xmlRet unset, one warning is shown and no rows are added.
  EXPECT_EQ(dialogos.Textos("aviso"), QStringList({"Lote sem retorno processado."}));
  EXPECT_EQ(guias.rowCount(), 0);
  dados.xmlRet = QString("  ");
  resultado.ExibirRetornoLote(1);
  // Blank text is treated as nothing stored: no second warning, so the count stays at 1.
  EXPECT_EQ(dialogos.Textos("aviso").size(), 1);  // an empty stored text shows nothing
}

// Codes "0" to "4" each map to an RGB triple. Any other code, including empty, gives no colour.
TEST(CorSituacaoGuia, CoresPorCodigo) {
  EXPECT_EQ(CorSituacaoGuia("0"), (std::array<int, 3>{0, 255, 0}));
  EXPECT_EQ(CorSituacaoGuia("1"), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(CorSituacaoGuia("2"), (std::array<int, 3>{255, 0, 255}));
  EXPECT_EQ(CorSituacaoGuia("3"), (std::array<int, 3>{255, 255, 0}));
  EXPECT_EQ(CorSituacaoGuia("4"), (std::array<int, 3>{0, 255, 255}));
  EXPECT_FALSE(CorSituacaoGuia("5").has_value());
  EXPECT_FALSE(CorSituacaoGuia("").has_value());
}

TEST(SepararIdentificadorGuia, UltimosDoisSaoASerie) {
  // The last two characters are the series and the rest is the number. A one-character identifier
  // becomes the series with an empty number.
  EXPECT_EQ(TResultadoLote::SepararIdentificadorGuia("0000012301"), std::make_pair(QString("00000123"), QString("01")));
  EXPECT_EQ(TResultadoLote::SepararIdentificadorGuia("1"), std::make_pair(QString(), QString("1")));
}

}  // namespace
}  // namespace quarvo::test
