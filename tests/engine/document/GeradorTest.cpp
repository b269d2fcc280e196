/*
 * Tests the XML generator directly. wCampo formats one typed value as an element, applying
 * padding, trimming, rounding and date formats, and appends any length, content or empty-value
 * alerts. wGrupo opens and closes groups and keeps TagNivel, the path of open groups that alerts
 * quote. Options change indentation, prefix, empty-tag form, decimals, validate-only mode, accent
 * removal and line-break handling. TValorCampo's plain-text conversion is what alerts show in
 * brackets.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Currency.h"
#include "common/DateTime.h"
#include "document/Gerador.h"

using namespace zelt;

namespace {

TDateTime Data(int y, int m, int d) { return TDateTime::EncodeDate(y, m, d); }
Currency Moeda(const char* texto) { return *Currency::Parse(texto); }

// One row per field kind; the occurrence count is 0 for optional, 1 for required, and -1 to skip
// the field entirely, as the rows show.
struct CasoCampo {
  const char* nome;
  TTipoCampo tipo;
  int16_t min, max, ocorrencias;
  TValorCampo valor;
  std::string xml;                   // what wCampo appends
  std::vector<std::string> alertas;  // messages only (template "%MSG%")
};

class GeradorCampo : public ::testing::TestWithParam<CasoCampo> {};

TEST_P(GeradorCampo, EscreveConteudoEAlertas) {
  const CasoCampo& c = GetParam();
  // A fresh generator per row, with the template reduced to the bare message so rows list only
  // messages.
  TGerador g;
  g.Opcoes.FormatoAlerta = "%MSG%";
  g.wCampo(c.tipo, "", "v", c.min, c.max, c.ocorrencias, c.valor);
  EXPECT_EQ(g.ArquivoFormatoXML, c.xml);
  EXPECT_EQ(g.ListaDeAlertas, c.alertas);
}

using T = TTipoCampo;
const std::string kMenor = "Tamanho menor que o mínimo permitido";
const std::string kMaior = "Tamanho maior que o máximo permitido";
const std::string kNenhum = "Nenhum valor informado";

// Notable rows: invalid text and a value past 32 bits both give 0 with no alert for tcInt. Decimal
// bounds grow by one, so 16 characters pass a max of 15 and min 5 pads "1.00" to "001.00". A time
// of 0.75 writes 180000, and an optional midnight hour writes nothing.
INSTANTIATE_TEST_SUITE_P(
    Tipos, GeradorCampo,
    ::testing::Values(
        // integers: zero is empty only when optional; padding to min
        CasoCampo{"IntPreenchido", T::tcInt, 6, 6, 1, 12345, "<v>012345</v>", {}},
        CasoCampo{"IntZeroOpcional", T::tcInt, 6, 6, 0, 0, "", {}},
        CasoCampo{"IntZeroObrigatorio", T::tcInt, 6, 6, 1, 0, "<v>000000</v>", {}},
        CasoCampo{"IntZeroOcorrenciaDois", T::tcInt, 1, 3, 2, 0, "<v>0</v>", {}},
        CasoCampo{"IntDeTexto", T::tcInt, 2, 2, 1, "1", "<v>01</v>", {}},
        CasoCampo{"IntTextoInvalido", T::tcInt, 1, 6, 1, "12a", "<v>0</v>", {}},
        CasoCampo{"IntForaDe32Bits", T::tcInt, 1, 12, 1, int64_t{3000000000}, "<v>0</v>", {}},
        CasoCampo{"IntNegativoPreenchido", T::tcInt, 3, 3, 1, -5, "<v>-05</v>", {}},
        CasoCampo{"Int64", T::tcInt64, 1, 20, 1, int64_t{12345678901234}, "<v>12345678901234</v>", {}},
        CasoCampo{"IntMaiorQueMax", T::tcInt, 1, 3, 1, 1234, "<v>1234</v>", {kMaior + " [1234]"}},
        // text
        CasoCampo{"StrAparado", T::tcStr, 1, 10, 1, "  MG ", "<v>MG</v>", {}},
        CasoCampo{"StrMenorQueMin", T::tcStr, 2, 2, 1, "P", "<v>P</v>", {kMenor + " [P]"}},
        CasoCampo{"StrVazioObrigatorio", T::tcStr, 2, 2, 1, "", "<v/>", {kNenhum}},
        CasoCampo{"StrVazioObrigatorioMinZero", T::tcStr, 0, 2, 1, "", "<v/>", {}},
        CasoCampo{"StrVazioOpcional", T::tcStr, 2, 2, 0, "", "", {}},
        CasoCampo{"StrOpcionalMenor", T::tcStr, 2, 2, 0, "P", "<v>P</v>", {kMenor + " [P]"}},
        CasoCampo{"StrIgnorado", T::tcStr, 2, 2, -1, "", "", {}},
        CasoCampo{"StrTamanhoEmCaracteres", T::tcStr, 1, 4, 1, "Açaí", "<v>Acai</v>", {}},
        CasoCampo{"NumStr", T::tcNumStr, 5, 5, 1, " 12 ", "<v>00012</v>", {}},
        CasoCampo{"Esp", T::tcEsp, 1, 5, 1, "123", "<v>123</v>", {}},
        CasoCampo{"EspComLetra", T::tcEsp, 1, 5, 1, "12a", "<v>12a</v>", {"Conteúdo inválido"}},
        CasoCampo{"EspVazio", T::tcEsp, 1, 5, 1, "", "<v/>", {"Conteúdo inválido", kNenhum}},
        CasoCampo{"BoolStr", T::tcBoolStr, 4, 5, 1, true, "<v>true</v>", {}},
        CasoCampo{"BoolStrFalso", T::tcBoolStr, 4, 5, 1, false, "<v>false</v>", {}},
        // decimals: bounds widened by one, exact currency, halves away from zero
        CasoCampo{"De2", T::tcDe2, 1, 15, 1, Moeda("1234.5"), "<v>1234.50</v>", {}},
        CasoCampo{
            "De2Limite16", T::tcDe2, 1, 15, 1, Moeda("1234567890123.45"), "<v>1234567890123.45</v>", {}},
        CasoCampo{"De2Acima16",
                  T::tcDe2,
                  1,
                  15,
                  1,
                  Moeda("12345678901234.5"),
                  "<v>12345678901234.50</v>",
                  {kMaior + " [12345678901234.5]"}},
        CasoCampo{"De2PreencheMinAlargado", T::tcDe2, 5, 15, 1, Moeda("1"), "<v>001.00</v>", {}},
        CasoCampo{"De2ZeroOpcional", T::tcDe2, 1, 15, 0, Currency(), "", {}},
        CasoCampo{"De2ZeroObrigatorio", T::tcDe2, 1, 15, 1, Currency(), "<v>0.00</v>", {}},
        CasoCampo{"De2MeioMoeda", T::tcDe2, 1, 15, 1, Moeda("0.125"), "<v>0.13</v>", {}},
        CasoCampo{"De2MeioNegativo", T::tcDe2, 1, 15, 1, Moeda("-0.125"), "<v>-0.13</v>", {}},
        CasoCampo{"De2DoubleCurto", T::tcDe2, 1, 15, 1, 1.005, "<v>1.01</v>", {}},
        CasoCampo{"De2DeTextoVirgula", T::tcDe2, 1, 15, 1, "10,5", "<v>10.50</v>", {}},
        CasoCampo{"De2TextoInvalido", T::tcDe2, 1, 15, 1, "abc", "<v>0.00</v>", {}},
        CasoCampo{"De1", T::tcDe1, 1, 15, 1, Moeda("2.25"), "<v>2.3</v>", {}},
        CasoCampo{"De4Double", T::tcDe4, 1, 15, 1, 0.12345, "<v>0.1235</v>", {}},
        CasoCampo{"De7", T::tcDe7, 1, 15, 1, Moeda("1.5"), "<v>1.5000000</v>", {}},
        CasoCampo{"De10Moeda", T::tcDe10, 1, 20, 1, Moeda("3.1415"), "<v>3.1415000000</v>", {}},
        // dates and times: the zero date (time ignored) is empty
        CasoCampo{"Dat", T::tcDat, 10, 10, 1, Data(2024, 3, 5), "<v>2024-03-05</v>", {}},
        CasoCampo{"DatZeroOpcional", T::tcDat, 10, 10, 0, TDateTime(), "", {}},
        CasoCampo{"DatZeroObrigatorio", T::tcDat, 10, 10, 1, TDateTime(), "<v/>", {kNenhum}},
        CasoCampo{"DatZeroComHora", T::tcDat, 10, 10, 1, TDateTime(0.5), "<v/>", {kNenhum}},
        CasoCampo{"DatDeTexto", T::tcDat, 10, 10, 1, "05/03/2024", "<v>2024-03-05</v>", {}},
        CasoCampo{"DatHor",
                  T::tcDatHor,
                  19,
                  19,
                  1,
                  TDateTime::EncodeDateTime(2024, 3, 5, 7, 8, 9),
                  "<v>2024-03-05T07:08:09</v>",
                  {}},
        CasoCampo{"DatCFe", T::tcDatCFe, 8, 8, 1, Data(2024, 3, 5), "<v>20240305</v>", {}},
        CasoCampo{"DatVcto", T::tcDatVcto, 10, 10, 1, Data(2024, 3, 5), "<v>05/03/2024</v>", {}},
        CasoCampo{"DatBol", T::tcDatBol, 8, 8, 1, Data(2024, 3, 5), "<v>05032024</v>", {}},
        CasoCampo{"DatHorCFe",
                  T::tcDatHorCFe,
                  14,
                  14,
                  1,
                  TDateTime::EncodeDateTime(2024, 3, 5, 7, 8, 9),
                  "<v>20240305070809</v>",
                  {}},
        CasoCampo{
            "Hor", T::tcHor, 8, 8, 1, TDateTime::EncodeDateTime(2024, 3, 5, 17, 8, 9), "<v>17:08:09</v>", {}},
        CasoCampo{"HorCFe", T::tcHorCFe, 6, 6, 1, TDateTime(0.75), "<v>180000</v>", {}},
        CasoCampo{"HorMeiaNoite", T::tcHor, 8, 8, 0, Data(2024, 3, 5), "", {}}),
    [](const ::testing::TestParamInfo<CasoCampo>& info) { return std::string(info.param.nome); });

// The receita field inside the open groups of a 2.00 guide.
TEST(Gerador, ReceitaDentroDosGruposAbertos) {
  TGerador g;
  g.wGrupo("TDadosGNRE versao=\"2.00\"");
  g.wGrupo("itensGNRE");
  g.wGrupo("item");
  // Min 6 pads 12345 to 012345, and the open groups are left unclosed.
  g.wCampo(TTipoCampo::tcInt, "", "receita", 6, 6, 1, 12345, "");
  EXPECT_EQ(g.ArquivoFormatoXML, "<TDadosGNRE versao=\"2.00\"><itensGNRE><item><receita>012345</receita>");
  EXPECT_TRUE(g.ListaDeAlertas.empty());
  // TagNivel keeps each open group with its attributes, in opening order.
  EXPECT_EQ(g.TagNivel, "<TDadosGNRE versao=\"2.00\"><itensGNRE><item>");
}

TEST(Gerador, AlertaComModeloPadrao) {
  TGerador g;
  g.wGrupo("TDadosGNRE");
  g.wCampo(TTipoCampo::tcStr, "", "c01_UfFavorecida", 2, 2, 1, "", "Sigla da UF Favorecida");
  EXPECT_EQ(g.ArquivoFormatoXML, "<TDadosGNRE><c01_UfFavorecida/>");
  ASSERT_EQ(g.ListaDeAlertas.size(), 1u);
  EXPECT_EQ(g.ListaDeAlertas[0],
            "TAG:<TDadosGNRE> ID:/c01_UfFavorecida(Sigla da UF Favorecida) - Nenhum valor informado.");
  // AlertasComoTexto ends every alert with CRLF, including the last.
  EXPECT_EQ(g.AlertasComoTexto(), g.ListaDeAlertas[0] + "\r\n");
}

TEST(Gerador, AlertaComValorEntreColchetesEIdAparado) {
  TGerador g;
  g.wGrupo("TDadosGNRE versao=\"2.00\"");
  g.wCampo(TTipoCampo::tcStr, " A01 ", "ufFavorecida", 2, 2, 1, "P", " Sigla da UF ");
  EXPECT_EQ(g.ArquivoFormatoXML, "<TDadosGNRE versao=\"2.00\"><ufFavorecida>P</ufFavorecida>");
  ASSERT_EQ(g.ListaDeAlertas.size(), 1u);
  // ID and description are trimmed, and the offending value is quoted in brackets.
  EXPECT_EQ(g.ListaDeAlertas[0],
            "TAG:<TDadosGNRE versao=\"2.00\"> ID:A01/ufFavorecida(Sigla da UF) - "
            "Tamanho menor que o mínimo permitido [P].");
}

TEST(Gerador, AlertaEmBrancoNaoEntraNaLista) {
  TGerador g;
  // Empty or blank messages are dropped before formatting.
  g.wAlerta("", "x", "d", "");
  g.wAlerta("", "x", "d", "   ");
  EXPECT_TRUE(g.ListaDeAlertas.empty());
  // Placeholders may repeat. %TAGNIVEL% is empty here because no group is open, and the
  // description is trimmed.
  g.Opcoes.FormatoAlerta = "%MSG%|%TAG%|%ID%|%DESCRICAO%|%TAGNIVEL%|%MSG%";
  g.wAlerta("7", "x", "  d ", "m");
  EXPECT_EQ(g.ListaDeAlertas, std::vector<std::string>{"m|x|7|d||m"});
}

TEST(Gerador, CaminhoDeGruposParaAlertas) {
  TGerador g;
  g.wGrupo("A");
  g.wGrupo("B x=\"1\"");
  g.wGrupo("C");
  g.wGrupo("/C");
  g.wGrupo("/B");  // a name written with attributes stays in the path
  EXPECT_EQ(g.TagNivel, "<A><B x=\"1\">");
  g.wGrupo("det nItem=\"1\"");
  g.wGrupo("prod");
  g.wGrupo("/det");  // closing a det group cuts the path at it
  EXPECT_EQ(g.TagNivel, "<A><B x=\"1\">");
  g.wGrupo("/A");
  // Closing A removes only its own entry, so the B entry that its closing name could not match is
  // left.
  EXPECT_EQ(g.TagNivel, "<B x=\"1\">");
  EXPECT_EQ(g.ArquivoFormatoXML, "<A><B x=\"1\"><C></C></B><det nItem=\"1\"><prod></det></A>");
}

// Each level indents three spaces and every line ends with CRLF.
TEST(Gerador, Identacao) {
  TGerador g;
  g.Opcoes.IdentarXML = true;
  g.wGrupo("raiz");
  g.wCampo(TTipoCampo::tcStr, "", "a", 1, 2, 1, "MG");
  g.wCampo(TTipoCampo::tcDe2, "", "valor", 1, 15, 1, Currency(), "", true, "tipo=\"11\"");
  // In the short empty form the attribute is dropped, unlike the long form below.
  g.wCampo(TTipoCampo::tcStr, "", "vazio", 1, 2, 1, "", "", true, "tipo=\"11\"");
  g.wGrupo("/raiz");
  EXPECT_EQ(g.ArquivoFormatoXML,
            "<raiz>\r\n   <a>MG</a>\r\n   <valor tipo=\"11\">0.00</valor>\r\n   <vazio/>\r\n</raiz>\r\n");
  // Closing the root brings the indent level back to zero.
  EXPECT_EQ(g.Opcoes.NivelIdentacao, 0);
}

// The prefix goes on every tag, including the path quoted in alerts.
TEST(Gerador, OpcoesDeSaida) {
  TGerador g;
  g.Prefixo = "ns:";
  g.Opcoes.TagVaziaNoFormatoResumido = false;
  g.wGrupo("raiz");
  g.wCampo(TTipoCampo::tcStr, "", "vazio", 1, 2, 1, "", "", true, "a=\"1\"");
  g.wCampo(TTipoCampo::tcDe3, "", "v", 1, 15, 1, Currency::FromUnits(150));
  g.Opcoes.SuprimirDecimais = true;
  // With SuprimirDecimais, the whole value 150 loses its decimals and fits a max of 3, while 1.5
  // keeps all three places.
  g.wCampo(TTipoCampo::tcDe3, "", "w", 1, 3, 1, Currency::FromUnits(150));
  g.wCampo(TTipoCampo::tcDe3, "", "x", 1, 15, 1, *Currency::Parse("1.5"));
  // Passing false writes the text without filtering, so <b> goes out raw.
  g.wCampo(TTipoCampo::tcStr, "", "y", 1, 15, 1, "<b>", "", false);
  g.wGrupo("/raiz");
  EXPECT_EQ(g.ArquivoFormatoXML,
            "<ns:raiz><ns:vazio a=\"1\"></ns:vazio><ns:v>150.000</ns:v><ns:w>150</ns:w><ns:x>1.500</ns:x>"
            "<ns:y><b></ns:y></ns:raiz>");
  EXPECT_EQ(g.TagNivel, "");
  ASSERT_EQ(g.ListaDeAlertas.size(), 1u);  // the empty required ns:vazio
  EXPECT_NE(g.ListaDeAlertas[0].find("/ns:vazio"), std::string::npos);

  // Validate-only mode writes no XML but still records the alert.
  TGerador s;
  s.Opcoes.SomenteValidar = true;
  s.wCampo(TTipoCampo::tcStr, "", "a", 2, 2, 1, "");
  EXPECT_EQ(s.ArquivoFormatoXML, "");
  EXPECT_EQ(s.ListaDeAlertas.size(), 1u);
}

TEST(Gerador, ConteudoFiltrado) {
  TGerador g;
  g.wCampo(TTipoCampo::tcStr, "", "n", 1, 60, 1, "Açaí & Cia <Ltda>");
  g.wCampo(TTipoCampo::tcStr, "", "e", 1, 60, 1, "Rua A\r\nNº 5");
  EXPECT_EQ(g.ArquivoFormatoXML, "<n>Acai &amp; Cia &lt;Ltda&gt;</n><e>Rua AN 5</e>");
  // Limpar empties the output so the next field is compared alone.
  g.Limpar();
  g.Opcoes.RetirarAcentos = false;
  g.Opcoes.QuebraLinha = ";";
  g.wCampo(TTipoCampo::tcStr, "", "e", 1, 60, 1, "Rua São\r\nNº 5 \xF0\x9F\x98\x80");
  // Accents stay, the line break becomes ";" and the trailing multi-byte sequence becomes "?".
  EXPECT_EQ(g.ArquivoFormatoXML, "<e>Rua São;Nº 5 ?</e>");
}

TEST(TValorCampo, TextoSimplesDoValor) {
  EXPECT_EQ(TValorCampo("abc").ComoTexto(), "abc");
  EXPECT_EQ(TValorCampo(-42).ComoTexto(), "-42");
  EXPECT_EQ(TValorCampo(*Currency::Parse("1234.50")).ComoTexto(), "1234.5");
  // Currency text drops trailing zeros: 1234.50 reads 1234.5 and 150 units read 150.
  EXPECT_EQ(TValorCampo(Currency::FromUnits(150)).ComoTexto(), "150");
  EXPECT_EQ(TValorCampo(0.1).ComoTexto(), "0.1");
  EXPECT_EQ(TValorCampo(Data(2024, 3, 5)).ComoTexto(), "05/03/2024");
  // A date with a time adds it after the date.
  EXPECT_EQ(TValorCampo(TDateTime::EncodeDateTime(2024, 3, 5, 1, 2, 3)).ComoTexto(), "05/03/2024 01:02:03");
  EXPECT_EQ(TValorCampo(true).ComoTexto(), "true");
}

}  // namespace
