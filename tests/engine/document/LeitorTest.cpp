/*
 * Tests for the reply reader TLeitor and the entity decoder it shares with the writer. rExtrai
 * cuts the nth element of a tag out of the document or the level above into numbered levels and
 * Grupo. rCampo reads a tag's content from Grupo and converts it by field type into a TValorLido,
 * and rAtributo reads quoted attribute values from Grupo. Each test sets Arquivo or Grupo on a
 * fresh TLeitor before calling a reader, because the readers work on those fields. Most tests are
 * tables of input and expected result that print the input on failure, so a broken row can be
 * found.
 */
#include <gtest/gtest.h>

#include "common/Exceptions.h"
#include "common/XmlTexto.h"
#include "document/Leitor.h"

using namespace zelt;
using enum TTipoCampo;

namespace {

// Reads one field straight from a group, with no extraction step. A fresh reader on each call
// keeps state from an earlier case out of the next one. The cases with no stop tag rely on the
// default empty parada.
TValorLido Campo(const std::string& grupo, TTipoCampo tipo, const std::string& tag, const std::string& parada = "") {
  TLeitor l;
  l.Grupo = grupo;
  return l.rCampo(tipo, tag, parada);
}

// Builds an expected TDateTime with the time parts defaulting to zero, so DH(2025, 11, 11) is
// midnight of that day.
TDateTime DH(int a, int m, int d, int h = 0, int n = 0, int s = 0) { return TDateTime::EncodeDateTime(a, m, d, h, n, s); }

}  // namespace

TEST(LeitorExtrai, FindsTheNthElementAndStopsAfterTheLast) {
  struct Caso { const char* doc; const char* tag; int item; const char* esperado; };
  // The rows show the matching rules. item counts from 1, and asking past the last element gives
  // empty. Attributes on the opening tag stay in the result. guias does not match guia. A prefix
  // such as soap matches any soap:Name element. The tag is trimmed, and an empty tag finds
  // nothing.
  const Caso casos[] = {
      {"<r><guia>1</guia><guia>2</guia></r>", "guia", 1, "<guia>1</guia>"},
      {"<r><guia>1</guia><guia>2</guia></r>", "guia", 2, "<guia>2</guia>"},
      {"<r><guia>1</guia><guia>2</guia></r>", "guia", 3, ""},
      {"<r><guias><guia versao=\"2.00\">1</guia></guias></r>", "guia", 1, "<guia versao=\"2.00\">1</guia>"},
      {"<r><guias>x</guias></r>", "guia", 1, ""},
      {"<soap:Env a=\"1\"><x>1</x></soap:Env>", "soap", 1, "<soap:Env a=\"1\"><x>1</x></soap:Env>"},
      {"<soap:A>1</soap:A><soap:B>2</soap:B>", "soap", 2, "<soap:B>2</soap:B>"},
      {"<r><Guia>1</Guia></r>", "guia", 1, ""},          // case-sensitive
      {"<r><guia>1</r>", "guia", 1, ""},                 // never closed
      {"<r></guia><guia>2</guia></r>", "guia", 1, ""},   // closing before any opening
      {"<r><guia>1</guia></r>", "  guia ", 1, "<guia>1</guia>"},
      {"<r><guia>1</guia></r>", "", 1, ""},
  };
  for (const auto& c : casos) {
    TLeitor l;
    // Seeds level 1 with a known element, so the last check can tell whether a failed search
    // overwrote it.
    l.Arquivo = "<anterior>x</anterior>";
    l.rExtrai(1, "anterior");
    // The document is replaced only after seeding, and the level 1 search reads Arquivo anew.
    l.Arquivo = c.doc;
    EXPECT_EQ(l.rExtrai(1, c.tag, "", c.item), c.esperado) << c.doc << " / " << c.tag << " #" << c.item;
    // Grupo receives the same text as the return value, and that text is empty when the search
    // fails.
    EXPECT_EQ(l.Grupo, c.esperado);
    // A failed search keeps the level's last element.
    EXPECT_EQ(l.Nivel(1), *c.esperado ? c.esperado : "<anterior>x</anterior>");
  }
}

