/*
 * Tests for TGuiasRetorno, which loads GNRE lot results and builds one TGNRERetorno per guide,
 * either from XML guide elements or from a fixed-width text form, whether that text stands alone
 * or sits inside the XML reply. The fixture writes a locality cache into a per-process temporary
 * folder, names that folder as the executable folder and drops the IBGE component, so municipality
 * names come from that file; TearDown undoes these steps in reverse. Helpers build namespaced
 * result XML, and fixed-width lines from 1-based positions. The tests cover field mapping,
 * appending on repeated loads, errors that propagate while loaded guides stay, loading from a
 * file, and printing through a fake printer.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "DonoGuiasFalso.h"
#include "common/Exceptions.h"
#include "document/GuiasRetorno.h"
#include "services/PastaExecutavel.h"
#include "validators/ZeltIBGE.h"

using namespace zelt;
using zelt::testing::DonoGuiasFalso;
using zelt::testing::ImpressoraFalsa;

namespace {

// A locality cache with all 27 UFs, so the look-ups never go to the network.
std::string CacheCompleto() {
  // Each row pairs a two-digit UF code with its abbreviation; the loop below turns every row into
  // one UF record.
  const char* ufs[][2] = {{"11", "RO"}, {"12", "AC"}, {"13", "AM"}, {"14", "RR"}, {"15", "PA"}, {"16", "AP"},
                          {"17", "TO"}, {"21", "MA"}, {"22", "PI"}, {"23", "CE"}, {"24", "RN"}, {"25", "PB"},
                          {"26", "PE"}, {"27", "AL"}, {"28", "SE"}, {"29", "BA"}, {"31", "MG"}, {"32", "ES"},
                          {"33", "RJ"}, {"35", "SP"}, {"41", "PR"}, {"42", "SC"}, {"43", "RS"}, {"50", "MS"},
                          {"51", "MT"}, {"52", "GO"}, {"53", "DF"}};
  std::string t;
  for (const auto& u : ufs) {
    // A UF record has seven '|'-separated fields and ends in CRLF; for example {"41", "PR"} gives
    // "41|PR|Nome|R|Regiao|0|0\r\n".
    t += std::string(u[0]) + "|" + u[1] + "|Nome|R|Regiao|0|0\r\n";
    // Only PR and SP get a municipality line, so Curitiba and São Paulo are the only names the
    // tests can resolve. XML guides carry the five-digit code 06902 with UF PR, and together these
    // match 4106902.
    if (std::string(u[1]) == "PR") t += "4106902|Curitiba|41|PR|0|0\r\n";
    if (std::string(u[1]) == "SP") t += "3550308|São Paulo|35|SP|0|0\r\n";
  }
  return t;
}

class GuiasRetornoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps separate test processes from sharing one cache file.
    pasta = std::filesystem::temp_directory_path() / ("guiasret_" + std::to_string(::getpid()));
    std::filesystem::create_directories(pasta);
    // Binary mode keeps the CRLF line ends exactly as CacheCompleto wrote them.
    std::ofstream(pasta / "ZeltIBGE.txt", std::ios::binary) << CacheCompleto();
    // The cache file was just written into this folder; the trailing '/' is part of the value
    // passed.
    DefinirPastaDoExecutavel(pasta.string() + "/");
    // Dropped here, so that the next look-up creates the component again from this folder. It is
    // dropped again in TearDown before the folder goes away.
    LiberarComponenteIBGE();
    dono.Conf.WebServices().SetUrlIBGE("https://127.0.0.1:9");  // never reached
  }
  void TearDown() override {
    LiberarComponenteIBGE();
    // nullopt clears the folder override set in SetUp.
    DefinirPastaDoExecutavel(std::nullopt);
    std::filesystem::remove_all(pasta);
  }

  std::filesystem::path pasta;
  DonoGuiasFalso dono;
  // Declared after dono, so the owner already exists when this constructor receives its address.
  TGuiasRetorno guias{&dono};
};

// Puts a body inside an ns1:guia element with versao 2.00. Other tests pass unprefixed inner tags,
// and the reader accepts those too.
std::string Guia(const std::string& corpo) { return "<ns1:guia versao=\"2.00\">" + corpo + "</ns1:guia>"; }
std::string Resultado(const std::string& guias) {
  // Wraps guides, or the text form, in the ns1 result document with ambiente 2.
  return "<ns1:TResultLote_GNRE xmlns:ns1=\"http://www.gnre.pe.gov.br\"><ns1:ambiente>2</ns1:ambiente>"
         "<ns1:resultado>" + guias + "</ns1:resultado></ns1:TResultLote_GNRE>";
}
std::string Itens(const std::string& itens) { return "<ns1:itensGNRE>" + itens + "</ns1:itensGNRE>"; }

// Parses a decimal literal into Currency, so that amounts are compared exactly rather than as
// text.
Currency Reais(const char* t) { return *Currency::Parse(t); }

// Returns what() of any std::exception thrown by f, or "(nada)" when nothing is thrown, so a
// missing exception shows up as a distinct mismatch.
std::string Mensagem(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(nada)";
}

// A PIX "copia e cola" text as the service returns it for UFs that accept PIX.
constexpr const char* kPix =
    "00020101021226870014br.gov.bcb.pix2565qrpix.exemplo.gov.br/v2/cobv/9d36b84f-c70b-478f-b95c-12729b90ca25"
    "5204000053039865802BR5903PIX6008BRASILIA62070503***6304ABCD";

// A guide that fills every field the tests check. It has an escaped '&' in the company name, five
// valor tipos in one item, a CPF recipient, one extra field, two complementary lines and a PIX
// payload.
const std::string kCompleta = Guia(
    "<ns1:situacaoGuia>0</ns1:situacaoGuia><ns1:ufFavorecida>SP</ns1:ufFavorecida><ns1:tipoGnre>0</ns1:tipoGnre>"
    "<ns1:contribuinteEmitente><ns1:identificacao><ns1:CNPJ>11222333000181</ns1:CNPJ></ns1:identificacao>"
    "<ns1:razaoSocial>A &amp; B</ns1:razaoSocial><ns1:endereco>RUA X</ns1:endereco><ns1:municipio>06902</ns1:municipio>"
    "<ns1:uf>PR</ns1:uf><ns1:cep>80000000</ns1:cep><ns1:telefone>4133334444</ns1:telefone></ns1:contribuinteEmitente>"
    "<ns1:itensGNRE><ns1:item><ns1:receita>100102</ns1:receita>"
    "<ns1:documentoOrigem tipo=\"10\">000123</ns1:documentoOrigem><ns1:produto>90</ns1:produto>"
    "<ns1:referencia><ns1:periodo>0</ns1:periodo><ns1:mes>11</ns1:mes><ns1:ano>2025</ns1:ano></ns1:referencia>"
    "<ns1:dataVencimento>2025-11-11</ns1:dataVencimento><ns1:convenio>ICMS 93/2015</ns1:convenio>"
    "<ns1:valor tipo=\"11\">100.00</ns1:valor><ns1:valor tipo=\"12\">2.00</ns1:valor><ns1:valor tipo=\"31\">1.50</ns1:valor>"
    "<ns1:valor tipo=\"41\">0.75</ns1:valor><ns1:valor tipo=\"99\">9.00</ns1:valor>"
    "<ns1:contribuinteDestinatario><ns1:identificacao><ns1:CPF>12345678909</ns1:CPF></ns1:identificacao>"
    "<ns1:municipio>50308</ns1:municipio></ns1:contribuinteDestinatario>"
    "<ns1:camposExtras><ns1:campoExtra><ns1:codigo>1</ns1:codigo><ns1:valor>CHAVE 123</ns1:valor></ns1:campoExtra></ns1:camposExtras>"
    "</ns1:item></ns1:itensGNRE>"
    "<ns1:valorGNRE>102.00</ns1:valorGNRE><ns1:dataLimitePagamento>2025-11-12</ns1:dataLimitePagamento>"
    "<ns1:identificadorGuia>0012345</ns1:identificadorGuia>"
    "<ns1:informacoesComplementares><ns1:informacao>linha 1</ns1:informacao><ns1:informacao>linha 2</ns1:informacao>"
    "</ns1:informacoesComplementares>"
    "<ns1:nossoNumero>2025000000000017</ns1:nossoNumero><ns1:linhaDigitavel>8560 1</ns1:linhaDigitavel>"
    "<ns1:codigoBarras>8560</ns1:codigoBarras><ns1:qrcodePayload>" + std::string(kPix) + "</ns1:qrcodePayload>");

}  // namespace

TEST_F(GuiasRetornoTest, OwnerMustBeTheEngineComponent) {
  // A null owner makes the constructor throw, and the test compares the message.
  EXPECT_EQ(Mensagem([] { TGuiasRetorno g(nullptr); }), "AOwner deve ser do tipo TGNRE.");
}

TEST_F(GuiasRetornoTest, XmlGuideFieldsWithMunicipalityNames) {
  ASSERT_TRUE(guias.LoadFromString(Resultado(kCompleta)));
  ASSERT_EQ(guias.Count(), 1u);
  const TGNRERetorno& g = guias[0].GNRE();
  EXPECT_EQ(g.SituacaoGuia, "0");
  EXPECT_EQ(g.UFFavorecida, "SP");
  EXPECT_EQ(g.tipoGnre, "0");
  EXPECT_EQ(g.valorGNRE, Reais("102.00"));
  // Dates arrive as yyyy-mm-dd and come back as dd/mm/yyyy, so 2025-11-12 becomes 12/11/2025.
  EXPECT_EQ(g.DataLimitePagamento, "12/11/2025");
  EXPECT_EQ(g.DataVencimento, "11/11/2025");
  // Leading zeros are dropped: 0012345 becomes 12345.
  EXPECT_EQ(g.IdentificadorGuia, "12345");
  EXPECT_EQ(g.NumeroControle, "2025000000000017");
  EXPECT_EQ(g.RepresentacaoNumerica, "8560 1");
  EXPECT_EQ(g.CodigoBarras, "8560");
  EXPECT_EQ(g.qrcodePayload, kPix);
  EXPECT_EQ(g.DocEmitente, "11222333000181");
  // CNPJ gives kind 2 and CPF kind 1. An emitter with no identification gives 3, and no emitter
  // element at all gives 0.
  EXPECT_EQ(g.TipoDocEmitente, 2);
  EXPECT_EQ(g.RazaoSocialEmitente, "A & B");
  EXPECT_EQ(g.MunicipioEmitente, "06902");
  EXPECT_EQ(g.MunicipioEmitenteNome, "Curitiba");
  EXPECT_EQ(g.UFEmitente, "PR");
  EXPECT_EQ(g.CEPEmitente, "80000000");
  EXPECT_EQ(g.TelefoneEmitente, "4133334444");
  EXPECT_EQ(g.CodReceita, 100102);
  EXPECT_EQ(g.NumDocOrigem, "000123");
  EXPECT_EQ(g.Convenio, "ICMS 93/2015");
  // Product code 90 is replaced by its description. ItemFieldRules shows codes that stay as given.
  EXPECT_EQ(g.Produto, "Peças, Partes e Acessórios para Veículos Automotores");
  EXPECT_EQ(g.PeriodoReferencia, "0");
  // Month and year are joined as MMYYYY: 11 and 2025 give 112025.
  EXPECT_EQ(g.MesAnoReferencia, "112025");
  // Tipo 11 (100.00) plus tipo 12 (2.00) gives the principal of 102. Tipo 31 goes to Multa and
  // tipo 41 to Juros; tipo 99 reaches none of the checked amounts.
  EXPECT_EQ(g.ValorPrincICMS, Reais("100"));
  EXPECT_EQ(g.ValorFECP, Reais("2"));
  EXPECT_EQ(g.ValorPrincipal, Reais("102"));
  EXPECT_EQ(g.Multa, Reais("1.5"));
  EXPECT_EQ(g.Juros, Reais("0.75"));
  EXPECT_EQ(g.DocDestinatario, "12345678909");
  EXPECT_EQ(g.TipoDocDestinatario, 1);
  EXPECT_EQ(g.MunicipioDestinatario, "50308");
  EXPECT_EQ(g.MunicipioDestinatarioNome, "São Paulo");
  // Each informacao line is followed by CRLF, and each extra-field value is preceded by CRLF:
  // "linha 1\r\n" + "linha 2\r\n" + "\r\nCHAVE 123".
  EXPECT_EQ(g.InfoComplementares, "linha 1\r\nlinha 2\r\n\r\nCHAVE 123");
}

TEST_F(GuiasRetornoTest, TwoGuidesInDocumentOrderAndAGuideWithoutIssuer) {
  const std::string xml =
      Resultado(kCompleta + Guia("<ns1:situacaoGuia>1</ns1:situacaoGuia><ns1:ufFavorecida>PR</ns1:ufFavorecida>"
                                 "<ns1:identificadorGuia>7</ns1:identificadorGuia>"));
  ASSERT_TRUE(guias.LoadFromString(xml));
  ASSERT_EQ(guias.Count(), 2u);
  EXPECT_EQ(guias[0].GNRE().IdentificadorGuia, "12345");
  const TGNRERetorno& g = guias[1].GNRE();
  EXPECT_EQ(g.IdentificadorGuia, "7");
  EXPECT_EQ(g.SituacaoGuia, "1");
  EXPECT_EQ(g.DocEmitente, "");
  EXPECT_EQ(g.RazaoSocialEmitente, "");
  EXPECT_EQ(g.MunicipioEmitenteNome, "");
  // 0 here, where the emitter element is absent, against 3 when the emitter element exists without
  // an identification.
  EXPECT_EQ(g.TipoDocEmitente, 0);
  EXPECT_EQ(g.DataLimitePagamento, "30/12/1899");  // absent date: the zero date
  // Loading again appends.
  ASSERT_TRUE(guias.LoadFromString(xml));
  // The second load adds the same two guides again, giving 4.
  EXPECT_EQ(guias.Count(), 4u);
}

// Each case loads its own collection, holding one guide with one item built from the case and a
// second, empty item.
TEST_F(GuiasRetornoTest, ItemFieldRules) {
  struct Caso {
    const char* nome;
    std::string item;
    const char* principal;
    std::string documento;
    const char* produto;
    const char* info;
  };
  // For a 44-digit key the reader takes the document number out of the key and drops leading
  // zeros, giving 123. A 43-digit value is kept whole as the number.
  const std::string chave = "41240311222333000181550010000001231000001230";
  // Model 59: the number is at 32-37.
  const std::string chaveSat = "35240311222333000181590000000001234560000000";
  // Tipo 21 stands in for 11 only when 11 is absent, and tipo 22 is never added to the principal.
  // 4294967308 is 2^32 + 12, so a 32-bit truncation would wrongly turn it into tipo 12; FECP
  // staying 0.00 shows it does not. Product 17 keeps its code, 18 becomes a description and
  // non-numeric text gives "0".
  const Caso casos[] = {
      {"11 + 12", "<valor tipo=\"11\">100.00</valor><valor tipo=\"12\">2.00</valor>", "102.00", "", "0", ""},
      {"21 alone", "<valor tipo=\"21\">100.00</valor><valor tipo=\"22\">3.00</valor>", "100.00", "", "0", ""},
      {"11 wins over 21", "<valor tipo=\"11\">5.00</valor><valor tipo=\"21\">100.00</valor>", "5.00", "", "0", ""},
      // A tipo beyond 32 bits is no number: it fills nothing.
      {"tipo overflow", "<valor tipo=\"4294967308\">7.00</valor>", "0.00", "", "0", ""},
      {"NF-e key", "<documentoOrigem tipo=\"10\">" + chave + "</documentoOrigem>", "0.00", "123", "0", ""},
      {"SAT key", "<documentoOrigem tipo=\"10\">" + chaveSat + "</documentoOrigem>", "0.00", "123456", "0", ""},
      {"43 digits", "<documentoOrigem tipo=\"10\">" + chave.substr(1) + "</documentoOrigem>", "0.00",
       chave.substr(1), "0", ""},
      {"product 17", "<produto>17</produto>", "0.00", "", "17", ""},
      {"product 18", "<produto>18</produto>", "0.00", "", "Materiais de Construção, Acabamentos, Bricolagens ou Adornos", ""},
      {"product text", "<produto>abc</produto>", "0.00", "", "0", ""},
      {"extra field once", "<camposExtras><campoExtra><valor>X1</valor></campoExtra><campoExtra><valor>Y2</valor></campoExtra></camposExtras>",
       "0.00", "", "0", "\r\nX1\r\nY2"},
  };
  // In the "extra field once" case the values appear a single time, although the guide has two
  // items.
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    TGuiasRetorno g(&dono);
    // Two items: the group-wide fields are read once per item.
    ASSERT_TRUE(g.LoadFromString(
        Resultado(Guia("<ufFavorecida>PR</ufFavorecida>" + Itens("<item><receita>1</receita>" + c.item + "</item><item/>")))));
    ASSERT_EQ(g.Count(), 1u);
    const TGNRERetorno& r = g[0].GNRE();
    EXPECT_EQ(r.ValorPrincipal.Format(2), c.principal);
    // Only the "11 + 12" case has a tipo 12 value, so every other case expects FECP 0.00.
    EXPECT_EQ(r.ValorFECP.Format(2), std::string(c.nome) == "11 + 12" ? "2.00" : "0.00");
    EXPECT_EQ(r.Produto, c.produto);
    EXPECT_EQ(r.InfoComplementares, c.info);
    // An empty expected number means the case leaves NumDocOrigem unchecked.
    if (!c.documento.empty()) {
      EXPECT_EQ(r.NumDocOrigem, c.documento);
    }
  }
}

TEST_F(GuiasRetornoTest, ExtraFieldAlreadyInTheComplementaryInformationIsNotRepeated) {
  ASSERT_TRUE(guias.LoadFromString(Resultado(Guia(
      "<informacoesComplementares><informacao>Pedido CHAVE 123 de 2025</informacao></informacoesComplementares>" +
      Itens("<item><camposExtras><campoExtra><valor>CHAVE 123</valor></campoExtra></camposExtras></item>")))));
  // The extra value CHAVE 123 already occurs inside the complementary line, so it is not appended;
  // only the line and its CRLF remain.
  EXPECT_EQ(guias[0].GNRE().InfoComplementares, "Pedido CHAVE 123 de 2025\r\n");
}

TEST_F(GuiasRetornoTest, UnknownMunicipalitiesKeepTheirCodes) {
  struct Caso { const char* uf; const char* municipio; const char* nome; };
  // An unknown code, a missing UF, an empty code and a non-numeric code each leave the name equal
  // to the code as given.
  const Caso casos[] = {
      {"PR", "99999", "99999"},  // not in the table (the UF is loaded)
      {"XX", "06902", "06902"},  // no such UF
      {"PR", "", ""},
      {"PR", "AB", "AB"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.uf) + c.municipio);
    TGuiasRetorno g(&dono);
    ASSERT_TRUE(g.LoadFromString(Resultado(Guia(std::string("<contribuinteEmitente><municipio>") + c.municipio +
                                                "</municipio><uf>" + c.uf + "</uf></contribuinteEmitente>"))));
    EXPECT_EQ(g[0].GNRE().MunicipioEmitenteNome, c.nome);
    // The emitter element here has no identification, which gives kind 3.
    EXPECT_EQ(g[0].GNRE().TipoDocEmitente, 3);
  }
}

TEST_F(GuiasRetornoTest, Utf8DeclaredTextLosesItsDeclaration) {
  const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" +
                          Resultado(Guia("<contribuinteEmitente><razaoSocial>Ação</razaoSocial></contribuinteEmitente>"));
  // The declared UTF-8 text is read after its declaration is removed.
  ASSERT_TRUE(guias.LoadFromString(xml));
  EXPECT_EQ(guias[0].GNRE().RazaoSocialEmitente, "Ação");
  // Windows-1252 bytes are taken as such.
  ASSERT_TRUE(guias.LoadFromString(Resultado(Guia("<contribuinteEmitente><razaoSocial>A\xE7\xE3o</razaoSocial></contribuinteEmitente>"))));
  // The second load appends, so the undeclared guide is at index 1. It ends with the same text as
  // the declared one.
  EXPECT_EQ(guias[1].GNRE().RazaoSocialEmitente, "Ação");
}

TEST_F(GuiasRetornoTest, ConversionErrorsReachTheCallerAndEarlierGuidesStay) {
  // The second guide's due date has month 13, which cannot be converted.
  const std::string xml =
      Resultado(Guia("<identificadorGuia>1</identificadorGuia>") +
                Guia("<identificadorGuia>2</identificadorGuia>" + Itens("<item><dataVencimento>2025-13-01</dataVencimento></item>")));
  // A conversion failure propagates as an exception instead of a false result.
  EXPECT_THROW(guias.LoadFromString(xml), EZeltDFeException);
  // Both guides are in the collection after the throw, and the first is complete.
  ASSERT_EQ(guias.Count(), 2u);
  EXPECT_EQ(guias[0].GNRE().IdentificadorGuia, "1");
}

namespace {

// Builds a line of spaces and writes each value over it starting at its 1-based column. For
// example, {3, "11222333000181"} fills columns 3 to 16.
std::string Linha(size_t tamanho, std::initializer_list<std::pair<size_t, std::string>> campos) {
  std::string l(tamanho, ' ');
  for (const auto& [pos, valor] : campos) l.replace(pos - 1, valor.size(), valor);
  return l;
}

// Header record: type 0 in column 1, ambiente 2 in column 2, requester in columns 3-16 and lot
// protocol in columns 17-26.
std::string Cabecalho() { return Linha(27, {{1, "0"}, {2, "2"}, {3, "11222333000181"}, {17, "0000012345"}, {27, "2"}}); }

// Guide record of type 1, 1224 columns long, with its sequence number in columns 2-5. Amounts
// carry two implied decimals, so 000000000010050 at column 919 reads as 100.50, and the next three
// fields read as 1, 2 and 3.
std::string GuiaTexto(const std::string& tipoEmit, const std::string& docEmit, const std::string& tipoDest,
                      const std::string& docDest, const std::string& seq = "0001") {
  return Linha(1224, {{1, "1"}, {2, seq}, {6, "0"}, {7, "PR"}, {9, "100102"}, {15, tipoEmit}, {16, docEmit},
                      {32, "EMPRESA"}, {92, "RUA X"}, {152, "06902"}, {202, "SP"}, {204, "01310100"},
                      {212, "1133334444"}, {223, tipoDest}, {224, docDest}, {240, "50308"}, {290, "89"},
                      {545, "123"}, {563, "CONV"}, {593, "INFO"}, {893, "11112025"}, {901, "12112025"},
                      {909, "0"}, {910, "112025"}, {916, "001"}, {919, "000000000010050"},
                      {934, "000000000000100"}, {949, "000000000000200"}, {964, "000000000000300"},
                      {979, "85600000001"}, {1027, "8560"}, {1071, "1"}, {1072, "2025000000000017"},
                      {1088, "0000012301"}, {1098, "0"}});
}

}  // namespace

TEST_F(GuiasRetornoTest, TextFormGuidesCarryTheLotHeader) {
  // The header, two guide records and a 40-column type-2 record in between; the type-2 record adds
  // no guide. Document fields are 16 columns wide, with space padding before the digits.
  const std::string texto = Cabecalho() + "\r\n" + GuiaTexto("2", "  11222333000181", "1", "     12345678909") +
                            "\r\n" + Linha(40, {{1, "2"}, {2, "0001"}}) + "\r\n" +
                            GuiaTexto("1", "     12345678909", "2", "  11222333000181", "0002");
  ASSERT_TRUE(guias.LoadFromString(texto));
  ASSERT_EQ(guias.Count(), 2u);
  // The lot header is kept on the collection and also copied into each guide, as guias[1] shows
  // below.
  EXPECT_EQ(guias.InfoCabec().NumeroProtocoloLote, "0000012345");
  const TGNRERetorno& g = guias[0].GNRE();
  EXPECT_EQ(g.InfoCabec.Ambiente, 2);
  EXPECT_EQ(g.InfoCabec.IdentificadorSolicitante, "11222333000181");
  EXPECT_EQ(g.SequencialGuia, 1);
  EXPECT_EQ(g.UFFavorecida, "PR");
  EXPECT_EQ(g.CodReceita, 100102);
  EXPECT_EQ(g.DocEmitente, "11222333000181");
  EXPECT_EQ(g.DocDestinatario, "12345678909");
  EXPECT_EQ(g.MunicipioEmitenteNome, "06902");  // copies of the codes
  EXPECT_EQ(g.MunicipioDestinatarioNome, "50308");
  EXPECT_EQ(g.ValorPrincipal, Reais("100.50"));
  // Columns 934, 949 and 964 map to monetary update, interest and fine, in that order.
  EXPECT_EQ(g.AtualizacaoMonetaria, Reais("1"));
  EXPECT_EQ(g.Juros, Reais("2"));
  EXPECT_EQ(g.Multa, Reais("3"));
  // In the text form the due date stays as the raw ddmmyyyy digits, unlike the XML form.
  EXPECT_EQ(g.DataVencimento, "11112025");
  EXPECT_EQ(g.IdentificadorGuia, "0000012301");
  EXPECT_EQ(g.NumeroControle, "2025000000000017");
  EXPECT_EQ(guias[1].GNRE().DocEmitente, "12345678909");
  EXPECT_EQ(guias[1].GNRE().DocDestinatario, "11222333000181");
  EXPECT_EQ(guias[1].GNRE().InfoCabec.NumeroProtocoloLote, "0000012345");
}

// The document kind picks how much of the 16-column field is kept. CPF (1) keeps the last 11
// digits, so "XXXXX12345678909" gives 12345678909. CNPJ (2) keeps the last 14, kind 3 keeps all 16
// and kind 4 keeps nothing.
TEST_F(GuiasRetornoTest, TextFormDocumentPositionsByKind) {
  struct Caso { const char* tipo; const char* campo; const char* doc; };
  const Caso casos[] = {
      {"1", "XXXXX12345678909", "12345678909"},
      {"2", "XX11222333000181", "11222333000181"},
      {"3", "0000000000012345", "0000000000012345"},
      {"4", "0000000000012345", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.tipo);
    TGuiasRetorno g(&dono);
    ASSERT_TRUE(g.LoadFromString(GuiaTexto(c.tipo, c.campo, c.tipo, c.campo)));
    EXPECT_EQ(g[0].GNRE().DocEmitente, c.doc);
    EXPECT_EQ(g[0].GNRE().DocDestinatario, c.doc);
  }
}

// The text form can also arrive inside the resultado element. Its lines are split on a bare '\n',
// and leading spaces or tabs are dropped before the records are read.
TEST_F(GuiasRetornoTest, TextFormInsideTheStoredReplyAndIndented) {
  const std::string reply =
      "<ns1:TResultLote_GNRE xmlns:ns1=\"http://www.gnre.pe.gov.br\"><ns1:ambiente>1</ns1:ambiente>"
      "<ns1:resultado>" + Cabecalho() + "\n    " + GuiaTexto("2", "  11222333000181", "1", "     12345678909") +
      "\n\t" + GuiaTexto("2", "  11222333000181", "1", "     12345678909", "0002") + "</ns1:resultado></ns1:TResultLote_GNRE>";
  ASSERT_TRUE(guias.LoadFromString(reply));
  ASSERT_EQ(guias.Count(), 2u);
  EXPECT_EQ(guias[1].GNRE().SequencialGuia, 2);
  EXPECT_EQ(guias[1].GNRE().InfoCabec.NumeroProtocoloLote, "0000012345");
}

TEST_F(GuiasRetornoTest, TextFormResultAndFailures) {
  // Text that the reader does not accept in either form gives false rather than an exception.
  EXPECT_FALSE(guias.LoadFromString("qualquer coisa\r\n2 motivo"));
  // A header with no guide records is accepted and adds nothing.
  EXPECT_TRUE(guias.LoadFromString(Cabecalho()));
  EXPECT_EQ(guias.Count(), 0u);
  // "00X2" is not a number, so reading this record's sequence throws.
  std::string ruim = GuiaTexto("2", "  11222333000181", "1", "     12345678909", "00X2");
  EXPECT_THROW(guias.LoadFromString(GuiaTexto("2", "  11222333000181", "1", "     12345678909") + "\n" + ruim),
               std::exception);
  // The guide read before the bad record stays; the bad record adds none.
  EXPECT_EQ(guias.Count(), 1u);
}

TEST_F(GuiasRetornoTest, LoadFromFileDecidesTheSameWay) {
  const auto arquivo = pasta / "ret.xml";
  // LoadFromFile reads the file as-is, declaration and newline included, and picks the XML form
  // from the content.
  std::ofstream(arquivo, std::ios::binary) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" << Resultado(kCompleta);
  ASSERT_TRUE(guias.LoadFromFile(arquivo.string()));
  ASSERT_EQ(guias.Count(), 1u);
  EXPECT_EQ(guias[0].GNRE().MunicipioEmitenteNome, "Curitiba");
  // The same file is rewritten as the text form. The second load appends, making 2.
  std::ofstream(arquivo, std::ios::binary | std::ios::trunc) << Cabecalho() << "\r\n"
                                                             << GuiaTexto("2", "  11222333000181", "1", "     12345678909");
  ASSERT_TRUE(guias.LoadFromFile(arquivo.string()));
  EXPECT_EQ(guias.Count(), 2u);
}

TEST_F(GuiasRetornoTest, PrintingHandsTheGuideOrAllToThePrinter) {
  ASSERT_TRUE(guias.LoadFromString(Resultado(kCompleta)));
  // With no printer on the owner, both the collection and a single guide throw this message.
  EXPECT_EQ(Mensagem([&] { guias.Imprimir(); }), "Componente GNREGuia não associado.");
  EXPECT_EQ(Mensagem([&] { guias[0].ImprimirPDF(); }), "Componente GNREGuia não associado.");
  ImpressoraFalsa impressora;
  dono.Impressora = &impressora;
  guias.Imprimir();
  guias.ImprimirPDF();
  guias[0].Imprimir();
  // Whole-collection calls are recorded with "*", and a single guide's call with its identifier
  // 12345.
  EXPECT_EQ(impressora.Chamadas, (std::vector<std::string>{"Imprimir:*", "PDF:*", "Imprimir:12345"}));
  // Delete takes an index; removing the only guide leaves the collection empty.
  guias.Delete(0);
  EXPECT_EQ(guias.Count(), 0u);
}
