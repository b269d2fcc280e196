/*
 * Exercises TTResultLote_GNRE, which reads a GNRE batch result in two forms. With versao="2.00" on
 * the root, LerXml reads each guia element into resGuia and each motivo into resRejeicaoGuia.
 * Without that attribute it keeps the resultado text and, as the SOAP sample shows, reads it as
 * the fixed-width text form. Ler_Versao_1 parses that text directly: a header record,
 * 1224-character guide records and 393-character rejection records, each field at a fixed 1-based
 * position counted in characters. Motives point to their guide through SequencialGuia.
 */
#include <gtest/gtest.h>

#include "LeitorAmostras.h"
#include "common/Exceptions.h"
#include "document/GnreNamespace.h"
#include "document/ResultLoteGNRE.h"

using namespace zelt;

namespace {

// Every text passed here must parse, since the Parse result is dereferenced directly.
Currency Reais(const char* texto) { return *Currency::Parse(texto); }

// Only loads the reply into the reader; callers still run LerXml to fill the fields.
TTResultLote_GNRE Ler(const std::string& xml) {
  TTResultLote_GNRE r;
  r.Leitor.Arquivo = xml;
  return r;
}

// Two version 2.00 guides under the ns1 prefix. The first fills every emitter field, has one item
// with two documentoOrigem kinds and every valor kind, and has two informacao lines. The second
// has no emitter, two items and two rejection motives. A pdfGuias element closes the resultado.
const char* const kDuasGuias = R"(<ns1:TResultLote_GNRE xmlns:ns1="http://www.gnre.pe.gov.br">
<ns1:ambiente>2</ns1:ambiente><ns1:numeroRecibo>1234567890</ns1:numeroRecibo>
<ns1:situacaoProcess><ns1:codigo>403</ns1:codigo><ns1:descricao>Processado com pend&#xEA;ncia</ns1:descricao></ns1:situacaoProcess>
<ns1:resultado>
 <ns1:guia versao="2.00"><ns1:situacaoGuia>0</ns1:situacaoGuia><ns1:ufFavorecida>PA</ns1:ufFavorecida><ns1:tipoGnre>0</ns1:tipoGnre>
  <ns1:contribuinteEmitente><ns1:identificacao><ns1:CPF>12345678909</ns1:CPF></ns1:identificacao>
   <ns1:razaoSocial>A &amp; B</ns1:razaoSocial><ns1:endereco>RUA X</ns1:endereco><ns1:municipio>06902</ns1:municipio>
   <ns1:uf>PR</ns1:uf><ns1:cep>80000000</ns1:cep><ns1:telefone>4133334444</ns1:telefone></ns1:contribuinteEmitente>
  <ns1:itensGNRE>
   <ns1:item><ns1:receita>100102</ns1:receita><ns1:documentoOrigem tipo="05">999</ns1:documentoOrigem>
    <ns1:documentoOrigem tipo="10">1234</ns1:documentoOrigem><ns1:referencia><ns1:mes>11</ns1:mes><ns1:ano>2025</ns1:ano></ns1:referencia>
    <ns1:dataVencimento>2025-11-11</ns1:dataVencimento>
    <ns1:valor tipo="11">90.00</ns1:valor><ns1:valor tipo="12">10.00</ns1:valor><ns1:valor tipo="21">90.00</ns1:valor>
    <ns1:valor tipo="22">10.00</ns1:valor><ns1:valor tipo="31">1.00</ns1:valor><ns1:valor tipo="32">2.00</ns1:valor>
    <ns1:valor tipo="41">3.00</ns1:valor><ns1:valor tipo="42">4.00</ns1:valor><ns1:valor tipo="51">5.00</ns1:valor>
    <ns1:valor tipo="52">6.00</ns1:valor><ns1:valor tipo="99">7.00</ns1:valor>
    <ns1:contribuinteDestinatario><ns1:identificacao><ns1:CNPJ>11222333000181</ns1:CNPJ></ns1:identificacao></ns1:contribuinteDestinatario>
   </ns1:item>
  </ns1:itensGNRE>
  <ns1:valorGNRE>100.00</ns1:valorGNRE><ns1:identificadorGuia>0012345</ns1:identificadorGuia>
  <ns1:dataLimitePagamento>2025-11-11</ns1:dataLimitePagamento>
  <ns1:informacoesComplementares><ns1:informacao>linha 1</ns1:informacao><ns1:informacao>linha 2</ns1:informacao></ns1:informacoesComplementares>
  <ns1:nossoNumero>2025000000000017</ns1:nossoNumero><ns1:linhaDigitavel>8560</ns1:linhaDigitavel><ns1:codigoBarras>8560</ns1:codigoBarras>
  <ns1:qrcodePayload>00020101021226870014br.gov.bcb.pix2565qrpix.exemplo.gov.br/v2/cobv/9d36b84f-c70b-478f-b95c-12729b90ca255204000053039865802BR5903PIX6008BRASILIA62070503***6304ABCD</ns1:qrcodePayload>
 </ns1:guia>
 <ns1:guia versao="2.00"><ns1:situacaoGuia>1</ns1:situacaoGuia><ns1:ufFavorecida>SP</ns1:ufFavorecida>
  <ns1:itensGNRE><ns1:item><ns1:receita>100099</ns1:receita><ns1:valor tipo="11">50.00</ns1:valor></ns1:item>
   <ns1:item><ns1:receita>100102</ns1:receita><ns1:dataVencimento>2025-12-01</ns1:dataVencimento></ns1:item></ns1:itensGNRE>
  <ns1:valorGNRE>40.00</ns1:valorGNRE><ns1:identificadorGuia>7</ns1:identificadorGuia>
  <ns1:motivosRejeicao>
   <ns1:motivo><ns1:codigo>201</ns1:codigo><ns1:descricao>Esta UF n&#xE3;o gera GNRE online.</ns1:descricao><ns1:campo>ufFavorecida</ns1:campo></ns1:motivo>
   <ns1:motivo><ns1:codigo>205</ns1:codigo><ns1:descricao>Receita</ns1:descricao></ns1:motivo>
  </ns1:motivosRejeicao>
 </ns1:guia>
 <ns1:pdfGuias>JVBERi0=</ns1:pdfGuias>
</ns1:resultado></ns1:TResultLote_GNRE>)";

}  // namespace