// Level n searches only inside level n-1's current element. c #2 inside the second b is <c>3</c>.
// c #3 fails because that b holds only two c elements, even though the document has a later
// <c>9</c> outside a.
TEST(LeitorExtrai, LevelsSearchTheLevelAboveAndRejectOutOfRangeLevels) {
  TLeitor l;
  l.Arquivo = "<a><b><c>1</c></b><b><c>2</c><c>3</c></b></a><c>9</c>";
  EXPECT_EQ(l.rExtrai(1, "a"), "<a><b><c>1</c></b><b><c>2</c><c>3</c></b></a>");
  EXPECT_EQ(l.rExtrai(2, "b", "", 2), "<b><c>2</c><c>3</c></b>");
  EXPECT_EQ(l.rExtrai(3, "c", "", 2), "<c>3</c>");
  EXPECT_EQ(l.rExtrai(3, "c", "", 3), "");
  // The failed level 3 search leaves level 2 as the b extraction set it.
  EXPECT_EQ(l.Nivel(2), "<b><c>2</c><c>3</c></b>");
  // Level 1 always starts again from the document.
  l.Arquivo = "<c>7</c>";
  EXPECT_EQ(l.rExtrai(1, "c"), "<c>7</c>");
  EXPECT_EQ(l.Nivel(0), "<c>7</c>");
  // Valid levels are 1 through 10. Levels 0 and 11 throw EZeltDFeException, and level 10 does not.
  EXPECT_THROW(l.rExtrai(0, "c"), EZeltDFeException);
  EXPECT_THROW(l.rExtrai(11, "c"), EZeltDFeException);
  EXPECT_NO_THROW(l.rExtrai(10, "c"));
}

