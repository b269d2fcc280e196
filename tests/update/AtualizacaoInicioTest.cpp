// The update check of the start-up, run in-process against a local server.
#include "AtualizacaoInicioTest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

#include "InstalacaoTeste.h"
#include "PkiTeste.h"
#include "ServidorTeste.h"
#include "core/Pastas.h"
#include "gui/Startup.h"
#include "update/Atualizacao.h"

using namespace quarvo;
using namespace quarvo::test;
using quarvo::teste::TOpcoesServidor;
using quarvo::teste::TRequisicaoRecebida;
using quarvo::teste::TRespostaTeste;
using quarvo::teste::TServidorTeste;

namespace {

// Prefix of the single log line written when the check fails; counting it tells a failed check
// apart from one that only found nothing to install.
const QString kFalha = QStringLiteral("Verificação de atualização não realizada: ");
// The only path ServidorVersao answers with the chosen status and body; any other path gets 404
// with an empty body.
const std::string kCaminhoVersao = "/services/index.php/versao/listar?programa=Quarvo_GNRE";

// A server that answers the version request with a fixed status and body.
std::unique_ptr<TServidorTeste> ServidorVersao(int status, const QString& corpo, TOpcoesServidor opcoes = ServidorPlano()) {
  // Converted once, so the handler captures its own std::string by value and never touches the
  // QString on the server's threads.
  const std::string texto = corpo.toStdString();
  return std::make_unique<TServidorTeste>(opcoes, [status, texto](const TRequisicaoRecebida& req) {
    TRespostaTeste r;
    r.Status = req.Caminho == kCaminhoVersao ? status : 404;
    r.Corpo = req.Caminho == kCaminhoVersao ? texto : std::string();
    return r;
  });
}

// An empty path yields only the scheme, host and port, which is what the installation stores as
// its update host.
QString Url(const TServidorTeste& s) { return QString::fromStdString(s.Url("")); }

// The command line the launcher must receive for an installation in `dir`.
QString ListaEsperada(const QString& dir, const QString& host) {
  const QString P = dir + "/";
  return "[{'command':'download','url':'" + host + "/atualizacoes/Quarvo_GNRE.exe','path':'" + P +
         "QUARVO_EFD_update'},{'command':'closeapp','source':'Quarvo_GNRE','retry':1,'interval':1000},"
         "{'command':'wait','time':1000},{'command':'delete','source':'" + P +
         "Quarvo_GNRE'},{'command':'move','source':'" + P + "QUARVO_EFD_update','destiny':'" + P +
         "Quarvo_GNRE'},{'command':'wait','internaval':500},{'command':'runfile','source':'" + P +
         "Quarvo_GNRE','directory':'" + P + "','show':0,'params':''}]";
}

// Stands in for the launcher: it records the call Iniciar makes instead of starting a process, and
// iniciar = false makes that start fail.
struct TLauncherGravado {
  int chamadas = 0;
  QString programa, linha, pasta;
  bool iniciar = true;
};

// Enables the check and replaces the launcher start with the recorder; the lambda keeps a
// reference, so g must outlive every Iniciar that uses these options.
TOpcoesInicio Opcoes(TLauncherGravado& g) {
  TOpcoesInicio o;
  o.VerificarAtualizacao = true;
  o.IniciarLauncher = [&g](const QString& programa, const QString& linha, const QString& pasta, QString& erro) {
    ++g.chamadas;
    g.programa = programa;
    g.linha = linha;
    g.pasta = pasta;
    if (!g.iniciar) erro = QStringLiteral("permissão negada");
    return g.iniciar;
  };
  return o;
}

}  // namespace

void AtualizacaoInicio::startup_data() {
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("corpo");
  QTest::addColumn<bool>("atualiza");
  QTest::addColumn<QString>("falha");  // part of the one log line, empty = none

  const QString propria = QStringLiteral(QUARVO_VERSION);
  QTest::newRow("propria versao") << 200 << "\"" + propria + "\"" << false << "";
  QTest::newRow("release mais nova") << 200 << "\"" + VersaoMaisUm() + "\"" << true << "";
  // The version may come inside a JSON array; the patch raised by 10 must still count as newer,
  // which needs a numeric comparison.
  QTest::newRow("numerica, nao textual") << 200 << "[" + VersaoMaisUm(10) + "]" << true << "";
  QTest::newRow("versao antiga") << 200 << "\"0.9.99\"" << false << "";
  // A 404 and an empty version are treated as nothing to install, with no failure logged.
  QTest::newRow("404") << 404 << "não encontrado" << false << "";
  QTest::newRow("corpo vazio") << 200 << "\"\"" << false << "";
  // A 500, or a body that isn't a three-part version, is a failure, logged once with its reason.
  QTest::newRow("500") << 500 << "\"9.9.9\"" << false << "respondeu HTTP 500";
  QTest::newRow("lixo") << 200 << "<html>\n<b>erro</b>\n</html>" << false << "que não é uma versão";
  QTest::newRow("duas partes") << 200 << "\"2.0\"" << false << "\"2.0\", que não é uma versão";
}

