/*
 * Tests ConfigurarComponente, which reads the WebService and Certificado parameters stored through
 * dm->Parametros() into a TConfiguracoesGNRE and calls back through a TAcoesSSL pair. SetUp blanks
 * the WebService keys and then seeds Ambiente 0 and TimeOut 5000. Acoes() counts calls to the
 * first action in descarregou and keeps the type passed to the second in sslType. The cases cover
 * time conversion, the environment and seeded library choices, stopping at a bad number, and
 * replacing removed libraries with a warning that is logged once.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "SuiteDatabase.h"
#include "lots/ConfigurarComponente.h"
#include "services/Configuracoes.h"

namespace quarvo::test {
namespace {

using zelt::TConfiguracoesGNRE;

class ConfigurarComponenteTest : public SuiteDatabaseTest {
 protected:
  void SetUp() override {
    // Each key is blanked first so every test starts from empty values for these keys, whatever
    // was stored before.
    for (const char* k : {"Aguardar", "Tentativas", "Intervalo", "Ambiente", "TimeOut", "SSLType"})
      dm->Parametros().Gravar("WebService", k, "");
    dm->Parametros().Gravar("WebService", "Ambiente", "0");
    dm->Parametros().Gravar("WebService", "TimeOut", "5000");
  }
  // Both actions write into fixture fields, so a test can check after the call how often the first
  // ran and which type the second received.
  TAcoesSSL Acoes() {
    return {[this] { ++descarregou; }, [this](zelt::TSSLType t) { sslType = t; }};
  }
  int descarregou = 0;
  std::optional<zelt::TSSLType> sslType;
};

TEST_F(ConfigurarComponenteTest, TemposEmSegundosOuMilissegundos) {
  // Small numbers are read as seconds and larger ones as milliseconds: "3" becomes 3000, while
  // "2500" and "1000" are kept as given. Empty text leaves the engine's value, and "0" gives 0.
  const struct {
    const char* aguardar;
    uint32_t esperado;  // from an engine that held 777
  } casos[] = {{"3", 3000}, {"2500", 2500}, {"", 777}, {"1000", 1000}, {"0", 0}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.aguardar);
    dm->Parametros().Gravar("WebService", "Aguardar", c.aguardar);
    TConfiguracoesGNRE conf;
    // Seeding 777 before the call is what makes the empty case visible, because only untouched
    // text leaves this value in place.
    conf.WebServices().SetAguardarConsultaRet(777);
    ConfigurarComponente(*dm, conf, Acoes());
    EXPECT_EQ(conf.WebServices().AguardarConsultaRet(), c.esperado);
  }
  dm->Parametros().Gravar("WebService", "Intervalo", "4");
  TConfiguracoesGNRE conf;
  ConfigurarComponente(*dm, conf, Acoes());
  // Intervalo follows the same seconds rule: "4" becomes 4000.
  EXPECT_EQ(conf.WebServices().IntervaloTentativas(), 4000u);
}

TEST_F(ConfigurarComponenteTest, AmbienteEParametrosSemeados) {
  TConfiguracoesGNRE conf;
  ConfigurarComponente(*dm, conf, Acoes());
  // Ambiente "0" maps to production, and the "1" written below maps to homologation.
  EXPECT_EQ(conf.WebServices().Ambiente(), zelt::TTipoAmbiente::taProducao);
  dm->Parametros().Gravar("WebService", "Ambiente", "1");
  dm->Parametros().Gravar("WebService", "SSLType", "6");
  ConfigurarComponente(*dm, conf, Acoes());
  EXPECT_EQ(conf.WebServices().Ambiente(), zelt::TTipoAmbiente::taHomologacao);
  // Two calls give two unloads, one per ConfigurarComponente run. SSLType "6" arrives as
  // LT_TLSv1_3.
  EXPECT_EQ(descarregou, 2);
  EXPECT_EQ(sslType, zelt::TSSLType::LT_TLSv1_3);
  // The seed rows choose the Windows family with libxml2 signing and layout 2.00.
  EXPECT_EQ(conf.Geral().SSLCryptLib(), zelt::TSSLCryptLib::cryWinCrypt);
  EXPECT_EQ(conf.Geral().SSLXmlSignLib(), zelt::TSSLXmlSignLib::xsLibXml2);
  EXPECT_EQ(conf.Geral().VersaoDF(), zelt::TVersaoGNRE::ve200);
  // Both sides are normalised with absolutePath and cleanPath, so the comparison does not depend
  // on separators or relative segments.
  const QString dir = QDir(inst->Dir()).absolutePath();
  EXPECT_EQ(QDir::cleanPath(QString::fromStdString(conf.Arquivos().PathSchemas())), dir + "/schemas");
  EXPECT_EQ(QDir::cleanPath(QString::fromStdString(conf.Arquivos().PathGNRE())), dir + "/GNRE");
  // The base folder for saved files: GNRE, with the month folder when asked for.
  EXPECT_TRUE(QString::fromStdString(conf.Arquivos().PathSalvar()).startsWith(dir + "/GNRE"));
}

// A count that is not a number stops the routine there: later settings keep
// their previous values.
TEST_F(ConfigurarComponenteTest, TextoNaoNumericoParaNaHora) {
  // 1000 and 5000 are the values a fresh TConfiguracoesGNRE held, not the 9 and 1234 written here.
  // The SSL action never runs, so it comes after Tentativas in the routine.
  dm->Parametros().Gravar("WebService", "Tentativas", "abc");
  dm->Parametros().Gravar("WebService", "Intervalo", "9");
  dm->Parametros().Gravar("WebService", "TimeOut", "1234");
  TConfiguracoesGNRE conf;
  try {
    ConfigurarComponente(*dm, conf, Acoes());
    FAIL() << "sem exceção";
  } catch (const EConversaoParametro& e) {
    EXPECT_STREQ(e.what(), "\"abc\" não é um número inteiro válido.");
  }
  EXPECT_EQ(conf.WebServices().IntervaloTentativas(), 1000u);
  EXPECT_EQ(conf.WebServices().TimeOut(), 5000);
  EXPECT_FALSE(sslType.has_value());
}

TEST_F(ConfigurarComponenteTest, BibliotecaRemovidaUsaAQueFuncionaEAvisaUmaVez) {
  // The engine reports the replacements as 3 and 4. Two runs produce only two log lines, so the
  // warning is not repeated on the second run.
  dm->Parametros().Gravar("Certificado", "CryptLib", "2");    // cryCapicom
  dm->Parametros().Gravar("Certificado", "XmlSignLib", "1");  // xsXmlSec
  std::vector<std::string> log;
  const auto registrar = [&](const std::string& linha) { log.push_back(linha); };
  for (int vez = 0; vez < 2; ++vez) {
    TConfiguracoesGNRE conf;
    ConfigurarComponente(*dm, conf, Acoes(), registrar);
    EXPECT_EQ(conf.Geral().SSLCryptLib(), zelt::TSSLCryptLib::cryWinCrypt);
    EXPECT_EQ(conf.Geral().SSLXmlSignLib(), zelt::TSSLXmlSignLib::xsLibXml2);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"Configuração CryptLib=2: biblioteca removida; usando 3.",
                                           "Configuração XmlSignLib=1: biblioteca removida; usando 4."}));
}

}  // namespace
}  // namespace quarvo::test