TEST(LeitorCampo, FindsTheContentTheWayTheRepliesWriteIt) {
  // esperado states both the value and its kind: int64_t for integers and for empty or missing
  // dates, double for decimals, std::string for text, TDateTime for dates.
  struct Caso { const char* grupo; TTipoCampo tipo; const char* tag; const char* parada; TValorLido::Valor esperado; };
  // Unlike rExtrai, rCampo matches tags case-insensitively, so situacao finds Situacao. A parada
  // tag that is present ends the search, so b after stop reads 0. An absent stop tag lets the
  // whole group be searched. Self-closing or unclosed elements and longer names such as xy give
  // empty. Text is trimmed, and tcEsp keeps entity text as written. Dates accept the ISO, space,
  // T-with-offset and day/month/year forms listed.
  const Caso casos[] = {
      {"<valor tipo=\"11\">150.00</valor>", tcDe2, "valor", "", 150.0},
      {"<g><Situacao>3</Situacao></g>", tcStr, "situacao", "", std::string("3")},
      {"<g><a>1</a><stop/><b>2</b><STOP>x</STOP><b>3</b></g>", tcStr, "c", "stop", std::string("")},
      {"<g><a>1</a><stop>x</stop><b>2</b></g>", tcInt, "b", "stop", int64_t{0}},
      {"<g><b>2</b><stop>x</stop></g>", tcInt, "b", "stop", int64_t{2}},
      {"<g><b>2</b></g>", tcInt, "b", "ausente", int64_t{2}},
      {"<g><x>  texto  </x></g>", tcStr, "x", "", std::string("texto")},
      {"<g><x>a &amp;lt; b</x></g>", tcEsp, "x", "", std::string("a &amp;lt; b")},
      {"<g><x/><y>1</y></g>", tcStr, "x", "", std::string("")},
      {"<g><x a=\"1\"/><y>1</y></g>", tcStr, "x", "", std::string("")},
      {"<g><xy>1</xy></g>", tcStr, "x", "", std::string("")},
      {"<g><x>1</g>", tcStr, "x", "", std::string("")},
      {"<g><x tipo='1'>a>b</x></g>", tcStr, "x", "", std::string("a>b")},
      {"5</x>", tcInt, "x", "", int64_t{5}},  // a fragment that starts inside the element
      {"<g><n>-5</n></g>", tcInt, "n", "", int64_t{5}},
      {"<g><n>1.500</n></g>", tcInt, "n", "", int64_t{1500}},
      {"<g><n>0012345</n></g>", tcInt, "n", "", int64_t{12345}},
      {"<g><n>abc</n></g>", tcInt, "n", "", int64_t{0}},
      {"<g><n>99999999999</n></g>", tcInt, "n", "", int64_t{0}},
      {"<g><n>99999999999</n></g>", tcInt64, "n", "", int64_t{99999999999}},
      {"<g><n></n></g>", tcInt, "n", "", int64_t{0}},
      {"<g><v>1.234,56</v></g>", tcDe2, "v", "", 1234.56},
      {"<g><v>1,5</v></g>", tcDe2, "v", "", 1.5},
      {"<g><v>-7.25</v></g>", tcDe4, "v", "", -7.25},
      {"<g><v>abc</v></g>", tcDe2, "v", "", 0.0},
      {"<g><v>inf</v></g>", tcDe2, "v", "", 0.0},
      {"<g><v>+5.00</v></g>", tcDe2, "v", "", 5.0},
      {"<g><v>+-5.00</v></g>", tcDe2, "v", "", 0.0},  // a second sign does not read
      {"<g><v>-+5.00</v></g>", tcDe2, "v", "", 0.0},
      {"<g><v></v></g>", tcDe2, "v", "", 0.0},
      {"<g><d>2025-11-11</d></g>", tcDat, "d", "", DH(2025, 11, 11)},
      {"<g><d></d></g>", tcDat, "d", "", int64_t{0}},
      {"<g></g>", tcDatHor, "d", "", int64_t{0}},
      {"<g><d>2013-11-12 16:49:53</d></g>", tcDatHor, "d", "", DH(2013, 11, 12, 16, 49, 53)},
      {"<g><d>2013-11-12T16:49:53-03:00</d></g>", tcDatHor, "d", "", DH(2013, 11, 12, 16, 49, 53)},
      {"<g><d>12/11/2013 16:49:53</d></g>", tcDatHor, "d", "", DH(2013, 11, 12, 16, 49, 53)},
      {"<g><d>12/11/201316:49:53</d></g>", tcDatHor, "d", "", DH(2013, 11, 12, 16, 49, 53)},
      {"<g><d>2013-11-12T16:49</d></g>", tcDatHor, "d", "", DH(2013, 11, 12, 16, 49, 0)},
      // Before day 0 the time is subtracted: the day stays 1899-12-29.
      {"<g><d>1899-12-29T06:00:00</d></g>", tcDatHor, "d", "", TDateTime(-1.25)},
      {"<g><d>1500-01-01 12:00:00</d></g>", tcDatHor, "d", "", DH(1500, 1, 1, 12, 0, 0)},
      {"<g><h>08:30:15</h></g>", tcHor, "h", "", DH(1899, 12, 30, 8, 30, 15)},
      {"<g><d>20251111</d></g>", tcDatCFe, "d", "", DH(2025, 11, 11)},
      {"<g><h>083015</h></g>", tcHorCFe, "h", "", DH(1899, 12, 30, 8, 30, 15)},
      {"<g><d>11/12/2025</d></g>", tcDatVcto, "d", "", DH(2025, 12, 11)},
      {"<g><d>20251111083015</d></g>", tcDatHorCFe, "d", "", DH(2025, 11, 11, 8, 30, 15)},
      {"<g><d>11122025</d></g>", tcDatBol, "d", "", DH(2025, 12, 11)},
  };
  for (const auto& c : casos) {
    const TValorLido v = Campo(c.grupo, c.tipo, c.tag, c.parada);
    // The whole stored value is compared with the row's Valor, so the right number of the wrong
    // kind fails the row.
    EXPECT_TRUE(v.Dados() == c.esperado) << c.grupo << " / " << c.tag << " -> " << v.AsString();
  }
}

