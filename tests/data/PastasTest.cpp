// Where the program keeps its data: beside itself when its folder is
// writable and no package installed it, otherwise the machine-wide data
// folder or the user's; the database and log of a data module follow.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <optional>

#include "RecordingDialogService.h"
#include "TempInstall.h"
#include "core/Pastas.h"
#include "data/TdmPrinc.h"

namespace quarvo::test {
namespace {

// Sets (or, with nullopt, unsets) an environment variable for a scope.
class TVariavel {
 public:
  TVariavel(const char* nome, const std::optional<QString>& valor) : FNome(nome) {
    if (qEnvironmentVariableIsSet(nome)) FAntes = qEnvironmentVariable(nome);
    if (valor)
      qputenv(nome, valor->toUtf8());
    else
      qunsetenv(nome);
  }
  ~TVariavel() {
    if (FAntes)
      qputenv(FNome, FAntes->toUtf8());
    else
      qunsetenv(FNome);
  }

 private:
  const char* FNome;
  std::optional<QString> FAntes;
};

void Gravar(const QString& arquivo, const QByteArray& conteudo) {
  QFile f(arquivo);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(conteudo);
}

struct TCasoPastas {
  const char* nome;
  bool marca;         // the package's mark in the program folder
  const char* conf;   // the machine-wide file's text; nullptr: no file
  const char* dados;  // expected data folder; "<programa>" or under "<raiz>"
  TPastas::TOrigem origem;
};

class PastasTest : public ::testing::TestWithParam<TCasoPastas> {};

TEST_P(PastasTest, DataFolderFollowsTheInstallation) {
  const TCasoPastas& c = GetParam();
  QTemporaryDir raiz;
  const QString programa = raiz.path() + "/opt/quarvo-gnre";
  QDir().mkpath(programa);
  if (c.marca) Gravar(programa + "/" + TPastas::kMarcaPacote, "deb\n");
  const QString conf = raiz.path() + "/quarvo.conf";
  if (c.conf) Gravar(conf, QByteArray(c.conf).replace("<raiz>", raiz.path().toUtf8()));
  TVariavel sistema("QUARVO_CONF_SISTEMA", conf);
  TVariavel xdg("XDG_DATA_HOME", raiz.path() + "/xdg");

  const TPastas p = TPastas::Resolver(programa);
  const QString esperada = QString(c.dados).replace("<programa>", programa).replace("<raiz>", raiz.path());
  EXPECT_EQ(p.Programa(), programa);
  EXPECT_EQ(p.Dados(), esperada);
  EXPECT_EQ(p.Origem(), c.origem);
  EXPECT_EQ(p.Empacotado(), c.marca);
  EXPECT_EQ(p.ArquivoBanco(), esperada + "/DADOS/QUARVO_GNRE.FDB");
  EXPECT_EQ(p.ArquivoLog(), esperada + "/log/quarvo.log");
  EXPECT_EQ(p.CertificadosAC(), esperada + "/certificados/AC");
  EXPECT_EQ(p.Isql(), programa + "/isql");
  EXPECT_TRUE(p.Descricao().contains("Pasta de dados: " + esperada + " (" +
                                     (c.origem == TPastas::TOrigem::Programa ? QString("ao lado do programa")
                                      : c.origem == TPastas::TOrigem::Sistema
                                          ? "definida em " + conf
                                          : QString("pasta de dados do usuário")) +
                                     ")"));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, PastasTest,
    ::testing::Values(
        TCasoPastas{"portatil", false, nullptr, "<programa>", TPastas::TOrigem::Programa},
        TCasoPastas{"portatil_ignora_o_sistema", false, "[Pastas]\nDados=/var/lib/quarvo-gnre\n",
                    "<programa>", TPastas::TOrigem::Programa},
        TCasoPastas{"pacote_do_usuario", true, nullptr, "<raiz>/xdg/quarvo-gnre", TPastas::TOrigem::Usuario},
        TCasoPastas{"pacote_da_maquina", true, "[BancoDados]\nServidor=x\n[Pastas]\nDados=<raiz>/var/lib/q\n",
                    "<raiz>/var/lib/q", TPastas::TOrigem::Sistema},
        TCasoPastas{"pasta_relativa_ignorada", true, "[Pastas]\nDados=var/lib\n", "<raiz>/xdg/quarvo-gnre",
                    TPastas::TOrigem::Usuario},
        TCasoPastas{"sem_chave", true, "[Pastas]\n", "<raiz>/xdg/quarvo-gnre", TPastas::TOrigem::Usuario}),
    [](const ::testing::TestParamInfo<TCasoPastas>& i) { return std::string(i.param.nome); });

TEST(PastasUsuario, WithoutXdgDataHomeTheDataIsUnderHome) {
  QTemporaryDir raiz;
  QDir().mkpath(raiz.path() + "/p");
  Gravar(raiz.path() + "/p/" + TPastas::kMarcaPacote, "deb\n");
  TVariavel sistema("QUARVO_CONF_SISTEMA", raiz.path() + "/nenhum.conf");
  TVariavel xdg("XDG_DATA_HOME", std::nullopt);
  TVariavel home("HOME", raiz.path() + "/casa");
  EXPECT_EQ(TPastas::Resolver(raiz.path() + "/p").Dados(), raiz.path() + "/casa/.local/share/quarvo-gnre");
}

TEST(PastasUsuario, FirebirdLockFolderIsTheUsers) {
  QTemporaryDir raiz;
  TVariavel home("HOME", raiz.path() + "/casa");
  TVariavel cache("XDG_CACHE_HOME", std::nullopt);
  {
    TVariavel runtime("XDG_RUNTIME_DIR", raiz.path() + "/run");
    EXPECT_EQ(TPastas::TravaFirebird(), raiz.path() + "/run/quarvo-gnre/firebird");
  }
  TVariavel runtime("XDG_RUNTIME_DIR", std::nullopt);
  EXPECT_EQ(TPastas::TravaFirebird(), raiz.path() + "/casa/.cache/quarvo-gnre/firebird");
  // An engine lock folder chosen by whoever started the program is kept.
  TVariavel lock("FIREBIRD_LOCK", "/tmp/outra");
  TPastas::PrepararTravaFirebird();
  EXPECT_EQ(qEnvironmentVariable("FIREBIRD_LOCK"), "/tmp/outra");
  EXPECT_TRUE(TPastas::AoLadoDoPrograma("/x").Descricao().contains("Trava do Firebird: /tmp/outra"));
}

// A packaged program's data module creates its database and log in the data
// folder, with the tool of the program folder, and writes nothing beside the program.
TEST(PastasUsuario, DataModuleOfAPackageWritesOnlyInTheDataFolder) {
  TempInstall programa;
  Gravar(programa.Dir() + "/" + TPastas::kMarcaPacote, "deb\n");
  QTemporaryDir xdgDados;
  TVariavel sistema("QUARVO_CONF_SISTEMA", programa.Dir() + "/nenhum.conf");
  TVariavel xdg("XDG_DATA_HOME", xdgDados.path());
  const TPastas pastas = TPastas::Resolver(programa.Dir());
  const QStringList antes = QDir(programa.Dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

  RecordingDialogService dialogos;
  TdmPrinc dm(pastas);
  dm.RegistrarPastas();
  MostrarFalhasInicio(dm.DataModuleCreate(), dialogos);
  EXPECT_TRUE(dialogos.mensagens.empty()) << dialogos.mensagens.front().texto.toStdString();
  EXPECT_TRUE(dm.Banco().Conectado());
  const QString dados = xdgDados.path() + "/quarvo-gnre";
  EXPECT_TRUE(QFileInfo::exists(dados + "/DADOS/QUARVO_GNRE.FDB"));
  EXPECT_EQ(dm.Banco().Arquivo(), dados + "/DADOS/QUARVO_GNRE.FDB");
  EXPECT_EQ(dm.NomeArqLog(), dados + "/log/quarvo.log");
  QFile log(dm.NomeArqLog());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QStringList linhas = QString::fromUtf8(log.readAll()).split("\r\n");
  EXPECT_TRUE(linhas[0].endsWith(" - Pasta do programa: " + programa.Dir())) << linhas[0].toStdString();
  EXPECT_TRUE(linhas[1].endsWith(" - Pasta de dados: " + dados + " (pasta de dados do usuário)"));
  EXPECT_EQ(QDir(programa.Dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), antes);
}

TEST(PastasUsuario, WindowSettingsAreInTheUsersConfigFolder) {
  QTemporaryDir raiz;
  TVariavel home("HOME", raiz.path() + "/casa");
  {
    TVariavel xdg("XDG_CONFIG_HOME", raiz.path() + "/conf");
    EXPECT_EQ(TPastas::ConfigUsuario(), raiz.path() + "/conf/quarvo-gnre");
  }
  TVariavel xdg("XDG_CONFIG_HOME", std::nullopt);
  EXPECT_EQ(TPastas::ConfigUsuario(), raiz.path() + "/casa/.config/quarvo-gnre");
}

}  // namespace
}  // namespace quarvo::test