TEST(ResultLoteGNRE, XmlFormReadsEveryGuideAndItsMotives) {
  auto r = Ler(kDuasGuias);
  ASSERT_TRUE(r.LerXml());
  EXPECT_EQ(r.ambiente, TTipoAmbiente::taHomologacao);
  EXPECT_EQ(r.numeroRecibo, "1234567890");
  EXPECT_EQ(r.codigo, 403);
  EXPECT_EQ(r.descricao, "Processado com pendência");
  EXPECT_EQ(r.pdfGuias, "JVBERi0=");
  // The XML form leaves resultado empty; only the text form stores it.
  EXPECT_EQ(r.resultado, "");
  ASSERT_EQ(r.resGuia.Count(), 2u);

  const auto& g1 = r.resGuia[0];
  // SequencialGuia numbers guides from 1 in document order.
  EXPECT_EQ(g1.SequencialGuia, 1);
  EXPECT_EQ(g1.Versao, TVersaoGNRE::ve200);
  EXPECT_EQ(g1.SituacaoGuia, "0");
  EXPECT_EQ(g1.UFFavorecida, "PA");
  EXPECT_EQ(g1.tipoGnre, "0");
  // Leading zeros of identificadorGuia are dropped: 0012345 reads as 12345.
  EXPECT_EQ(g1.IdentificadorGuia, "12345");
  EXPECT_EQ(g1.DataLimitePagamento, "2025-11-11");
  EXPECT_EQ(g1.NumeroControle, "2025000000000017");
  EXPECT_EQ(g1.RepresentacaoNumerica, "8560");
  EXPECT_EQ(g1.CodigoBarras, "8560");
  EXPECT_EQ(g1.qrcodePayload,
            "00020101021226870014br.gov.bcb.pix2565qrpix.exemplo.gov.br/v2/cobv/9d36b84f-c70b-478f-b95c-12729b90ca25"
            "5204000053039865802BR5903PIX6008BRASILIA62070503***6304ABCD");
  // Only the first informacao line is kept.
  EXPECT_EQ(g1.InfoComplementares, "linha 1");
  // A CPF identification gives type 1; the CNPJ of the recipient below gives type 2.
  EXPECT_EQ(g1.TipoDocEmitente, 1);
  EXPECT_EQ(g1.DocEmitente, "12345678909");
  EXPECT_EQ(g1.RazaoSocialEmitente, "A & B");
  EXPECT_EQ(g1.EnderecoEmitente, "RUA X");
  EXPECT_EQ(g1.MunicipioEmitente, "06902");
  EXPECT_EQ(g1.UFEmitente, "PR");
  EXPECT_EQ(g1.CEPEmitente, "80000000");
  EXPECT_EQ(g1.TelefoneEmitente, "4133334444");
  EXPECT_EQ(g1.CodReceita, 100102);
  EXPECT_EQ(g1.DataVencimento, "2025-11-11");
  EXPECT_EQ(g1.NumDocOrigem, "1234");  // only kinds 10, 22 and 24
  EXPECT_EQ(g1.TipoDocDestinatario, 2);
  EXPECT_EQ(g1.DocDestinatario, "11222333000181");
  // Month and year of the referencia are joined, month first, into one six-digit text.
  EXPECT_EQ(g1.MesAnoReferencia, "112025");
  // valor 11 replaces valorGNRE; every code lands in its own field.
  EXPECT_EQ(g1.ValorPrincipal, Reais("90"));
  EXPECT_EQ(g1.ValorFECP, Reais("10"));
  EXPECT_EQ(g1.ValorICMS, Reais("90"));
  EXPECT_EQ(g1.ValorFCP, Reais("10"));
  // Codes 31 and 32 fill the fine pair, 41 and 42 the interest pair, and 51 and 52 the monetary
  // update pair; code 99 is not checked here.
  EXPECT_EQ(g1.Multa, Reais("1"));
  EXPECT_EQ(g1.MultaFCP, Reais("2"));
  EXPECT_EQ(g1.Juros, Reais("3"));
  EXPECT_EQ(g1.JurosFCP, Reais("4"));
  EXPECT_EQ(g1.AtualizacaoMonetaria, Reais("5"));
  EXPECT_EQ(g1.AtualizacaoMonetariaFCP, Reais("6"));
  // The stored XML starts with a declaration and an outer guia element in the GNRE default
  // namespace, which wraps the original guide without its prefix; rfind at offset 0 tests that the
  // text starts this way.
  EXPECT_EQ(g1.XML.rfind(std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><guia versao=\"2.00\" xmlns=\"") +
                             GnreNamespace + "\"><guia versao=\"2.00\"><situacaoGuia>0</situacaoGuia>",
                         0),
            0u);
  // 14 is the length of the two closing tags, so this checks the end of the stored text.
  EXPECT_EQ(g1.XML.substr(g1.XML.size() - 14), "</guia></guia>");

  const auto& g2 = r.resGuia[1];
  EXPECT_EQ(g2.SequencialGuia, 2);
  EXPECT_EQ(g2.TipoDocEmitente, 0);  // no contribuinteEmitente
  EXPECT_EQ(g2.DocEmitente, "");
  EXPECT_EQ(g2.IdentificadorGuia, "7");
  EXPECT_EQ(g2.qrcodePayload, "");  // guides without PIX print as before
  // Later items overwrite earlier ones; valor 11 of the first item stays.
  EXPECT_EQ(g2.CodReceita, 100102);
  EXPECT_EQ(g2.DataVencimento, "2025-12-01");
  // 50 comes from the first item's valor 11; the second item has no valor and leaves the amount as
  // it was.
  EXPECT_EQ(g2.ValorPrincipal, Reais("50"));

  // Motives are gathered at the batch level, each tagged with the SequencialGuia of the guide that
  // carried it.
  ASSERT_EQ(r.resRejeicaoGuia.Count(), 2u);
  EXPECT_EQ(r.resRejeicaoGuia[0].SequencialGuia, 2);
  EXPECT_EQ(r.resRejeicaoGuia[0].CodMotivoRejeicao, 201);
  EXPECT_EQ(r.resRejeicaoGuia[0].DescMotivoRejeicao, "Esta UF não gera GNRE online.");
  EXPECT_EQ(r.resRejeicaoGuia[0].NomeCampo, "ufFavorecida");
  EXPECT_EQ(r.resRejeicaoGuia[1].SequencialGuia, 2);
  EXPECT_EQ(r.resRejeicaoGuia[1].CodMotivoRejeicao, 205);
  // A motive without campo gives an empty NomeCampo.
  EXPECT_EQ(r.resRejeicaoGuia[1].NomeCampo, "");
}