TEST(LeitorCampo, AmountsAcrossTheCurrencyRange) {
  struct Caso { const char* conteudo; bool intString; const char* esperado; };
  // With FloatIsIntString the digits carry two implied decimals: 5 reads as 0.05 and
  // 90000000000000001 as 900000000000000.01. The largest accepted amount is 922337203685477.58,
  // and one cent more throws on AsCurrency.
  const Caso casos[] = {
      {"900000000000000.00", false, "900000000000000.0000"},
      {"-900000000000000.01", false, "-900000000000000.0100"},
      {"922337203685477.58", false, "922337203685477.5800"},
      {"1.234,56", false, "1234.5600"},
      {"90000000000000001", true, "900000000000000.0100"},
      {"5", true, "0.0500"},
      {"922337203685477.59", false, ""},  // beyond the range: a conversion error
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.conteudo);
    TLeitor l;
    l.FloatIsIntString = c.intString;
    l.Grupo = std::string("<g><v>") + c.conteudo + "</v></g>";
    // An empty esperado marks the row that must throw instead of formatting.
    if (*c.esperado)
      EXPECT_EQ(l.rCampo(tcDe2, "v").AsCurrency().Format(4), c.esperado);
    else
      EXPECT_THROW(l.rCampo(tcDe2, "v").AsCurrency(), EZeltDFeException);
  }
}

