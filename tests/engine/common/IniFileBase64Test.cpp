/*
 * Exercises IniFile and the Base64 codec only through their public calls. The IniFile tests build
 * content either from text with FromText or through Write* calls. They then check the Read*
 * results, the serialized Text() and a round trip through a real file. The Base64 tests pair known
 * inputs with their encodings, check both directions, and list inputs the decoder must reject.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "common/Base64.h"
#include "common/IniFile.h"

using namespace zelt;

// The input mixes CRLF, LF and lone CR line ends, a leading UTF-8 byte-order mark, ';' and '#'
// comments, a key before any header, a line without '=', a duplicated key and a repeated section
// in another case. The expectations show that each of these is tolerated.
TEST(IniFile, SectionsAndKeysIgnoreCaseAndCommentsAreSkipped) {
  const IniFile ini = IniFile::FromText(
      "\xEF\xBB\xBF; comentario\r\n"
      "ignorada=antes de qualquer secao\r\n"
      "[GNRE_PE_P]\r\n"
      "  GnreRecepcao_2.00 = https://a/b?x=1  \r\n"
      "# outro comentario\n"
      "linha sem igual\n"
      "GnreRecepcao_2.00=duplicada\n"
      "[Outra]\rVazia=\r"
      "[gnre_pe_p]\nExtra=1\n");
  // Sections keep the spelling and order of their first appearance, so the later "[gnre_pe_p]"
  // merges into GNRE_PE_P instead of adding a third name.
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"GNRE_PE_P", "Outra"}));
  // The first occurrence of a duplicated key wins, and blanks around both key and value are
  // trimmed.
  EXPECT_EQ(ini.ReadString("gnre_pe_p", "GNRERECEPCAO_2.00", ""), "https://a/b?x=1");
  // Keys are listed in insertion order with each name once, and Extra comes from the merged
  // lower-case header.
  EXPECT_EQ(ini.ReadSection("GNRE_PE_P"), (std::vector<std::string>{"GnreRecepcao_2.00", "Extra"}));
  EXPECT_TRUE(ini.ValueExists("OUTRA", "vazia"));
  // A key present with an empty value yields "" rather than the default.
  EXPECT_EQ(ini.ReadString("Outra", "Vazia", "padrao"), "");
  EXPECT_EQ(ini.ReadString("Outra", "Falta", "padrao"), "padrao");
  // The key written before any header does not form an unnamed section.
  EXPECT_FALSE(ini.SectionExists(""));
}

// Integer parsing accepts a leading '+'. Trailing garbage, an empty value or overflow of int
// (99999999999) gives the default -1.
TEST(IniFile, NumbersAndBooleans) {
  const IniFile ini = IniFile::FromText(
      "[S]\nI1=42\nI2=-7\nI3=+3\nI4=12abc\nI5=\nI6=99999999999\nB1=1\nB2=0\nB3=TRUE\nB4=false\nB5=2\nB6="
      "sim\n");
  const std::pair<const char*, int> inteiros[] = {{"I1", 42}, {"I2", -7}, {"I3", 3}, {"I4", -1},
                                                  {"I5", -1}, {"I6", -1}, {"X", -1}};
  for (auto [chave, valor] : inteiros) EXPECT_EQ(ini.ReadInteger("S", chave, -1), valor) << chave;
  // The text that overflows int reads correctly as a 64-bit value.
  EXPECT_EQ(ini.ReadInt64("S", "I6", -1), 99999999999);
  // "0" and "false" in any case are false, while "1", "TRUE" and also "2" are true. "sim" is not
  // recognized, so it yields whatever default is passed (true here, false on the check after the
  // loop).
  const std::pair<const char*, bool> booleanos[] = {{"B1", true},  {"B2", false}, {"B3", true},
                                                    {"B4", false}, {"B5", true},  {"B6", true}};
  for (auto [chave, valor] : booleanos) EXPECT_EQ(ini.ReadBool("S", chave, true), valor) << chave;
  EXPECT_FALSE(ini.ReadBool("S", "B6", false));  // unreadable: the default
}

// Sections and keys keep the order in which they were first written. A write that matches section
// and key ignoring case replaces the value in place. Text() separates sections with a blank line,
// and WriteBool stores 1.
TEST(IniFile, WritesKeepOrderAndSurviveAFile) {
  IniFile ini;
  ini.WriteString("DFe", "UF", "PE");
  ini.WriteBool("GNRe", "Salvar", true);
  ini.WriteInteger("DFe", "Timeout", 5000);
  ini.WriteString("dfe", "uf", "SP");  // same key, other case: replaced in place
  EXPECT_EQ(ini.Text(), "[DFe]\nUF=SP\nTimeout=5000\n\n[GNRe]\nSalvar=1\n");

  // The process id in the name keeps parallel test processes from sharing one file.
  const auto arquivo =
      std::filesystem::temp_directory_path() / ("zelt_ini_" + std::to_string(::getpid()) + ".ini");
  ini.SaveToFile(arquivo.string());
  IniFile lida(arquivo.string());
  EXPECT_EQ(lida.Text(), ini.Text());
  lida.DeleteKey("DFe", "UF");
  // Names match ignoring case, so this call already removes [GNRe]. The second call shows that
  // erasing an absent section changes nothing.
  lida.EraseSection("gnre");
  lida.EraseSection("GNRE");
  // Removing the last section leaves no trailing blank line.
  EXPECT_EQ(lida.Text(), "[DFe]\nTimeout=5000\n");
  std::filesystem::remove(arquivo);
  EXPECT_FALSE(IniFile().LoadFromFile(arquivo.string()));
}

// Each value has blanks at an edge, quotes, '=' or ';', or is empty. Whatever form Text() gives
// it, FromText must recover it exactly despite the reader's trimming and comment handling.
TEST(IniFile, TextValuesSurviveTheFileForm) {
  const std::string valores[] = {" | ",     "\tinicio", "fim ", "\"citado\"", "\"", "\"meio",
                                 "a \"b\" c", "",         "x=y;z"};
  IniFile ini;
  for (size_t i = 0; i < std::size(valores); ++i) ini.WriteString("S", "K" + std::to_string(i), valores[i]);
  const IniFile lida = IniFile::FromText(ini.Text());
  for (size_t i = 0; i < std::size(valores); ++i)
    EXPECT_EQ(lida.ReadString("S", "K" + std::to_string(i), "<ausente>"), valores[i]) << i;
  // A hand-written quoted value keeps its inner blanks.
  EXPECT_EQ(IniFile::FromText("[S]\nK = \"  x \" \n").ReadString("S", "K", ""), "  x ");
}

// Worked example for the last case: the bytes FB FF 00 split into the 6-bit groups 62, 63, 60 and
// 0. Those map to '+', '/', '8' and 'A', which exercises the two non-alphanumeric symbols.
TEST(Base64, StandardAlphabetWithPadding) {
  const std::pair<std::string, std::string> casos[] = {
      {"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
      {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {std::string("\xFB\xFF\x00", 3), "+/8A"},
  };
  for (const auto& [dado, texto] : casos) {
    EXPECT_EQ(EncodeBase64(dado), texto);
    EXPECT_EQ(DecodeBase64(texto), dado) << texto;
  }
  // The 7 significant characters give one full 3-byte group plus 2 bytes, so "fooba" decodes
  // without its '='.
  EXPECT_EQ(DecodeBase64(" Zm9v\r\nYmE "), "fooba");  // whitespace ignored, padding missing
  // Rejected inputs are: a lone trailing character (6 bits cannot form a byte), '=' inside the
  // data, data after padding, and a character outside the alphabet.
  for (const char* ruim : {"Zm9vY", "Zm=v", "Zg==Zg==", "Z!9v"}) EXPECT_FALSE(DecodeBase64(ruim)) << ruim;
}
