// The certificate's password and the proxy's password through the parameter
// store: PARAM keeps a reference, the typed settings and the configuration
// window's parameters read the secret back.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <cstdlib>

#include "SuiteDatabase.h"
#include "config/ParametrosConfig.h"
#include "data/Parametros.h"
#include "data/TdmPrinc.h"
#include "segredos/ChaveiroDesktop.h"
#include "segredos/Segredos.h"

using namespace quarvo;

namespace {

class SegredosParametrosTest : public quarvo::test::SuiteDatabaseTest {
 protected:
  static QString Guardado(const QString& grupo, const QString& param) {
    QSqlQuery q(dm->Banco().ConexaoAtiva());
    q.prepare("select VALOR from PARAM where GRUPO = ? and PARAM = ?");
    q.addBindValue(grupo);
    q.addBindValue(param);
    q.exec();
    return q.next() ? q.value(0).toString() : QString();
  }
};

TEST_F(SegredosParametrosTest, ReferenciaNoBancoSegredoNoCofre) {
  TParametrosConfig p = TParametrosConfig::Carregar(*dm);
  p.Senha = "senha-do-pfx";
  p.ProxyPass = "senha-do-proxy";
  p.Gravar(*dm);
  EXPECT_EQ(Guardado("Certificado", "Senha"), kRefSenhaCertificado);
  EXPECT_EQ(Guardado("Proxy", "Pass"), kRefSenhaProxy);
  EXPECT_EQ(dm->Parametros().Certificado().Senha, "senha-do-pfx");
  const TParametrosConfig lido = TParametrosConfig::Carregar(*dm);
  EXPECT_EQ(lido.Senha, "senha-do-pfx");
  EXPECT_EQ(lido.ProxyPass, "senha-do-proxy");

  // An emptied box removes the secret and stores no reference.
  p.ProxyPass.clear();
  p.Gravar(*dm);
  EXPECT_EQ(Guardado("Proxy", "Pass"), "");
  EXPECT_EQ(TParametrosConfig::Carregar(*dm).ProxyPass, "");
}

TEST_F(SegredosParametrosTest, SenhaAntigaEmTextoEMovida) {
  dm->Parametros().Gravar("Certificado", "Senha", "senha-antiga");
  dm->Parametros().Gravar("Proxy", "Pass", "");
  QStringList log;
  EXPECT_TRUE(MigrarSegredos(dm->Parametros(), [&](const QString& l) { log << l; }));
  EXPECT_EQ(Guardado("Certificado", "Senha"), kRefSenhaCertificado);
  EXPECT_EQ(dm->Parametros().Certificado().Senha, "senha-antiga");
  ASSERT_EQ(log.size(), 1);
  EXPECT_FALSE(log.first().contains("senha-antiga"));
  // Once moved, nothing more to do.
  EXPECT_FALSE(MigrarSegredos(dm->Parametros(), {}));
}

TEST(ChaveiroDesktopTest, SemBarramentoFicaOArquivoCifrado) {
  const QByteArray antes = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  qputenv("DBUS_SESSION_BUS_ADDRESS", "");
  EXPECT_EQ(ChaveiroDesktop(), nullptr);
  // A bus address where nothing listens answers at once, without a keyring.
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nao/existe/bus");
  EXPECT_EQ(ChaveiroDesktop(), nullptr);
  qputenv("DBUS_SESSION_BUS_ADDRESS", antes);
  if (std::system("command -v gnome-keyring-daemon >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "sem gnome-keyring-daemon: o chaveiro do desktop não é testado aqui";
}

}  // namespace