void AtualizacaoInicio::startup() {
  QFETCH(int, status);
  QFETCH(QString, corpo);
  QFETCH(bool, atualiza);
  QFETCH(QString, falha);
  auto servidor = ServidorVersao(status, corpo);
  InstalacaoTeste inst(Url(*servidor));
  RecordingDialogService dialogos;
  TLauncherGravado launcher;

  // Iniciar runs the whole start-up in process; when the server offers a newer version it hands
  // over to the launcher instead of creating the window.
  TInicio inicio = Iniciar(inst.Dir(), dialogos, Opcoes(launcher));
  QVERIFY(dialogos.mensagens.empty());
  QCOMPARE(inicio.codigoSaida, 0);
  // Exactly one version request per start-up.
  QCOMPARE(int(servidor->QuantidadeRecebida()), 1);
  if (atualiza) {
    QVERIFY(!inicio.janela);
    QVERIFY(!inicio.dm);  // the connection was closed before the hand-over
    QCOMPARE(launcher.chamadas, 1);
    QCOMPARE(launcher.programa, inst.Dir() + "/QuarvoLauncher");
    QCOMPARE(launcher.pasta, inst.Dir() + "/");
    QCOMPARE(launcher.linha, ListaEsperada(inst.Dir(), Url(*servidor)));
  } else {
    QVERIFY(inicio.janela);
    QCOMPARE(launcher.chamadas, 0);
  }
  // Releases the window and data module held by the result before the log lines are counted.
  inicio = {};
  // With no expected failure the failure prefix must not appear at all; otherwise it appears once,
  // and the expected reason once.
  QCOMPARE(inst.ContarLog(kFalha), falha.isEmpty() ? 0 : 1);
  if (!falha.isEmpty()) QCOMPARE(inst.ContarLog(falha), 1);
}

void AtualizacaoInicio::versionRequest() {
  auto servidor = ServidorVersao(404, {});
  InstalacaoTeste inst(Url(*servidor) + "/");  // a final "/" in the parameter is not doubled
  RecordingDialogService dialogos;
  TLauncherGravado launcher;
  TInicio inicio = Iniciar(inst.Dir(), dialogos, Opcoes(launcher));
  QVERIFY(inicio.janela);
  const auto recebidas = servidor->Recebidas();
  QCOMPARE(int(recebidas.size()), 1);
  const auto& req = recebidas[0];
  QCOMPARE(req.Metodo, std::string("GET"));
  QCOMPARE(req.Caminho, kCaminhoVersao);
  // Accept and Content-Type are sent although this GET has an empty body.
  QCOMPARE(req.Cabecalho("Accept"), std::string("application/json"));
  QCOMPARE(req.Cabecalho("Content-Type"), std::string("application/x-www-form-urlencoded"));
  QVERIFY(req.Corpo.empty());
}

void AtualizacaoInicio::unreachableHostOpensTheWindow_data() {
  QTest::addColumn<QString>("url");
  QTest::addColumn<QString>("falha");
  // Port 1 on loopback has nothing listening, so the connection is refused at once.
  QTest::newRow("ninguem escutando") << "http://127.0.0.1:1" << "não foi possível consultar";
  // Refused before any request: 192.0.2.1 is never routed, so a connection attempt would only time out.
  QTest::newRow("http para outro host") << "http://192.0.2.1" << "somente HTTPS é aceito";
}

void AtualizacaoInicio::unreachableHostOpensTheWindow() {
  QFETCH(QString, url);
  QFETCH(QString, falha);
  InstalacaoTeste inst(url);
  RecordingDialogService dialogos;
  TLauncherGravado launcher;
  QElapsedTimer relogio;
  relogio.start();
  TInicio inicio = Iniciar(inst.Dir(), dialogos, Opcoes(launcher));
  QVERIFY(inicio.janela);
  // Neither case may wait for a network timeout; the 4 s bound catches a start-up that hangs.
  QVERIFY(relogio.elapsed() < 4000);
  QVERIFY(dialogos.mensagens.empty());
  QCOMPARE(launcher.chamadas, 0);
  // One failure line, carrying the reason given in the row.
  QCOMPARE(inst.ContarLog(kFalha), 1);
  QCOMPARE(inst.ContarLog(falha), 1);
}