TEST(LeitorCampo, IntegersWithin32Bits) {
  struct Caso { const char* texto; int64_t esperado; bool ok; };
  // 4294967308 is 2^32 + 12, so truncating it to 32 bits would give 12. AsInteger32 throws
  // instead, and it also throws for 2147483648, one past the maximum.
  const Caso casos[] = {
      {"12", 12, true}, {"-2147483648", -2147483648LL, true}, {"2147483647", 2147483647, true},
      {"4294967308", 0, false},  // would wrap to 12
      {"2147483648", 0, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    if (c.ok)
      EXPECT_EQ(TValorLido(std::string(c.texto)).AsInteger32(), c.esperado);
    else
      EXPECT_THROW(TValorLido(std::string(c.texto)).AsInteger32(), EZeltDFeException);
  }
}

// With FloatIsIntString, tcDe2 divides the integer by 100 and tcDe4 by 10000, so 12345 reads as
// 123.45 and 1.2345. Content that already has a dot reads as 0.
TEST(LeitorCampo, ImplicitDecimalsWhenFloatIsIntString) {
  TLeitor l;
  l.FloatIsIntString = true;
  l.Grupo = "<g><v>12345</v><w>12.5</w></g>";
  EXPECT_DOUBLE_EQ(l.rCampo(tcDe2, "v").AsFloat(), 123.45);
  EXPECT_DOUBLE_EQ(l.rCampo(tcDe4, "v").AsFloat(), 1.2345);
  EXPECT_DOUBLE_EQ(l.rCampo(tcDe2, "w").AsFloat(), 0.0);
}

TEST(LeitorCampo, UnreadableTypesAndBadDatesFail) {
  struct Caso { const char* conteudo; TTipoCampo tipo; const char* mensagem; };
  // Types rCampo cannot convert fail with a message giving the tag upper-cased in angle brackets,
  // followed by the raw content. The date rows check only that an exception occurs: bad month or
  // day, too few parts, a missing or out-of-range time, and the wrong layout for the CFe form.
  const Caso casos[] = {
      {"true", tcBoolStr, "Tag <CAMPO> com conteúdo inválido. true"},
      {"abc", tcStrOrig, "Tag <CAMPO> com conteúdo inválido. abc"},
      {"12", tcNumStr, "Tag <CAMPO> com conteúdo inválido. 12"},
      {"", tcDe1, "Tag <CAMPO> com conteúdo inválido. "},
      {"2025-xx-11", tcDat, nullptr},
      {"2025-13-11", tcDat, nullptr},
      {"2025-02-30", tcDat, nullptr},
      {"2025-1", tcDat, nullptr},
      {"2013-11-12", tcDatHor, nullptr},   // the time is not optional
      {"2013-11-12 25:00:00", tcDatHor, nullptr},
      {"8:30:15", tcHor, nullptr},
      {"2025-11-11", tcDatCFe, nullptr},
  };
  for (const auto& c : casos) {
    try {
      Campo(std::string("<g><campo>") + c.conteudo + "</campo></g>", c.tipo, "campo");
      // Reaching here means nothing was thrown. Only EZeltDFeException is caught, so any other
      // exception type also fails the test.
      ADD_FAILURE() << "no error for " << c.conteudo;
    } catch (const EZeltDFeException& e) {
      // A null message means the row checks only the exception type.
      if (c.mensagem) {
        EXPECT_STREQ(e.what(), c.mensagem);
      }
    }
  }
}

// The one entity decoder, through both of its callers: the reply reader's
// fields (DesfazerEscapesXml, rCampo) and the writer's text routine
// (ConverterEntidadesXml decoding).
TEST(EntidadesXml, OneDecoderForTheReaderAndTheWriter) {
  struct Caso { const char* entrada; const char* esperado; };
  // Decoding is one pass, so &amp;lt; becomes &lt; and not <. Numeric references in hex or decimal
  // become UTF-8 text. Named entities outside the listed set, other letter case such as &AMP;, and
  // references without their semicolon are kept as written.
  const Caso casos[] = {
      {"A &amp;amp; B", "A &amp; B"},
      {"&#x41;&#x42;", "AB"},
      {"&amp;lt;", "&lt;"},  // one pass
      {"&lt;b&gt; &quot;x&quot; &#39;y&apos;", "<b> \"x\" 'y'"},
      {"&lt;a&gt; &amp; &quot;b&quot; &#39;c&apos; &#45;", "<a> & \"b\" 'c' -"},
      {"j&#xE1; &#xe7;&#xF5;es", "já ções"},
      {"&#x20AC; &#x80;", "€ €"},
      {"&#xZZ; fim", "ZZ fim"},
      {"&#x41 sem fim", "&#x41 sem fim"},
      {"&#233;", "é"},
      {"&#abc; &nbsp; & sozinho", "&#abc; &nbsp; & sozinho"},
      {"&#x0; &#xD800;", "0 D800"},
      {"&ccedil;&atilde;o &Ccedil;&Atilde;O", "ção ÇÃO"},
      {"&aacute;&Aacute;&acirc;&Acirc;&agrave;&Agrave;&eacute;&Eacute;&ecirc;&Ecirc;", "áÁâÂàÀéÉêÊ"},
      {"&iacute;&Iacute;&oacute;&Oacute;&otilde;&Otilde;&ocirc;&Ocirc;", "íÍóÓõÕôÔ"},
      {"&uacute;&Uacute;&uuml;&Uuml;", "úÚüÜ"},
      {"&AMP; &nbsp; &#xE1;", "&AMP; &nbsp; á"},  // unknown or other case: kept
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.entrada);
    // All four routes must give the same text for every row.
    EXPECT_EQ(DecodificarEntidadesXml(c.entrada), c.esperado);
    EXPECT_EQ(DesfazerEscapesXml(c.entrada), c.esperado);
    EXPECT_EQ(Campo(std::string("<g><x>") + c.entrada + "</x></g>", tcStr, "x").AsString(), c.esperado);
    EXPECT_EQ(ConverterEntidadesXml(c.entrada, true), c.esperado);
  }
  // What only the reader does: character data sections and blanks at the ends.
  const Caso leitor[] = {
      {"<![CDATA[ a &amp; <b> ]]>", "a &amp; <b>"},
      {"x <![CDATA[1]]> y ]]>", "x 1 y ]]>"},
      {"  espaços  ", "espaços"},
  };
  for (const auto& c : leitor) {
    EXPECT_EQ(DesfazerEscapesXml(c.entrada), c.esperado) << c.entrada;
    EXPECT_EQ(Campo(std::string("<g><x>") + c.entrada + "</x></g>", tcStr, "x").AsString(), c.esperado);
  }
  // What only the writer's routine does: octets that are not UTF-8.
  struct CasoTexto {
    const char* entrada;
    bool isUtf8;
    const char* esperado;
  };
  // With isUtf8 true, octets that are not valid UTF-8 are still converted, as the first row's note
  // says. With false, each octet becomes its own character, so a valid UTF-8 pair comes out as two
  // characters.
  const CasoTexto escritor[] = {
      {"a\xE7\xE3o &amp;", true, "ação &"},  // not UTF-8: read as Windows-1252
      {"\xC3\xA7", false, "Ã§"},             // 8-bit input
  };
  for (const auto& c : escritor)
    EXPECT_EQ(ConverterEntidadesXml(c.entrada, true, c.isUtf8), c.esperado) << c.entrada;
}