// The kind 4294967308 equals 2^32 + 12. Cut to 32 bits it would read as kind 12 and fill
// ValorFECP, so ValorFECP staying empty shows the kind is not truncated.
TEST(ResultLoteGNRE, ValueKindsBeyond32BitsFillNothing) {
  auto r = Ler("<TResultLote_GNRE versao=\"2.00\"><resultado><guia versao=\"2.00\"><itensGNRE><item>"
               "<valor tipo=\"4294967308\">5.00</valor><valor tipo=\"11\">1.00</valor></item></itensGNRE>"
               "</guia></resultado></TResultLote_GNRE>");
  ASSERT_TRUE(r.LerXml());
  ASSERT_EQ(r.resGuia.Count(), 1u);
  EXPECT_EQ(r.resGuia[0].ValorFECP, Currency());
  // The valid kind 11 that follows is still read.
  EXPECT_EQ(r.resGuia[0].ValorPrincipal, Reais("1.00"));
}

TEST(ResultLoteGNRE, RootAndFormChoice) {
  // The second case succeeds with an empty resultado. versao 2.00 without any resultado element
  // fails, and so does a root of another name. resultado holds the inner text of the resultado
  // element verbatim, or stays empty when there is none.
  struct Caso { std::string xml; bool ok; size_t guias; const char* resultado; };
  const Caso casos[] = {
      // Without versao="2.00" the text form is read even when guia elements are there.
      {"<TResultLote_GNRE><ambiente>1</ambiente><resultado><guia><situacaoGuia>0</situacaoGuia></guia></resultado>"
       "</TResultLote_GNRE>",
       true, 0, "<guia><situacaoGuia>0</situacaoGuia></guia>"},
      {"<TResultLote_GNRE><situacaoProcess><codigo>401</codigo></situacaoProcess><resultado></resultado></TResultLote_GNRE>",
       true, 0, ""},
      {"<TResultLote_GNRE versao=\"2.00\"><situacaoProcess><codigo>401</codigo></situacaoProcess></TResultLote_GNRE>",
       false, 0, ""},
      {"<TRetLote_GNRE><resultado></resultado></TRetLote_GNRE>", false, 0, ""},
  };
  for (const auto& c : casos) {
    auto r = Ler(c.xml);
    EXPECT_EQ(r.LerXml(), c.ok) << c.xml;
    EXPECT_EQ(r.resGuia.Count(), c.guias) << c.xml;
    EXPECT_EQ(r.resultado, c.resultado) << c.xml;
  }
}