void AtualizacaoInicio::httpsVerifiesTheServer() {
  teste::TPkiTeste pki;
  const auto cert = pki.EmitirServidor();
  // A TLS server whose certificate chains to the test CA; the empty last option means no client
  // certificate is required.
  auto servidor = ServidorVersao(200, "\"" + VersaoMaisUm() + "\"", {true, cert.CadeiaPem, cert.ChavePem, {}});
  // First without the test CA in the installation, then with it in certificados/AC.
  for (bool comAc : {false, true}) {
    InstalacaoTeste inst(Url(*servidor));
    if (comAc) {
      QDir().mkpath(inst.Dir() + "/certificados/AC");
      teste::GravarArquivoTeste((inst.Dir() + "/certificados/AC/ac-teste.crt").toStdString(), pki.CaPem());
    }
    RecordingDialogService dialogos;
    TLauncherGravado launcher;
    TInicio inicio = Iniciar(inst.Dir(), dialogos, Opcoes(launcher));
    // An authority the program does not know makes the check fail; the program starts.
    QCOMPARE(launcher.chamadas, comAc ? 1 : 0);
    QCOMPARE(bool(inicio.janela), !comAc);
    inicio = {};
    // A failed certificate check is logged like any other failure.
    QCOMPARE(inst.ContarLog(kFalha), comAc ? 0 : 1);
  }
}

void AtualizacaoInicio::launcherThatCannotStartKeepsTheProgramRunning() {
  auto servidor = ServidorVersao(200, "\"" + VersaoMaisUm() + "\"");
  InstalacaoTeste inst(Url(*servidor));
  RecordingDialogService dialogos;
  TLauncherGravado launcher;
  // The launcher start fails with the error "permissão negada".
  launcher.iniciar = false;
  TInicio inicio = Iniciar(inst.Dir(), dialogos, Opcoes(launcher));
  QCOMPARE(launcher.chamadas, 1);
  QVERIFY(inicio.janela);
  // The program goes on with an open database connection, unlike a successful hand-over, where dm
  // is gone.
  QVERIFY(inicio.dm && inicio.dm->Banco().Conectado());
  QCOMPARE(inst.ContarLog("Não foi possível iniciar o QuarvoLauncher: permissão negada"), 1);
}

// After the launcher refused an update, its line shows in the log box, that
// version is not offered again, and a newer one is.
void AtualizacaoInicio::refusedVersionIsNotOfferedAgain() {
  QString oferecida = VersaoMaisUm();
  // The handler reads oferecida by reference on the server's threads, so assigning it later
  // changes the version that the next start is offered.
  auto servidor = std::make_unique<TServidorTeste>(ServidorPlano(), [&oferecida](const TRequisicaoRecebida&) {
    TRespostaTeste r;
    r.Corpo = "\"" + oferecida.toStdString() + "\"";
    return r;
  });
  InstalacaoTeste inst(Url(*servidor));
  RecordingDialogService dialogos;
  TLauncherGravado launcher;
  { TInicio inicio = Iniciar(inst.Dir(), dialogos, Opcoes(launcher)); }
  QCOMPARE(launcher.chamadas, 1);

  // Stands for the launcher's refusal: the line it writes to the refusal file that the program
  // reads when it starts.
  const QString linha = "Falha no comando 1 (download): atualização recusada: a assinatura não confere";
  QFile recusa(ArquivoRecusaAtualizacao(inst.Dir()));
  QVERIFY(recusa.open(QIODevice::WriteOnly));
  recusa.write((linha + "\n").toUtf8());
  recusa.close();

  // This start reads the refusal file: its line goes to the log box and the log, the file is
  // deleted, and the refused version is not handed over again.
  TInicio inicio = Iniciar(inst.Dir(), dialogos, Opcoes(launcher));
  QVERIFY(inicio.janela);
  QCOMPARE(launcher.chamadas, 1);
  QCOMPARE(inicio.janela->LogBox()->toPlainText(), linha);
  QVERIFY(!QFileInfo::exists(ArquivoRecusaAtualizacao(inst.Dir())));
  QCOMPARE(inst.ContarLog(linha), 1);
  inicio = {};

  // The next start without a new refusal still leaves that version alone...
  inicio = Iniciar(inst.Dir(), dialogos, Opcoes(launcher));
  QVERIFY(inicio.janela);
  QCOMPARE(launcher.chamadas, 1);
  inicio = {};
  // ...but takes the next one.
  oferecida = VersaoMaisUm(2);
  inicio = Iniciar(inst.Dir(), dialogos, Opcoes(launcher));
  QVERIFY(!inicio.janela);
  QCOMPARE(launcher.chamadas, 2);
  // None of the starts showed a dialog.
  QVERIFY(dialogos.mensagens.empty());
}

