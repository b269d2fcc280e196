/*
 * Tests the text helpers that prepare XML content. PrepararConteudoXml combines space trimming
 * (second argument), accent removal (third) and an optional line-break replacement (fourth) with
 * entity escaping; each helper is also tested alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "document/XmlTexto.h"

using namespace zelt;

namespace {

TEST(PrepararConteudoXml, AcentosEntidadesEspacosEQuebras) {
  EXPECT_EQ(PrepararConteudoXml("Açaí & Cia <Ltda>", true, true), "Acai &amp; Cia &lt;Ltda&gt;");
  EXPECT_EQ(PrepararConteudoXml("Rua A\r\nNº 5", true, true), "Rua AN 5");
  EXPECT_EQ(PrepararConteudoXml("  a    b  ", true, true), "a b");
  // With trimming off, inner and outer spaces are kept as written.
  EXPECT_EQ(PrepararConteudoXml("  a    b  ", false, true), "a    b");
  EXPECT_EQ(PrepararConteudoXml("\"O'Neil\"", true, true), "&quot;O&#39;Neil&quot;");
  // without accent removal: Windows-1252 letters stay, others become '?'
  EXPECT_EQ(PrepararConteudoXml("São Paulo \xE2\x82\xAC \xE4\xB8\xAD", true, false), "São Paulo € ?");
  EXPECT_EQ(PrepararConteudoXml("a\r\nb\rc", true, false, "\n"), "a\nb\nc");
}

TEST(RemoverAcentuacao, TabelaCompleta) {
  EXPECT_EQ(RemoverAcentuacao("ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞß"), "AAAAAAACEEEEIIIIDNOOOOOx0UUUUYbB");
  EXPECT_EQ(RemoverAcentuacao("àáâãäåæçèéêëìíîïðñòóôõö÷øùúûüýþÿ"), "aaaaaaaceeeeiiiionooooo/0uuuuyby");
  // tab, DEL and the 128..191 range (º, ª, €, NBSP) become spaces; BS, LF, CR stay
  EXPECT_EQ(RemoverAcentuacao("a\tb\x7F"
                              "cºdªe€f\xC2\xA0g\b\n\r"),
            "a b c d e f g\b\n\r");
  EXPECT_EQ(RemoverAcentuacao("x\xF0\x9F\x98\x80y"), "x?y");
}

TEST(ConverterEntidadesXml, Codificacao) {
  EXPECT_EQ(ConverterEntidadesXml("a&b<c>\"d'e"), "a&amp;b&lt;c&gt;&quot;d&#39;e");
  // Already escaped text is escaped again, so &amp; becomes &amp;amp;.
  EXPECT_EQ(ConverterEntidadesXml("&amp;"), "&amp;amp;");
  EXPECT_EQ(ConverterEntidadesXml("ção"), "ção");
}

// Decoding: the table of EntidadesXml in LeitorTest.cpp.

TEST(AjustarQuebrasDeLinha, Substituicoes) {
  EXPECT_EQ(AjustarQuebrasDeLinha("a\r\nb\rc\nd", "|"), "a|b|c|d");
  // An empty replacement simply deletes every kind of line break.
  EXPECT_EQ(AjustarQuebrasDeLinha("a\r\nb\rc\nd", ""), "abcd");
  EXPECT_EQ(AjustarQuebrasDeLinha("a\r\nb\rc\nd", "\n"), "a\nb\nc\nd");
  EXPECT_EQ(AjustarQuebrasDeLinha("a\r\n\r\nb", "<br/>"), "a<br/><br/>b");
  EXPECT_EQ(AjustarQuebrasDeLinha(" \r\n ", ""), " \r\n ");  // blank text unchanged
}

}  // namespace