// ---- text form ----

namespace {

// Texts placed at 1-based positions of a blank line, cut to `tamanho`.
std::string Linha(size_t tamanho, std::initializer_list<std::pair<size_t, std::string>> campos) {
  // 1224 is the full length of a guide record; rejection records are cut to 393 through tamanho.
  std::string l(1224, ' ');
  // replace overwrites exactly texto.size() characters from the 0-based offset pos - 1, so the
  // line keeps its length as long as each text fits.
  for (const auto& [pos, texto] : campos) l.replace(pos - 1, texto.size(), texto);
  // Cutting afterwards drops every field that starts past tamanho, which the length cases below
  // use to remove trailing fields.
  l.resize(tamanho);
  return l;
}

// A full guide record: type 1 at position 1, sequence 0002, then each field at its start position.
// The 15-digit valorPrincipal at 919 holds cents, so the default 000000000012345 reads as 123.45.
// Positions 934, 949 and 964 carry the monetary update, interest and fine the same way.
std::string GuiaTexto(size_t tamanho = 1224, const std::string& valorPrincipal = "000000000012345") {
  return Linha(tamanho, {{1, "1"}, {2, "0002"}, {6, "0"}, {7, "MG"}, {9, "100102"}, {15, "2"},
                         {16, "  11222333000181"}, {32, "EMPRESA"}, {92, "RUA A"}, {152, "BELO HORIZONTE"},
                         {202, "SP"}, {204, "01001000"}, {212, "1133334444"}, {223, "1"}, {224, "     12345678909"},
                         {240, "UBERLANDIA"}, {290, "PRODUTO"}, {545, "  NF 123"}, {563, "CONV"}, {593, "INFO#@#2"},
                         {893, "10102014"}, {901, "31102014"}, {909, "3"}, {910, "112014"}, {916, "005"},
                         {919, valorPrincipal}, {934, "000000000000100"}, {949, "000000000000200"},
                         {964, "000000000000300"}, {979, std::string(48, '8')}, {1027, std::string(44, '4')},
                         {1071, "3"}, {1072, "0000000000000042"}, {1088, "0000012301"}, {1098, "0"}, {1099, "RES"}});
}

}  // namespace

