/*
 * Unit tests for the text routines: accent removal, XML text cleanup, digit extraction and zero
 * padding, point-decimal parsing under a Brazilian locale, ISO date parsing by fixed positions,
 * numeric version comparison, MD5 and the daily support password under a fixed clock, dot-grouped
 * counts and line-break normalization. Tests that change global state, the default QLocale or the
 * fixed clock, set it back at their end so later tests see the defaults.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "QtPrinters.h"
#include "RecordingDialogService.h"
#include "common/Clock.h"
#include "text/Rotinas.h"

using namespace quarvo;

namespace {

TEST(RotinasTest, TextRoutines) {
  // Only the listed accented letters are mapped; è and ñ pass through unchanged, as the last word
  // shows.
  EXPECT_EQ(TrocarAcentos("ÁÂÃÀáâãà ÉÊéê Íí ÓÕÔóõô ÚÜúü Çç èñ"), "AAAAaaaa EEee Ii OOOooo UUuu Cc èñ");
  struct Caso {
    QString entrada;
    QString esperado;
  };
  const Caso limpar[] = {
      {"Ação è", "Acao  "},  // è is not in the table: a blank keeps the length
      {"Nº 5 – ok", "N  5   ok"},
      {"😀x", "  x"},  // a character outside the BMP is two units, two blanks
      {"", ""},
  };
  for (const auto& c : limpar) {
    SCOPED_TRACE(c.entrada.toStdString());
    EXPECT_EQ(LimparTextoXml(c.entrada), c.esperado);
    // The length is checked apart from the text: each removed UTF-16 unit becomes one blank, so
    // every other character keeps its position.
    EXPECT_EQ(LimparTextoXml(c.entrada).size(), c.entrada.size());
  }
  EXPECT_EQ(SomenteNumeros("12.345.678/0001-9x"), "1234567800019");
  // Blanks are trimmed before padding, so " 42" becomes "00042"; a longer value is kept whole
  // rather than cut, and blanks alone give only zeros.
  EXPECT_EQ(ZerosEsquerda(" 42", 5), "00042");
  EXPECT_EQ(ZerosEsquerda("123456", 5), "123456");
  EXPECT_EQ(ZerosEsquerda("  ", 3), "000");
}

TEST(RotinasTest, PointDecimalsIgnoreTheLocale) {
  // The Brazilian locale uses a comma for decimals, so a parse that followed the locale would fail
  // the "10.125" row.
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  struct Caso {
    const char* texto;
    int64_t raw;
    double real;
  };
  const Caso casos[] = {
      {"10.125", 101250, 10.125},
      {"1,5", 0, 0},  // a comma is not a decimal separator
      {"", 0, 0},
      {"   ", 0, 0},
      {"abc", 0, 0},
      {"1.000.000", 0, 0},  // nor is grouping accepted
      {" 12.5 ", 125000, 12.5},
      {"-0.01", -100, -0.01},
      {"+3", 30000, 3},
      {".5", 5000, 0.5},
      {"1e2", 1000000, 100},
      {"12345678901.99", 123456789019900, 12345678901.99},
      {"0.00005", 0, 0.00005},  // tie: rounds to the even 0
      {"0.00015", 2, 0.00015},  // tie: rounds to the even 2
      {"0.000151", 2, 0.000151},
      {"-0.00025", -2, -0.00025},
      {"2.00025000001", 20003, 2.00025000001},
      {"99999999999999999999", 0, 1e20},  // beyond Currency: 0
      {"inf", 0, 0},
      {"nan", 0, 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    // Raw is the Currency value times 10000 (10.125 gives 101250), rounded half to even at the
    // fourth decimal (-0.00025 gives -2.5, then -2), and 0 for text that doesn't parse or is out
    // of range.
    EXPECT_EQ(StrToCurrPonto(c.texto).Raw(), c.raw);
    EXPECT_DOUBLE_EQ(StrToFloatPonto(c.texto), c.real);
  }
  // Restores the C locale so the tests that follow are not affected.
  QLocale::setDefault(QLocale::c());
}

TEST(RotinasTest, IsoDatesByFixedPositions) {
  EXPECT_EQ(StrISOToDateTime("2024-05-02T15:52:07"), zelt::TDateTime::EncodeDateTime(2024, 5, 2, 15, 52, 7));
  // Only positions matter: "/", " " and "." stand where "-", "T" and ":" would, and the trailing
  // offset is ignored.
  EXPECT_EQ(StrISOToDateTime("2024/05/02 15.52.07-03:00"),
            zelt::TDateTime::EncodeDateTime(2024, 5, 2, 15, 52, 7));
  // Each of these throws: an impossible day, a date without a time, hour 24, non-digits in the
  // year, and empty text.
  for (const char* ruim :
       {"2024-02-30T10:00:00", "2024-05-02", "2024-05-02T24:00:00", "xxxx-05-02T10:00:00", ""})
    EXPECT_THROW(StrISOToDateTime(ruim), EConversao) << ruim;
  EXPECT_EQ(DataHoraSQL(23, 59, 59, QDate(2024, 5, 2)), QDateTime(QDate(2024, 5, 2), QTime(23, 59, 59)));
}

TEST(RotinasTest, VersionsCompareNumerically) {
  struct Caso {
    const char* a;
    const char* b;
    bool maisNova;
  };
  const Caso casos[] = {
      {"1.2.10", "1.2.9", true},  // numeric, not textual
      {"1.2.9", "1.2.10", false}, {"1.2.9", "1.2.9", false},     {"2.0.0", "1.9.9", true},
      {"1.3.0", "1.2.99", true},  {"1.2.9.7", "1.2.9.1", false},  // parts after the third are ignored
  };
  // Only the first three dot-separated parts count, each compared as a number; fewer than three
  // parts, or a part that isn't a number, throws EConversao.
  for (const auto& c : casos) EXPECT_EQ(VersaoMaisNova(c.a, c.b), c.maisNova) << c.a << " x " << c.b;
  EXPECT_THROW(VersaoMaisNova("1.2", "1.2.3"), EConversao);
  EXPECT_THROW(VersaoMaisNova("1.2.3", "1.x.3"), EConversao);
  // The file version equals the build's version macro.
  EXPECT_EQ(getVersaoArquivo(), QString(QUARVO_VERSION));
}

TEST(RotinasTest, DigestAndSupportPassword) {
  EXPECT_EQ(MD5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(MD5Hex("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");

  // The clock is fixed so the daily password can be predicted: the first five and last five hex
  // digits of the MD5 of a fixed text, ten characters in all.
  zelt::Clock::SetFixed(zelt::TDateTime::EncodeDateTime(2024, 5, 2, 23, 59, 59));
  const QString senha = getSenhaDia();
  const QString md5 = MD5Hex("qV4%nR8z20240502");
  EXPECT_EQ(senha, md5.left(5) + md5.right(5));
  EXPECT_EQ(senha.size(), 10);
  zelt::Clock::SetFixed(zelt::TDateTime::EncodeDateTime(2024, 5, 3, 0, 0, 0));
  EXPECT_NE(getSenhaDia(), senha);  // changes at midnight
  // Back to the same day, so the password taken at 23:59:59 is still valid at 08:00.
  zelt::Clock::SetFixed(zelt::TDateTime::EncodeDateTime(2024, 5, 2, 8, 0, 0));

  test::RecordingDialogService d;
  d.SetNextAnswer(senha);
  EXPECT_TRUE(SolicitarSenhaSuporte(d));
  d.SetNextAnswer(senha.toUpper() == senha ? senha.toLower() : senha.toUpper());  // letter case counts
  EXPECT_FALSE(SolicitarSenhaSuporte(d));
  // An empty answer and a cancelled dialog (nullopt) are both refused.
  d.SetNextAnswer(QString());
  EXPECT_FALSE(SolicitarSenhaSuporte(d));
  d.SetNextAnswer(std::nullopt);
  EXPECT_FALSE(SolicitarSenhaSuporte(d));
  // Five messages in all, of which exactly one is an error, so not every refused answer shows
  // "Senha Inválida.".
  ASSERT_EQ(d.mensagens.size(), 5u);
  EXPECT_EQ(d.mensagens[0].tipo, "senha");
  EXPECT_EQ(d.mensagens[0].texto, "Senha");
  EXPECT_EQ(d.mensagens[0].titulo, "Senha Quarvo");
  EXPECT_EQ(d.Textos("erro"), QStringList{"Senha Inválida."});
  // Releases the fixed clock.
  zelt::Clock::SetFixed(std::nullopt);
}

}  // namespace

// Groups of three are joined by dots whatever the locale, and the minus sign stays in front of the
// first group.
TEST(RotinasTest, ContagemBrUsesDotsForThousandsWhateverTheLocale) {
  const struct {
    qint64 n;
    const char* texto;
  } casos[] = {{0, "0"},        {7, "7"},          {999, "999"},           {1000, "1.000"},
               {5000, "5.000"}, {20000, "20.000"}, {1234567, "1.234.567"}, {-1234, "-1.234"}};
  for (const auto& c : casos) EXPECT_EQ(ContagemBr(c.n), QString(c.texto)) << c.n;
}

TEST(RotinasTest, MessageLineBreaksBecomeNewlines) {
  const std::pair<QString, QString> casos[] = {
      {"um\rdois", "um\ndois"}, {"um\r\ndois\rtres", "um\ndois\ntres"},
      {"um\ndois", "um\ndois"}, {"sem quebra", "sem quebra"},
      {"\r\r", "\n\n"},
  };
  // A lone \r and a \r\n pair each become one \n, and an existing \n is kept as it is.
  for (const auto& [entrada, esperado] : casos)
    EXPECT_EQ(QuebrasDeLinha(entrada), esperado) << entrada.toStdString();
}
