// Secrets from the command line: a PFX imported into the user's store and a
// password set through "parametros" leave no password and no plain key in
// any file (store, configuration folder, database, log); a plain password of
// an older database is moved at start-up; parameters are checked by kind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "FixturasNFe.h"
#include "InstalacaoCli.h"

namespace quarvo::test {
namespace {

class SegredosCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The per-user folders of this test, inherited by the program it runs.
    qputenv("XDG_CONFIG_HOME", (inst.Dir() + "/usuario/config").toUtf8());
    qputenv("XDG_DATA_HOME", (inst.Dir() + "/usuario/dados").toUtf8());
  }
  void TearDown() override {
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
  }

  // Every file under the installation (database, log, store, vault) is searched for the password and a plain
  // key.
  void NenhumArquivoGuardaSegredo(const QByteArray& senha) const {
    QDirIterator it(inst.Dir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString arq = it.next();
      if (arq.endsWith(".pfx") || arq.endsWith("senha.txt")) continue;
      QFile f(arq);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << arq.toStdString();
      const QByteArray bytes = f.readAll();
      EXPECT_FALSE(bytes.contains(senha)) << arq.toStdString();
      EXPECT_FALSE(bytes.contains("BEGIN PRIVATE KEY")) << arq.toStdString();
      EXPECT_FALSE(bytes.contains("BEGIN RSA PRIVATE KEY")) << arq.toStdString();
    }
  }

  QString Param(const QString& grupo, const QString& nome) const {
    return inst.Valor(QString("select VALOR from PARAM where GRUPO = '%1' and PARAM = '%2'").arg(grupo, nome))
        .toString();
  }

  InstalacaoCli inst;
};

TEST_F(SegredosCliTest, SenhaAntigaMovidaECertificadoImportadoCifrado) {
  // The fixture stored the PFX password in plain text, as an older version
  // did; the program's first start moves it.
  const TExecucaoCli mostrar = inst.Executar({"parametros", "mostrar", "Certificado"});
  ASSERT_EQ(mostrar.Codigo, 0) << mostrar.Erros.toStdString();
  EXPECT_TRUE(mostrar.Saida.contains("(guardada)")) << mostrar.Saida.toStdString();
  EXPECT_EQ(Param("Certificado", "Senha"), "segredo:certificado-senha");
  QFile log(inst.Dir() + "/log/quarvo.log");
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_TRUE(log.readAll().contains("movida do banco de dados para o cofre de segredos"));

  // A PFX under a password the database never saw (the fixture's is in the
  // database file's free space from before the move).
  const QByteArray kSenhaPfx = "importada-9f3c";
  const QString pfx = inst.Dir() + "/importar.pfx";
  teste::GravarArquivoTeste(pfx.toStdString(),
                            teste::TPkiTeste::Pfx(InstalacaoCli::Pki().Cliente, kSenhaPfx.toStdString()));
  Gravar(inst.Dir() + "/senha.txt", kSenhaPfx + "\n");
  const TExecucaoCli importar =
      inst.Executar({"certificados", "importar", pfx, "--senha-arquivo", inst.Dir() + "/senha.txt"});
  ASSERT_EQ(importar.Codigo, 0) << importar.Erros.toStdString();
  const QString serie = importar.Saida.trimmed();
  EXPECT_EQ(serie.toStdString(), InstalacaoCli::Pki().Cliente.SerialHex);

  const TExecucaoCli listar = inst.Executar({"certificados", "listar", "--json"});
  ASSERT_EQ(listar.Codigo, 0) << listar.Erros.toStdString();
  const QJsonArray lista = QJsonDocument::fromJson(listar.Saida.toUtf8()).array();
  ASSERT_EQ(lista.size(), 1);
  EXPECT_EQ(lista[0]["serie"].toString(), serie);
  EXPECT_EQ(lista[0]["tipo"].toString(), "A1");
  EXPECT_EQ(lista[0]["cnpj"].toString().toStdString(), zelt::testing::kCnpj);

  EXPECT_EQ(inst.Executar({"certificados", "usar", "0102"}).Codigo, 1);
  const TExecucaoCli usar = inst.Executar({"certificados", "usar", serie});
  ASSERT_EQ(usar.Codigo, 0) << usar.Erros.toStdString();
  EXPECT_EQ(Param("Certificado", "NumSerie"), serie);
  EXPECT_EQ(Param("Certificado", "Caminho"), "");

  // The store's folder and files are the user's own.
  struct stat st {};
  const QString store = inst.Dir() + "/usuario/dados/quarvo/certificados/My";
  ASSERT_EQ(::stat(store.toUtf8().constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((store + "/" + serie + ".p12").toUtf8().constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  NenhumArquivoGuardaSegredo(kSenhaPfx);
}

TEST_F(SegredosCliTest, ParametrosDefinirVerificaNomeETipo) {
  const struct {
    QStringList args;
    int codigo;
    const char* mensagem;
  } casos[] = {
      {{"parametros", "definir", "Nada", "Coisa", "1"}, 2, "Parâmetro desconhecido: Nada/Coisa."},
      {{"parametros", "definir", "WebService", "TimeOut", "rápido"}, 2, "esperado um número"},
      {{"parametros", "definir", "WebService", "Ambiente", "7"}, 2, "esperado um número de 0 a 1"},
      {{"parametros", "definir", "Geral", "Salvar", "talvez"}, 2, "esperado 1 ou 0"},
      {{"parametros", "definir", "WebService", "UF", "XX"}, 2, "esperado a sigla de uma UF"},
      {{"parametros", "mostrar", "Nada"}, 2, "Grupo de parâmetros desconhecido"},
      {{"parametros", "definir", "webservice", "uf", "rj"}, 0, ""},
      {{"parametros", "definir", "Geral", "Salvar", "não"}, 0, ""},
      {{"parametros", "definir", "Proxy", "Pass", "proxy-7d1e"}, 0, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const TExecucaoCli r = inst.Executar(c.args);
    EXPECT_EQ(r.Codigo, c.codigo) << r.Erros.toStdString();
    EXPECT_TRUE(r.Erros.contains(QString::fromUtf8(c.mensagem))) << r.Erros.toStdString();
    EXPECT_FALSE(r.Saida.contains("proxy-7d1e"));
  }
  EXPECT_EQ(Param("WebService", "UF"), "RJ");
  EXPECT_EQ(Param("Geral", "Salvar"), "0");
  EXPECT_EQ(Param("Proxy", "Pass"), "segredo:proxy-senha");
  const TExecucaoCli json = inst.Executar({"parametros", "mostrar", "--json"});
  ASSERT_EQ(json.Codigo, 0) << json.Erros.toStdString();
  const QJsonObject o = QJsonDocument::fromJson(json.Saida.toUtf8()).object();
  EXPECT_EQ(o["Proxy"]["Pass"].toString(), "(guardada)");
  EXPECT_EQ(o["WebService"]["UF"].toString(), "RJ");

  // Files and folders the program made are the user's own.
  NenhumArquivoGuardaSegredo("proxy-7d1e");
  for (const QString& p :
       {inst.Dir() + "/usuario/config/quarvo", inst.Dir() + "/usuario/config/quarvo/segredos",
        inst.Dir() + "/usuario/config/quarvo/chave-segredos"}) {
    struct stat st {};
    ASSERT_EQ(::stat(p.toUtf8().constData(), &st), 0) << p.toStdString();
    EXPECT_EQ(st.st_mode & 0777, S_ISDIR(st.st_mode) ? 0700u : 0600u) << p.toStdString();
  }
}

}  // namespace
}  // namespace quarvo::test