TEST(LeitorAtributo, ReadsQuotedValuesCaseSensitively) {
  struct Caso { const char* grupo; const char* atributo; const char* tag; const char* esperado; };
  // The attribute name works with or without its trailing =. Names match case-sensitively, and
  // blanks around = and single quotes are accepted. A tag narrows the search to that element. An
  // absent tag falls back to the group. If the named element lacks the attribute, one on an
  // earlier element is returned. Entities in the value are decoded. Unclosed or unquoted values, a
  // blank name and a missing attribute all give empty.
  const Caso casos[] = {
      {"<valor tipo=\"11\">150.00</valor>", "tipo=", "valor", "11"},
      {"<valor tipo=\"11\">150.00</valor>", "tipo", "", "11"},
      {"<valor TIPO=\"11\">150.00</valor>", "tipo", "", ""},
      {"<valor tipo = '12'>1</valor>", "tipo", "", "12"},
      {"<r codigo=\"1\"><valor codigo=\"2\"/></r>", "codigo", "valor", "2"},
      {"<r><valor codigo=\"2\"/></r>", "codigo", "ausente", "2"},
      {"<r codigo=\"1\"><valor/></r>", "codigo", "valor", "1"},  // only an earlier one
      {"<r descricao=\"A &amp; B &#xC7;\"/>", "descricao", "", "A & B Ç"},
      {"<r a=\"\"/>", "a", "", ""},
      {"<r a=\"sem fim/>", "a", "", ""},
      {"<r a=sem/>", "a", "", ""},
      {"<r a=\"1\"/>", "  ", "", ""},
      {"<r/>", "a", "", ""},
  };
  for (const auto& c : casos) {
    TLeitor l;
    l.Grupo = c.grupo;
    EXPECT_EQ(l.rAtributo(c.atributo, c.tag), c.esperado) << c.grupo << " / " << c.atributo;
  }
}

TEST(LeitorTexto, PosLast) {
  // PosLast returns the 1-based start of the last match: in <a>b>c the last > is the fifth
  // character, and in abab the last ab starts at 3. A missing or empty needle gives 0.
  EXPECT_EQ(PosLast(">", "<a>b>c"), 5u);
  EXPECT_EQ(PosLast("x", "<a>"), 0u);
  EXPECT_EQ(PosLast("", "<a>"), 0u);
  EXPECT_EQ(PosLast("ab", "abab"), 3u);
}