TEST(ResultLoteGNRE, TextFormRecordsAtTheirPositions) {
  TTResultLote_GNRE r;
  // The header record is type 0, identification kind 2, a 14-digit identifier, a 10-digit protocol
  // and ambiente 2, ended by CRLF. Then come the guide, a 393-character rejection record of type 2
  // and a type 9 trailer, each ended by LF.
  r.resultado = "0" "2" "11222333000181" "1411186653" "2\r\n" + GuiaTexto() + "\n" +
                Linha(393, {{1, "2"}, {2, "0002"}, {6, "c02_receita"}, {36, "205"}, {39, "A UF nao gera"}}) +
                "\n914111866530002abc\n";
  ASSERT_TRUE(r.Ler_Versao_1());
  EXPECT_EQ(r.resInfoCabec.TipoIdentificadoSolicitante, 2);
  EXPECT_EQ(r.resInfoCabec.IdentificadorSolicitante, "11222333000181");
  EXPECT_EQ(r.resInfoCabec.NumeroProtocoloLote, "1411186653");
  EXPECT_EQ(r.resInfoCabec.Ambiente, 2);

  ASSERT_EQ(r.resGuia.Count(), 1u);
  const auto& g = r.resGuia[0];
  // Text-form guides are tagged version 1.00, and TXT holds the whole record unchanged.
  EXPECT_EQ(g.Versao, TVersaoGNRE::ve100);
  EXPECT_EQ(g.TXT, GuiaTexto());
  // Identificador is the record type from position 1; SequencialGuia comes from positions 2 to 5.
  EXPECT_EQ(g.Identificador, 1);
  EXPECT_EQ(g.SequencialGuia, 2);
  EXPECT_EQ(g.SituacaoGuia, "0");
  EXPECT_EQ(g.UFFavorecida, "MG");
  EXPECT_EQ(g.CodReceita, 100102);
  // Identifiers are 16 characters wide and their leading blanks are trimmed, here and for the
  // recipient.
  EXPECT_EQ(g.TipoDocEmitente, 2);
  EXPECT_EQ(g.DocEmitente, "11222333000181");
  EXPECT_EQ(g.RazaoSocialEmitente, "EMPRESA");
  EXPECT_EQ(g.EnderecoEmitente, "RUA A");
  EXPECT_EQ(g.MunicipioEmitente, "BELO HORIZONTE");
  EXPECT_EQ(g.UFEmitente, "SP");
  EXPECT_EQ(g.CEPEmitente, "01001000");
  EXPECT_EQ(g.TelefoneEmitente, "1133334444");
  EXPECT_EQ(g.TipoDocDestinatario, 1);
  EXPECT_EQ(g.DocDestinatario, "12345678909");
  EXPECT_EQ(g.MunicipioDestinatario, "UBERLANDIA");
  EXPECT_EQ(g.Produto, "PRODUTO");
  EXPECT_EQ(g.NumDocOrigem, "  NF 123          ");  // taken as is
  EXPECT_EQ(g.Convenio, "CONV");
  EXPECT_EQ(g.InfoComplementares, "INFO#@#2");
  EXPECT_EQ(g.DataVencimento, "10102014");
  EXPECT_EQ(g.DataLimitePagamento, "31102014");
  EXPECT_EQ(g.PeriodoReferencia, "3");
  EXPECT_EQ(g.MesAnoReferencia, "112014");
  // The three-digit 005 parses as 5.
  EXPECT_EQ(g.Parcela, 5);
  EXPECT_EQ(g.ValorPrincipal, Reais("123.45"));
  // Each 15-digit value is read in cents: 000000000000100 is 1.00.
  EXPECT_EQ(g.AtualizacaoMonetaria, Reais("1"));
  EXPECT_EQ(g.Juros, Reais("2"));
  EXPECT_EQ(g.Multa, Reais("3"));
  EXPECT_EQ(g.RepresentacaoNumerica, std::string(48, '8'));
  EXPECT_EQ(g.CodigoBarras, std::string(44, '4'));
  // QtdeVias is the single digit at position 1071.
  EXPECT_EQ(g.QtdeVias, 3);
  EXPECT_EQ(g.NumeroControle, "0000000000000042");
  EXPECT_EQ(g.IdentificadorGuia, "0000012301");
  EXPECT_EQ(g.GuiaGeradaContingencia, 0);
  EXPECT_EQ(g.Reservado, "RES");

  ASSERT_EQ(r.resRejeicaoGuia.Count(), 1u);
  const auto& m = r.resRejeicaoGuia[0];
  EXPECT_EQ(m.Identificador, 2);
  EXPECT_EQ(m.SequencialGuia, 2);
  // NomeCampo spans 30 characters from position 6 and keeps its trailing blanks: 11 letters plus
  // 19 spaces.
  EXPECT_EQ(m.NomeCampo, "c02_receita" + std::string(19, ' '));
  EXPECT_EQ(m.CodMotivoRejeicao, 205);
  // The description runs from position 39 to 393, 355 characters: 13 of text plus 342 blanks.
  EXPECT_EQ(m.DescMotivoRejeicao, "A UF nao gera" + std::string(342, ' '));
}

