#pragma once
// A Firebird server of the tests' own on 127.0.0.1: the server program of the
// Debian package firebird3.0-server, unpacked (not installed) by
// scripts/install-deps, run from a private root folder with its own security
// database, SYSDBA password, lock and temporary folders and a free port.
// Stopped (and its folder removed) when the object goes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace quarvo::test {

class ServidorFirebird {
 public:
  static constexpr const char* kSenha = "segredo-dos-testes";

  // Where install-deps unpacked the package (QUARVO_FIREBIRD_SERVIDOR overrides).
  static QString Pacote() {
    const QString env = qEnvironmentVariable("QUARVO_FIREBIRD_SERVIDOR");
    return env.isEmpty() ? QStringLiteral("/var/cache/quarvo-testes/firebird-server") : env;
  }
  static QString Programa() { return Pacote() + "/usr/sbin/firebird"; }
  static bool Disponivel() { return QFileInfo(Programa()).isExecutable(); }

  // A port nothing listens on now.
  static int PortaLivre() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t n = sizeof a;
    int porta = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
      porta = ntohs(a.sin_port);
    ::close(s);
    return porta;
  }

  ~ServidorFirebird() { Parar(); }

  // Prepares the root folder and starts the server; empty when it listens,
  // else why not.
  QString Iniciar() {
    if (!FRaiz.isValid()) return "pasta temporária";
    const QString raiz = FRaiz.path();
    const QString lib = "/usr/lib/x86_64-linux-gnu/firebird/3.0";
    for (const char* pasta : {"plugins", "intl", "lock", "tmp", "bancos"})
      QDir().mkpath(raiz + "/" + QString::fromLatin1(pasta));
    // Copies, not links: the server resolves its modules from its own root.
    for (const QString& f : QDir(lib + "/plugins").entryList(QDir::Files))
      QFile::copy(lib + "/plugins/" + f, raiz + "/plugins/" + f);
    QFile::copy(lib + "/intl/libfbintl.so", raiz + "/intl/libfbintl.so");
    QFile::copy(QFileInfo(lib + "/intl/fbintl.conf").canonicalFilePath(), raiz + "/intl/fbintl.conf");
    QFile::copy(lib + "/firebird.msg", raiz + "/firebird.msg");
    QFile::copy(QFileInfo(lib + "/plugins.conf").canonicalFilePath(), raiz + "/plugins.conf");
    FPorta = PortaLivre();
    Gravar(raiz + "/firebird.conf", QString("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\n"
                                            "SecurityDatabase = %2/security3.fdb\nAuthServer = Srp\n"
                                            "UserManager = Srp\nServerMode = Super\n")
                                        .arg(FPorta)
                                        .arg(raiz));
    Gravar(raiz + "/databases.conf", QString("security.db = %1/security3.fdb\n").arg(raiz));

    // The security database, made embedded with the package's script and the SYSDBA password.
    QFile script(Pacote() + "/usr/share/firebird/3.0/security.sql");
    if (!script.open(QIODevice::ReadOnly)) return "security.sql ausente em " + Pacote();
    Gravar(raiz + "/seguranca.sql",
           QString("create database '%1/security3.fdb';\n").arg(raiz) + QString::fromUtf8(script.readAll()) +
               QString("\ncommit;\ncreate user SYSDBA password '%1' using plugin Srp;\n"
                       "commit;\n")
                   .arg(kSenha));
    QProcess isql;
    isql.setProcessEnvironment(Ambiente());
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start("isql-fb", {"-q", "-user", "SYSDBA", "-i", raiz + "/seguranca.sql"});
    if (!isql.waitForFinished(60000) || isql.exitCode() != 0 || !QFile::exists(raiz + "/security3.fdb"))
      return "base de segurança: " + QString::fromLocal8Bit(isql.readAll());
    return Ligar();
  }

  // Starts the server again on the same port (after Parar).
  QString Ligar() {
    FProcesso = std::make_unique<QProcess>();
    FProcesso->setProcessEnvironment(Ambiente());
    FProcesso->setProcessChannelMode(QProcess::MergedChannels);
    FProcesso->start(Programa(), {});
    if (!FProcesso->waitForStarted(10000)) return "firebird não iniciou: " + FProcesso->errorString();
    QElapsedTimer relogio;
    relogio.start();
    while (relogio.elapsed() < 20000) {
      if (Escuta()) return {};
      if (FProcesso->state() == QProcess::NotRunning)
        return "firebird terminou: " + QString::fromLocal8Bit(FProcesso->readAll());
      QThread::msleep(50);
    }
    return "firebird não abriu a porta";
  }

  void Parar() {
    if (!FProcesso) return;
    FProcesso->terminate();
    if (!FProcesso->waitForFinished(10000)) {
      FProcesso->kill();
      FProcesso->waitForFinished();
    }
    FProcesso.reset();
  }

  int Porta() const { return FPorta; }
  // "127.0.0.1/PORTA", as quarvo.conf names a server.
  QString Servidor() const { return QString("127.0.0.1/%1").arg(FPorta); }
  // A path for a database of the tests on this server.
  QString Banco(const QString& nome) const { return FRaiz.path() + "/bancos/" + nome + ".fdb"; }

 private:
  QProcessEnvironment Ambiente() const {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("FIREBIRD", FRaiz.path());
    e.insert("FIREBIRD_LOCK", FRaiz.path() + "/lock");
    e.insert("FIREBIRD_TMP", FRaiz.path() + "/tmp");
    return e;
  }

  bool Escuta() const {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(FPorta));
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
  }

  static void Gravar(const QString& arquivo, const QString& texto) {
    QFile f(arquivo);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(texto.toUtf8());
  }

  QTemporaryDir FRaiz;
  int FPorta = 0;
  std::unique_ptr<QProcess> FProcesso;
};

}  // namespace quarvo::test
