// The program itself, started as a process in a temporary installation.
#include "ProgramaTest.h"

#include <signal.h>

#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QtTest>
#include <atomic>
#include <functional>

#include "InstalacaoTeste.h"
#include "PkiTeste.h"
#include "ServidorTeste.h"

using namespace quarvo::test;
using quarvo::teste::TOpcoesServidor;
using quarvo::teste::TRequisicaoRecebida;
using quarvo::teste::TRespostaTeste;
using quarvo::teste::TServidorTeste;

namespace {

// Paths the update host serves: the version query, the program, and the program plus ".sig" for
// its signature.
const std::string kCaminhoVersao = "/services/index.php/versao/listar?programa=Quarvo_GNRE";
const std::string kCaminhoPrograma = "/atualizacoes/Quarvo_GNRE.exe";
// The new program is a shell script that writes "novo" to marcador.txt in its working folder,
// showing that it ran there.
const QByteArray kNovo = "#!/bin/sh\necho novo > marcador.txt\n";

// Polls every 50 ms while Qt events are processed, and returns false once ms milliseconds pass
// without the condition holding.
bool Aguardar(const std::function<bool()>& condicao, int ms) {
  QElapsedTimer relogio;
  relogio.start();
  while (!condicao()) {
    if (relogio.elapsed() > ms) return false;
    QTest::qWait(50);
  }
  return true;
}

QByteArray Ler(const QString& caminho) {
  QFile f(caminho);
  // A missing or unreadable file reads as empty.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString Url(const TServidorTeste& s) { return QString::fromStdString(s.Url("")); }

// Processes (not our children) whose executable is `programa`.
QList<qint64> ProcessosDe(const QString& programa) {
  QList<qint64> pids;
  QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
  while (it.hasNext()) {
    it.next();
    bool ok = false;
    const qint64 pid = it.fileName().toLongLong(&ok);
    if (ok && QFileInfo(it.filePath() + "/exe").symLinkTarget() == programa) pids << pid;
  }
  return pids;
}

// The command list the launcher must receive for an installation in dir that downloads from host.
QString ListaEsperada(const QString& dir, const QString& host) {
  const QString P = dir + "/";
  return "[{'command':'download','url':'" + host + "/atualizacoes/Quarvo_GNRE.exe','path':'" + P +
         "QUARVO_EFD_update'},{'command':'closeapp','source':'Quarvo_GNRE','retry':1,'interval':1000},"
         "{'command':'wait','time':1000},{'command':'delete','source':'" + P +
         "Quarvo_GNRE'},{'command':'move','source':'" + P + "QUARVO_EFD_update','destiny':'" + P +
         "Quarvo_GNRE'},{'command':'wait','internaval':500},{'command':'runfile','source':'" + P +
         "Quarvo_GNRE','directory':'" + P + "','show':0,'params':''}]";
}

// Runs the signing tool of the repository.
bool Assinar(const QStringList& argumentos) {
  QProcess p;
  p.start(QStringLiteral(QUARVO_SOURCE_DIR "/scripts/assinar-atualizacao"), argumentos);
  // Success needs the tool to finish within 20 s, end normally and return 0.
  return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// An HTTPS update host publishing a newer version and a program with its
// signature, in an installation with the real program and launcher.
struct TAtualizacaoReal {
  // Members are destroyed in reverse order, so the installation goes before the server, and the
  // PKI, whose certificate the server uses, goes last.
  quarvo::teste::TPkiTeste pki;
  std::unique_ptr<TServidorTeste> servidor;
  std::unique_ptr<InstalacaoTeste> inst;
  QTemporaryDir chaves;
  QByteArray assinatura;

  explicit TAtualizacaoReal(bool assinadaPorOutraChave) {
    const auto cert = pki.EmitirServidor();
    servidor = std::make_unique<TServidorTeste>(
        TOpcoesServidor{true, cert.CadeiaPem, cert.ChavePem, {}}, [this](const TRequisicaoRecebida& req) {
          TRespostaTeste r;
          if (req.Caminho == kCaminhoVersao) r.Corpo = "\"" + VersaoMaisUm().toStdString() + "\"";
          else if (req.Caminho == kCaminhoPrograma) r.Corpo = kNovo.toStdString();
          else if (req.Caminho == kCaminhoPrograma + ".sig") r.Corpo = assinatura.toStdString();
          else r.Status = 404;
          return r;
        });
    inst = std::make_unique<InstalacaoTeste>(Url(*servidor));
    QDir().mkpath(inst->Dir() + "/certificados/AC");
    // The test CA goes into the installation so that the program and the launcher accept the
    // server's certificate.
    quarvo::teste::GravarArquivoTeste((inst->Dir() + "/certificados/AC/ac.pem").toStdString(), pki.CaPem());
    inst->CopiarDaBuild("Quarvo_GNRE");
    inst->CopiarDaBuild("QuarvoLauncher");

    // The key pair and the signature come from the maker's own tool.
    const QString k = chaves.path();
    // The maker's public key is written into the installation, where the release is checked; a
    // second, unrelated key pair serves the refusal case.
    QVERIFY(Assinar({"--gerar-chave", k + "/fabricante.pem", inst->Dir() + "/QuarvoAtualizacao.pub"}));
    QVERIFY(Assinar({"--gerar-chave", k + "/outra.pem", k + "/outra.pub"}));
    QFile novo(k + "/Quarvo_GNRE.exe");
    QVERIFY(novo.open(QIODevice::WriteOnly));
    novo.write(kNovo);
    novo.close();
    // The release is signed with the maker's key, or with the other key so that the signature
    // doesn't match.
    QVERIFY(Assinar({k + (assinadaPorOutraChave ? "/outra.pem" : "/fabricante.pem"), novo.fileName()}));
    assinatura = Ler(novo.fileName() + ".sig");
    // The tool is expected to produce a 64-byte signature.
    QCOMPARE(assinatura.size(), 64);
  }

  QString Programa() const { return inst->Dir() + "/Quarvo_GNRE"; }

  // Counts version requests; a program started again after a refusal makes a second one.
  int VersoesPedidas() const {
    int n = 0;
    for (const auto& r : servidor->Recebidas()) n += r.Caminho == kCaminhoVersao ? 1 : 0;
    return n;
  }
};

}  // namespace

void ProgramaAtualizacao::newerReleaseHandsOverToTheLauncher() {
  TServidorTeste servidor(ServidorPlano(), [](const TRequisicaoRecebida&) {
    TRespostaTeste r;
    r.Corpo = "\"" + VersaoMaisUm().toStdString() + "\"";
    return r;
  });
  InstalacaoTeste inst(Url(servidor));
  inst.CopiarDaBuild("Quarvo_GNRE");
  inst.LauncherQueRegistra();

  QProcess programa;
  // The copied program runs in its installation, next to a launcher script that only records what
  // it was given.
  programa.start(inst.Dir() + "/Quarvo_GNRE", {});
  QVERIFY(programa.waitForFinished(30000));
  QCOMPARE(programa.exitStatus(), QProcess::NormalExit);
  // Handing over to the launcher is a normal end with exit code 0.
  QCOMPARE(programa.exitCode(), 0);
  const QString args = inst.Dir() + "/QuarvoLauncher.args";
  // The script writes a temporary file and renames it, so once the file exists it is complete.
  QVERIFY(Aguardar([&] { return QFileInfo::exists(args); }, 5000));
  // Working folder, then the one argument: the whole command list.
  QCOMPARE(QString::fromUtf8(Ler(args)), inst.Dir() + "\n" + ListaEsperada(inst.Dir(), Url(servidor)) + "\n");
}

void ProgramaAtualizacao::signalEndsTheProgramCleanly_data() {
  QTest::addColumn<int>("sinal");
  QTest::newRow("SIGTERM") << int(SIGTERM);
  QTest::newRow("SIGINT") << int(SIGINT);
}

void ProgramaAtualizacao::signalEndsTheProgramCleanly() {
  QFETCH(int, sinal);
  TServidorTeste servidor(ServidorPlano(), [](const TRequisicaoRecebida&) {
    TRespostaTeste r;
    r.Corpo = "\"" QUARVO_VERSION "\"";
    return r;
  });
  InstalacaoTeste inst(Url(servidor));
  // Written before the start, so that after the signal the database can be shown to still hold it.
  inst.GravarParam("Geral", "DirArqXml", "/dados/xml");
  inst.CopiarDaBuild("Quarvo_GNRE");

  QProcess programa;
  programa.start(inst.Dir() + "/Quarvo_GNRE", {});
  QVERIFY(programa.waitForStarted());
  // The version request comes after the connection opened and the handlers were installed.
  QVERIFY(Aguardar([&] { return servidor.QuantidadeRecebida() == 1; }, 30000));
  // A short pause, so the program is past start-up when the signal arrives.
  QTest::qWait(300);
  QCOMPARE(programa.state(), QProcess::Running);

  QElapsedTimer relogio;
  relogio.start();
  ::kill(pid_t(programa.processId()), sinal);
  QVERIFY2(programa.waitForFinished(5000), "o programa não terminou com o sinal");
  // The program must end promptly on the signal, not only before the wait gives up.
  QVERIFY(relogio.elapsed() < 5000);
  QCOMPARE(programa.exitStatus(), QProcess::NormalExit);
  QCOMPARE(programa.exitCode(), 0);

  // The database closed cleanly: it validates and keeps what was written.
  QProcess gfix;
  gfix.setProcessChannelMode(QProcess::MergedChannels);
  // gfix -v -full validates the database; a sound database gives exit code 0 and no output.
  gfix.start(QStringLiteral("gfix"), {"-v", "-full", "-user", "SYSDBA", inst.Banco()});
  QVERIFY(gfix.waitForFinished(30000));
  QVERIFY2(gfix.exitCode() == 0 && gfix.readAll().trimmed().isEmpty(), "gfix encontrou problemas");
  QCOMPARE(inst.LerParam("Geral", "DirArqXml"), QStringLiteral("/dados/xml"));
}

void ProgramaAtualizacao::realLauncherInstallsASignedRelease() {
  TAtualizacaoReal atualizacao(/*assinadaPorOutraChave=*/false);
  // A failed QVERIFY in the constructor only returns from the constructor, so the test stops here.
  if (QTest::currentTestFailed()) return;
  const QString dir = atualizacao.inst->Dir();

  QProcess antigo;
  // The old program sees a newer version, hands over to the real launcher and exits.
  antigo.start(atualizacao.Programa(), {});
  QVERIFY(antigo.waitForFinished(30000));
  QCOMPARE(antigo.exitCode(), 0);
  // The new program records that it was started in the installation folder.
  QVERIFY2(Aguardar([&] { return Ler(dir + "/marcador.txt") == "novo\n"; }, 20000),
           Ler(dir + "/QuarvoLauncher.log").constData());
  QCOMPARE(Ler(atualizacao.Programa()), kNovo);
  // The downloaded file was moved into place, and no refusal file was left.
  QVERIFY(!QFileInfo::exists(dir + "/QUARVO_EFD_update"));
  QVERIFY(!QFileInfo::exists(dir + "/AtualizacaoRecusada.txt"));
  QVERIFY(Ler(dir + "/QuarvoLauncher.log").contains("todos os comandos foram executados"));
}

void ProgramaAtualizacao::refusedReleaseRestartsTheOldProgram() {
  TAtualizacaoReal atualizacao(/*assinadaPorOutraChave=*/true);
  if (QTest::currentTestFailed()) return;
  const QString dir = atualizacao.inst->Dir();
  // Hash of the old program, to show that the refused release did not replace it.
  const QByteArray hashAntigo = QCryptographicHash::hash(Ler(atualizacao.Programa()), QCryptographicHash::Sha256);

  QProcess antigo;
  antigo.start(atualizacao.Programa(), {});
  QVERIFY(antigo.waitForFinished(30000));
  QCOMPARE(antigo.exitCode(), 0);

  // The launcher refuses and starts the old program again, which shows the
  // reason in its log box (and so in its log) once its window is created.
  const QString motivo = QStringLiteral("a assinatura não confere com a chave do fabricante");
  QVERIFY2(Aguardar([&] { return atualizacao.inst->ContarLog(motivo) == 1; }, 30000),
           Ler(dir + "/QuarvoLauncher.log").constData());
  // Two version requests: the first start, and the old program started again by the launcher.
  QCOMPARE(atualizacao.VersoesPedidas(), 2);
  QCOMPARE(QCryptographicHash::hash(Ler(atualizacao.Programa()), QCryptographicHash::Sha256), hashAntigo);
  QVERIFY(!QFileInfo::exists(dir + "/QUARVO_EFD_update"));

  QList<qint64> pids;
  // pids is assigned inside the condition, so the list that ended the wait is kept.
  QVERIFY(Aguardar([&] { return !(pids = ProcessosDe(atualizacao.Programa())).isEmpty(); }, 5000));
  // Only one copy of the program is running.
  QCOMPARE(pids.size(), 1);
  ::kill(pid_t(pids[0]), SIGTERM);
  QVERIFY(Aguardar([&] { return ProcessosDe(atualizacao.Programa()).isEmpty(); }, 5000));

  // That version is remembered as refused.
  QCOMPARE(atualizacao.inst->LerParam("Atualizacao", "VersaoRecusada"), VersaoMaisUm());
}