TEST(ResultLoteGNRE, TextFormLineLengthsAndBadFields) {
  struct Caso { std::string resultado; bool ok; size_t guias; size_t motivos; };
  // A bad record ends the reading with false. Guides read before it stay, and later lines are not
  // read, so the valid guide after the 1097-character one is never counted. The two type-2 cases
  // fail on a non-digit code at position 36 and on a record that ends before its fields. Lines
  // starting with 9, unknown record types and blank lines are skipped.
  const Caso casos[] = {
      {"", true, 0, 0},
      {GuiaTexto(1098), true, 1, 0},                          // reserved area cut: empty text
      {GuiaTexto(1097) + "\n" + GuiaTexto(), false, 0, 0},    // contingency flag missing
      {GuiaTexto() + "\n" + GuiaTexto(900), false, 1, 0},     // the first guide stays
      {GuiaTexto(1224, "00000000000001x"), false, 0, 0},
      {GuiaTexto(1224, "000009999999999"), true, 1, 0},       // beyond 32 bits of cents
      {"20001c02_receita                   2x5texto", false, 0, 0},
      {"20001c02", false, 0, 0},
      {"9 trailer\nx\n   \n" + GuiaTexto(), true, 1, 0},
      {"   " + GuiaTexto(), true, 1, 0},                      // indented lines
      {"\t \t" + GuiaTexto() + "\n\t" + GuiaTexto(), true, 2, 0},  // tabs too
  };
  for (const auto& c : casos) {
    TTResultLote_GNRE r;
    r.resultado = c.resultado;
    EXPECT_EQ(r.Ler_Versao_1(), c.ok) << c.resultado.substr(0, 40);
    EXPECT_EQ(r.resGuia.Count(), c.guias) << c.resultado.substr(0, 40);
    EXPECT_EQ(r.resRejeicaoGuia.Count(), c.motivos);
  }
  TTResultLote_GNRE r;
  // 9999999999 cents is beyond 2^32, so this checks the value is kept in full as 99999999.99.
  r.resultado = GuiaTexto(1224, "000009999999999");
  ASSERT_TRUE(r.Ler_Versao_1());
  EXPECT_EQ(r.resGuia[0].ValorPrincipal, Reais("99999999.99"));
}

// Positions count characters: an accented name (UTF-8, or a line in
// Windows-1252) must not shift the fields after it.
TEST(ResultLoteGNRE, TextFormPositionsAreCharacters) {
  // acentos is the number of bytes each accented letter takes beyond one: one in UTF-8, none in
  // Windows-1252.
  struct Caso { const char* razao; const char* municipio; size_t acentos; };
  const Caso casos[] = {
      {"JOS\xC3\x89 & CIA", "S\xC3\x83O PAULO", 1},  // UTF-8: one extra byte per accented letter
      {"JOS\xC9 & CIA", "S\xC3O PAULO", 0},            // Windows-1252
  };
  for (const auto& c : casos) {
    // Each field filled to its width in characters.
    auto campo = [&](const std::string& t, size_t largura) { return t + std::string(largura + c.acentos - t.size(), ' '); };
    const std::string base = GuiaTexto();
    // Splices the names into the base record: positions 1-31 unchanged, the company name at 32-91,
    // the address at 92-151 from the base, the municipality at 152-201, and the rest of the record
    // from 202 on.
    const std::string linha =
        base.substr(0, 31) + campo(c.razao, 60) + base.substr(91, 60) + campo(c.municipio, 50) + base.substr(201);
    TTResultLote_GNRE r;
    // The rejection record must still be counted, which checks that reading goes on past the
    // accented line.
    r.resultado = linha + "\n" + Linha(393, {{1, "2"}, {2, "0002"}, {6, "c02_receita"}, {36, "205"}});
    ASSERT_TRUE(r.Ler_Versao_1()) << c.razao;
    ASSERT_EQ(r.resGuia.Count(), 1u);
    const auto& g = r.resGuia[0];
    // Both inputs yield UTF-8 text, so the Windows-1252 line is converted on reading.
    EXPECT_EQ(g.RazaoSocialEmitente, "JOS\xC3\x89 & CIA");
    EXPECT_EQ(g.EnderecoEmitente, "RUA A");
    EXPECT_EQ(g.MunicipioEmitente, "S\xC3\x83O PAULO");
    EXPECT_EQ(g.UFEmitente, "SP");
    EXPECT_EQ(g.CEPEmitente, "01001000");
    EXPECT_EQ(g.DocDestinatario, "12345678909");
    EXPECT_EQ(g.ValorPrincipal, Reais("123.45"));
    EXPECT_EQ(g.IdentificadorGuia, "0000012301");
    // Reservado sits at the end of the record, so reading it intact shows that no field shifted.
    EXPECT_EQ(g.Reservado, "RES");
    EXPECT_EQ(r.resRejeicaoGuia.Count(), 1u);
  }
}

