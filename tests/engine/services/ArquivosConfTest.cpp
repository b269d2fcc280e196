/*
 * Tests how TArquivosConfGNRE builds folder paths: configured folders are trimmed and end with a
 * separator, the day flag is tied to the month flag, and GetPath joins CNPJ, IE, model, year,
 * month, day and the literal in a fixed order. Each fixture owns an AmbienteTeste, whose Dir()
 * prefixes the default folders, and a TConfiguracoesGNRE tied to a FakeOwner. Further cases cover
 * the order freezing on first use and download folders named after a company.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "FakeOwner.h"
#include "services/Configuracoes.h"

using namespace zelt;
using namespace zelt::testing;

namespace {

// Members initialise in declaration order: ambiente and owner exist before conf takes &owner, and
// arq binds to conf only after conf is built.
class ArquivosConfTest : public ::testing::Test {
 protected:
  AmbienteTeste ambiente;
  FakeOwner owner;
  TConfiguracoesGNRE conf{&owner};
  TArquivosConfGNRE& arq = conf.Arquivos();
  const std::string B = ambiente.Dir() + "base";
  // 15 March 2024 yields the 202403 month folder, or /2024/03/15 when year, month and day are all
  // split.
  const TDateTime k15Mar2024 = TDateTime::EncodeDate(2024, 3, 15);
};

TEST_F(ArquivosConfTest, FoldersAreTrimmedAndEndWithASeparator) {
  EXPECT_EQ(arq.PathSalvar(), ambiente.Dir() + "Docs/");
  EXPECT_EQ(arq.PathSchemas(), ambiente.Dir() + "Schemas/");
  EXPECT_EQ(arq.IniServicos(), ambiente.Dir() + "ZeltGNREServicos.ini");

  arq.SetPathSalvar("  /dados/gnre  ");
  EXPECT_EQ(arq.PathSalvar(), "/dados/gnre/");
  arq.SetPathSchemas("/dados/schemas/");
  EXPECT_EQ(arq.PathSchemas(), "/dados/schemas/");

  // Without an owner the default folder is empty, yet the setter still trims and appends the
  // separator.
  TConfiguracoesGNRE semOwner;
  EXPECT_EQ(semOwner.Arquivos().PathSalvar(), "");
  semOwner.Arquivos().SetPathSalvar(" x ");
  EXPECT_EQ(semOwner.Arquivos().PathSalvar(), "x/");
}

// Turning day on forces month on, and turning month off clears day too.
TEST_F(ArquivosConfTest, DayFolderImpliesMonthFolder) {
  arq.SetSepararPorMes(false);
  arq.SetSepararPorDia(true);
  EXPECT_TRUE(arq.SepararPorMes());
  EXPECT_TRUE(arq.SepararPorDia());
  arq.SetSepararPorMes(false);
  EXPECT_FALSE(arq.SepararPorMes());
  EXPECT_FALSE(arq.SepararPorDia());
}

TEST_F(ArquivosConfTest, GetPathJoinsCNPJMonthAndLiteral) {
  arq.SetSepararPorCNPJ(true);
  arq.SetSepararPorMes(true);
  // Punctuation is stripped from the CNPJ, so 12.345.678/0001-95 becomes 12345678000195; GetPath
  // also creates the folder it returns.
  EXPECT_EQ(arq.GetPath(B, "GNRE", "12.345.678/0001-95", "", k15Mar2024), B + "/12345678000195/202403");
  EXPECT_TRUE(std::filesystem::is_directory(B + "/12345678000195/202403"));

  // A fresh configuration is used because the part order is fixed by the first GetPath call (see
  // OrderIsFrozenAfterTheFirstUse).
  TConfiguracoesGNRE outra{&owner};
  outra.Arquivos().SetSepararPorCNPJ(true);
  outra.Arquivos().SetSepararPorMes(true);
  outra.Arquivos().SetAdicionarLiteral(true);
  EXPECT_EQ(outra.Arquivos().GetPath(B, "GNRE", "12.345.678/0001-95", "", k15Mar2024),
            B + "/12345678000195/202403/GNRE");
}

TEST_F(ArquivosConfTest, GetPathFlagCombinations) {
  struct Case {
    const char* nome;
    bool cnpj, ie, modelo, ano, mes, dia, literal;
    std::string cnpjDado, modeloDado, esperado;
  };
  // With the year split, the month is only 03, not 202403. IE 123.456-7 keeps its digits, 1234567.
  // An empty CNPJ with the flag on falls back to 11222333000181, and an empty model to GNRE. The
  // literal comes last.
  const Case cases[] = {
      {"nenhuma parte", false, false, false, false, false, false, false, "1", "", ""},
      {"ano, mes e dia", false, false, false, true, true, true, false, "", "", "/2024/03/15"},
      {"ano apenas", false, false, false, true, false, false, false, "", "", "/2024"},
      {"ordem fixa das partes", true, true, true, true, true, false, true, "12345678000195", "NFe",
       "/12345678000195/1234567/NFe/2024/03/LIT"},
      {"CNPJ do certificado", true, false, false, false, false, false, false, "", "", "/11222333000181"},
      {"modelo do componente", false, false, true, false, false, false, false, "", "", "/GNRE"},
  };
  for (const Case& c : cases) {
    TConfiguracoesGNRE conf2{&owner};
    TArquivosConf& a = conf2.Arquivos();
    a.SetSepararPorCNPJ(c.cnpj);
    a.SetSepararPorIE(c.ie);
    a.SetSepararPorModelo(c.modelo);
    a.SetSepararPorAno(c.ano);
    a.SetSepararPorMes(c.mes);
    a.SetSepararPorDia(c.dia);
    a.SetAdicionarLiteral(c.literal);
    EXPECT_EQ(a.GetPath(B, "LIT", c.cnpjDado, "IE 123.456-7", k15Mar2024, c.modeloDado), B + c.esperado)
        << c.nome;
  }
}

TEST_F(ArquivosConfTest, DateZeroMeansNowAndEmptyBaseMeansPathSalvar) {
  arq.SetSepararPorDia(true);
  // Empty base means PathSalvar, and a zero date means now. The expected 202405/02 assumes the
  // clock reads 2 May 2024. The day flag brings the month folder with it.
  EXPECT_EQ(arq.GetPath("", "X"), ambiente.Dir() + "Docs/202405/02");
}

// The literal is not added again when the last folder already has that name, with or without a
// trailing separator.
TEST_F(ArquivosConfTest, LiteralAlreadyLastIsNotRepeated) {
  arq.SetAdicionarLiteral(true);
  arq.SetPathGNRE(B + "/GNRE");
  EXPECT_EQ(arq.GetPathGNRE(), B + "/GNRE");
  arq.SetPathGNRE(B + "/GNRE/");
  EXPECT_EQ(arq.GetPathGNRE(), B + "/GNRE/");
  // Only a whole folder name counts as the literal.
  arq.SetPathGNRE(B + "/MEUGNRE");
  EXPECT_EQ(arq.GetPathGNRE(), B + "/MEUGNRE/GNRE");
}

// The first GetPath records the order from the flags set at that moment, so enabling model and
// disabling CNPJ afterwards changes nothing.
TEST_F(ArquivosConfTest, OrderIsFrozenAfterTheFirstUse) {
  arq.SetSepararPorCNPJ(true);
  EXPECT_EQ(arq.GetPath(B, "", "12345678000195", "", k15Mar2024), B + "/12345678000195");
  arq.SetSepararPorModelo(true);
  arq.SetSepararPorCNPJ(false);
  EXPECT_EQ(arq.GetPath(B, "", "12345678000195", "", k15Mar2024), B + "/12345678000195");
  EXPECT_EQ(arq.OrdenacaoPath(), (TOrdenacaoPath{{TTagOrdenacaoPath::opCNPJ}}));

  // An explicit order is followed as given.
  arq.OrdenacaoPath() = {
      {TTagOrdenacaoPath::opIE}, {TTagOrdenacaoPath::opNenhum}, {TTagOrdenacaoPath::opCNPJ}};
  // opNenhum contributes no folder, so only IE 987 and then the CNPJ appear.
  EXPECT_EQ(arq.GetPath(B, "", "12345678000195", "987", k15Mar2024), B + "/987/12345678000195");
}

// With SepararPorNome, the name is reduced to its letters and digits. Windows-1252 bytes come out
// as UTF-8, and a name left empty adds no folder. The literal Down always ends the path, and
// PathDownload becomes PathSalvar plus a separator.
TEST_F(ArquivosConfTest, DownloadFolderStartsFromPathSalvarAndTheName) {
  arq.SetPathSalvar(B);
  arq.DownloadDFe().SepararPorNome = true;
  arq.SetAdicionarLiteral(true);
  struct Case {
    std::string nome, pasta;
  };
  const Case cases[] = {
      {"Açaí & Cia. Ltda", "/AçaíCiaLtda"},
      // No-break space, ordinal indicator, en dash: only the letters and digits stay.
      {"Loja\u00a0Nº 5 \u2013 Centro", "/LojaNº5Centro"},
      {"Peças 10×20° «Sul»", "/Peças1020Sul"},
      {"A\xE7\xFA" "car", "/Açúcar"},  // Windows-1252 bytes
      {"&&", ""},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(arq.GetPathDownload(c.nome, "", "", k15Mar2024), B + c.pasta + "/Down") << c.nome;
  EXPECT_EQ(arq.DownloadDFe().PathDownload, B + "/");
}

}  // namespace