void AtualizacaoInicio::commandListFormat_data() {
  QTest::addColumn<QString>("P");
  QTest::addColumn<QString>("url");
  QTest::addColumn<QString>("esperada");
  // A Windows folder keeps its leading blanks and has its backslashes turned into slashes.
  QTest::newRow("pasta do Windows")
      << "  C:\\Quarvo Sistemas\\GNRE\\" << "https://h.example/atualizacoes/Quarvo_GNRE.exe"
      << "[{'command':'download','url':'https://h.example/atualizacoes/Quarvo_GNRE.exe','path':'  "
         "C:/Quarvo Sistemas/GNRE/QUARVO_EFD_update'},";
  // A double quote in the folder becomes a single quote.
  QTest::newRow("aspas viram apostrofos") << "/opt/a\"b/" << "https://h/x"
                                          << "[{'command':'download','url':'https://h/x','path':'/opt/a'b/";
}

void AtualizacaoInicio::commandListFormat() {
  QFETCH(QString, P);
  QFETCH(QString, url);
  QFETCH(QString, esperada);
  const QString lista = ListaComandosAtualizacao(P, url);
  QVERIFY2(lista.startsWith(esperada), qPrintable(lista));
  // The list is compact and has no double quotes or backslashes, no blank after ":" or ",", and
  // seven commands in all, the last being runfile.
  QVERIFY(!lista.contains('"') && !lista.contains('\\') && !lista.contains(": ") && !lista.contains(", "));
  QCOMPARE(lista.count("'command'"), 7);
  QVERIFY(lista.endsWith("'show':0,'params':''}]"));
}

void AtualizacaoInicio::packagedProgramOnlyTellsOfANewerVersion_data() {
  QTest::addColumn<QString>("versao");
  QTest::addColumn<bool>("avisa");
  QTest::newRow("mais nova") << VersaoMaisUm() << true;
  QTest::newRow("a mesma") << QStringLiteral(QUARVO_VERSION) << false;
}

// An installed package (its mark in the program folder) never hands anything
// to the launcher: a newer version is logged and shown, and the program starts.
void AtualizacaoInicio::packagedProgramOnlyTellsOfANewerVersion() {
  QFETCH(QString, versao);
  QFETCH(bool, avisa);
  auto servidor = ServidorVersao(200, "\"" + versao + "\"");
  InstalacaoTeste inst(Url(*servidor));
  // The empty mark file in the program folder makes the installation count as a package.
  QFile marca(inst.Dir() + "/" + TPastas::kMarcaPacote);
  QVERIFY(marca.open(QIODevice::WriteOnly));
  marca.close();
  // The machine-wide setting keeps the data (and the test's database) in the installation folder.
  QTemporaryDir etc;
  QFile conf(etc.path() + "/quarvo.conf");
  QVERIFY(conf.open(QIODevice::WriteOnly));
  conf.write(("[Pastas]\nDados=" + inst.Dir() + "\n").toUtf8());
  conf.close();
  // The machine-wide configuration is read through this variable only while Resolver runs; the
  // variable is removed right after.
  qputenv("QUARVO_CONF_SISTEMA", conf.fileName().toUtf8());
  const TPastas pastas = TPastas::Resolver(inst.Dir());
  qunsetenv("QUARVO_CONF_SISTEMA");
  QVERIFY(pastas.Empacotado());

  RecordingDialogService dialogos;
  TLauncherGravado launcher;
  // Iniciar gets the resolved folders rather than a directory, so the package state and the
  // configured data folder apply.
  TInicio inicio = Iniciar(pastas, dialogos, Opcoes(launcher));
  QVERIFY(inicio.janela);
  QCOMPARE(launcher.chamadas, 0);
  QVERIFY(dialogos.mensagens.empty());
  const QString aviso = "A versão " + versao +
                        " do Gerador de GNRE está disponível (esta é a " QUARVO_VERSION
                        "). Atualize o pacote quarvo-gnre pelo gerenciador de pacotes do sistema.";
  // Only a newer version writes the notice; the same version leaves the log box empty.
  QCOMPARE(inicio.janela->LogBox()->toPlainText(), avisa ? aviso : QString());
  inicio = {};
  QCOMPARE(inst.ContarLog(aviso), avisa ? 1 : 0);
  // The log names the data folder and the file that set it.
  QCOMPARE(inst.ContarLog("Pasta de dados: " + inst.Dir() + " (definida em " + conf.fileName() + ")"), 1);
}