// ---- sample replies ----

TEST(ResultLoteGNRE, SampleTextResult) {
  // A sample text reply with ambiente 0 in its header, two guides carrying the same data, and two
  // rejection records.
  CARREGAR_AMOSTRA(texto, "resultado_lote_v1.00_texto.txt");
  TTResultLote_GNRE r;
  r.resultado = texto;
  ASSERT_TRUE(r.Ler_Versao_1());
  EXPECT_EQ(r.resInfoCabec.TipoIdentificadoSolicitante, 2);
  EXPECT_EQ(r.resInfoCabec.IdentificadorSolicitante, "05607266000110");
  EXPECT_EQ(r.resInfoCabec.NumeroProtocoloLote, "1411186653");
  EXPECT_EQ(r.resInfoCabec.Ambiente, 0);
  ASSERT_EQ(r.resGuia.Count(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const auto& g = r.resGuia[i];
    // Sequences 1 and 2 follow the order of the records.
    EXPECT_EQ(g.SequencialGuia, static_cast<int>(i + 1));
    EXPECT_EQ(g.SituacaoGuia, "1");
    EXPECT_EQ(g.UFFavorecida, "DF");
    EXPECT_EQ(g.CodReceita, 123456);
    EXPECT_EQ(g.TipoDocEmitente, 3);
    EXPECT_EQ(g.DocEmitente, "0000100931575117");
    EXPECT_EQ(g.RazaoSocialEmitente, "TESTE TESTE");
    EXPECT_EQ(g.EnderecoEmitente, "AQAA A AAAAAAAAA");
    EXPECT_EQ(g.UFEmitente, "DF");
    EXPECT_EQ(g.CEPEmitente, "05339000");
    EXPECT_EQ(g.NumDocOrigem, "000001234567891111");
    EXPECT_EQ(g.Convenio, "1111111");
    EXPECT_EQ(g.DataVencimento, "01122014");
    EXPECT_EQ(g.PeriodoReferencia, "1");
    EXPECT_EQ(g.MesAnoReferencia, "122014");
    EXPECT_EQ(g.Parcela, 1);
    EXPECT_EQ(g.ValorPrincipal, Reais("10.01"));
    EXPECT_EQ(g.QtdeVias, 3);
    EXPECT_EQ(g.Reservado, "");
  }
  ASSERT_EQ(r.resRejeicaoGuia.Count(), 2u);
  // Only the second motive is checked in detail; it belongs to guide 2.
  EXPECT_EQ(r.resRejeicaoGuia[1].SequencialGuia, 2);
  EXPECT_EQ(r.resRejeicaoGuia[1].CodMotivoRejeicao, 205);
  EXPECT_EQ(r.resRejeicaoGuia[1].DescMotivoRejeicao, "A UF favorecida nao gera GNRE para a Receita informada.");
}

TEST(ResultLoteGNRE, SampleTextResultInsideItsSoapReply) {
  // This reply wraps the text form in SOAP with no versao attribute. LerXml therefore fills both
  // the envelope fields and the header, guide and rejection records parsed from resultado.
  CARREGAR_AMOSTRA(xml, "resultado_lote_v1.00_texto.soap.xml");
  auto r = Ler(xml);
  ASSERT_TRUE(r.LerXml());
  EXPECT_EQ(r.ambiente, TTipoAmbiente::taProducao);
  EXPECT_EQ(r.numeroRecibo, "0000000000");
  EXPECT_EQ(r.codigo, 403);
  EXPECT_EQ(r.descricao, "Lote Processado com pendencias");
  EXPECT_EQ(r.resInfoCabec.IdentificadorSolicitante, "00000000000000");
  EXPECT_EQ(r.resInfoCabec.NumeroProtocoloLote, "0000070008");
  ASSERT_EQ(r.resGuia.Count(), 1u);
  const auto& g = r.resGuia[0];
  EXPECT_EQ(g.UFFavorecida, "AC");
  EXPECT_EQ(g.RazaoSocialEmitente, "TESTE RAZAO SOCIAL");
  EXPECT_EQ(g.EnderecoEmitente, "RUA TESTE TESTE TESTE");
  EXPECT_EQ(g.CEPEmitente, "12345678");
  EXPECT_EQ(g.DataVencimento, "10102014");
  EXPECT_EQ(g.PeriodoReferencia, "3");
  EXPECT_EQ(g.MesAnoReferencia, "112014");
  EXPECT_EQ(g.Parcela, 5);
  // The stored record keeps all 1224 characters.
  EXPECT_EQ(g.TXT.size(), 1224u);
  ASSERT_EQ(r.resRejeicaoGuia.Count(), 1u);
  EXPECT_EQ(r.resRejeicaoGuia[0].CodMotivoRejeicao, 205);
}

TEST(ResultLoteGNRE, SampleXmlResult) {
  // A synthetic version 2.00 reply, read through the same XML path as kDuasGuias.
  CARREGAR_AMOSTRA(xml, "resultado_lote_v2.00_SINTETICO.xml");
  auto r = Ler(xml);
  ASSERT_TRUE(r.LerXml());
  EXPECT_EQ(r.ambiente, TTipoAmbiente::taHomologacao);
  EXPECT_EQ(r.numeroRecibo, "26000000000001");
  EXPECT_EQ(r.codigo, 403);
  EXPECT_EQ(r.descricao, "Processado com pendência");
  ASSERT_EQ(r.resGuia.Count(), 2u);
  const auto& g = r.resGuia[0];
  EXPECT_EQ(g.SituacaoGuia, "0");
  EXPECT_EQ(g.UFFavorecida, "PA");
  EXPECT_EQ(g.TipoDocEmitente, 2);
  EXPECT_EQ(g.DocEmitente, "11222333000181");
  EXPECT_EQ(g.RazaoSocialEmitente, "EMPRESA EXEMPLO LTDA");
  EXPECT_EQ(g.EnderecoEmitente, "RUA EXEMPLO, 100");
  EXPECT_EQ(g.MunicipioEmitente, "06902");
  EXPECT_EQ(g.CodReceita, 100102);
  EXPECT_EQ(g.NumDocOrigem, "1234");
  EXPECT_EQ(g.MesAnoReferencia, "112025");
  EXPECT_EQ(g.DataVencimento, "2025-11-11");
  EXPECT_EQ(g.ValorPrincipal, Reais("100"));
  EXPECT_EQ(g.ValorICMS, Reais("100"));
  EXPECT_EQ(g.TipoDocDestinatario, 1);
  EXPECT_EQ(g.DocDestinatario, "12345678909");
  EXPECT_EQ(g.IdentificadorGuia, "1");
  EXPECT_EQ(g.DataLimitePagamento, "2025-11-11");
  EXPECT_EQ(g.NumeroControle, "2025000000000017");
  // The digit line has 48 digits and the barcode 44, the same widths the text form reserves at
  // positions 979 and 1027.
  EXPECT_EQ(g.RepresentacaoNumerica, "856000000013000000001206251111202502000000000174");
  EXPECT_EQ(g.CodigoBarras, "85600000001000000001202511112025000000000017");
  EXPECT_EQ(r.resGuia[1].SituacaoGuia, "1");
  EXPECT_EQ(r.resGuia[1].ValorPrincipal, Reais("50"));
  ASSERT_EQ(r.resRejeicaoGuia.Count(), 1u);
  EXPECT_EQ(r.resRejeicaoGuia[0].SequencialGuia, 2);
  EXPECT_EQ(r.resRejeicaoGuia[0].CodMotivoRejeicao, 201);
  EXPECT_EQ(r.resRejeicaoGuia[0].DescMotivoRejeicao, "Esta UF não gera GNRE online.");
  EXPECT_EQ(r.resRejeicaoGuia[0].NomeCampo, "ufFavorecida");
}
