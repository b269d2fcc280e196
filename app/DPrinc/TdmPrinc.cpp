/*
 * Sets up the program's data folder, log file and embedded Firebird connection, and creates the
 * database on first run. DataModuleCreate fixes the log path, then checks the database file,
 * creating it when missing, then connects under a connection name unique to this instance.
 * Creation writes the compiled-in script to disk with the database path filled in, runs the
 * command-line tool on it and waits with a time limit. GravarLog needs FNomeArqLog set first, so
 * PrepararCaminhos must run before any other step. The destructor closes and unregisters the named
 * connection.
 */
#include "TdmPrinc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <stdexcept>

#include "common/Clock.h"
#include "core/DialogService.h"
#include "core/QtClock.h"

// Resources of a static library must be registered by name before use.
static void IniciarRecursos() { Q_INIT_RESOURCE(quarvo_core); }

namespace quarvo {
namespace {

// Embedded access checks no password; the connection still carries one.
constexpr auto kUsuario = "SYSDBA";
constexpr auto kSenha = "qv7gnr3e";

// Time the creation tool gets before it is taken as hung.
constexpr int kLimiteCriacaoMs = 101'000;

// Wraps a path in double quotes for messages, so a path with spaces still reads as one item.
QString Entre(const QString& caminho) { return QLatin1Char('"') + caminho + QLatin1Char('"'); }

}  // namespace

TdmPrinc::TdmPrinc(QString dirApp, IDialogService& dialogos)
    : FDialogos(dialogos),
      FDirApp(QDir::cleanPath(std::move(dirApp))),
      FNomeConexao(QStringLiteral("quarvo-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

TdmPrinc::~TdmPrinc() {
  {
    // The block makes this handle go out of scope before removeDatabase, so no copy of the
    // connection is still held when it is unregistered.
    QSqlDatabase db = QSqlDatabase::database(FNomeConexao, false);
    if (db.isValid()) db.close();
  }
  if (QSqlDatabase::contains(FNomeConexao)) QSqlDatabase::removeDatabase(FNomeConexao);
}

void TdmPrinc::DataModuleCreate() {
  // The order matters: the log path must exist before the database steps log anything. The first
  // step that throws skips the steps after it, and only a dialog reports it.
  try {
    PrepararCaminhos();
    VerificarBancoDados();
    AbrirParam();
  } catch (const std::exception& e) {
    FDialogos.Erro(QString::fromStdString(e.what()));
  }
}

void TdmPrinc::PrepararCaminhos() {
  FNomeArqLog = FDirApp + QStringLiteral("/log/quarvo.log");
}

QString TdmPrinc::NomeScriptCriacao() const { return FDirApp + QStringLiteral("/DADOS/CreateDb.sql"); }
QString TdmPrinc::NomeIsql() const { return FDirApp + QStringLiteral("/isql"); }

void TdmPrinc::VerificarBancoDados() {
  FBDadosGNRE = FDirApp + QStringLiteral("/DADOS/QUARVO_GNRE.FDB");
  // Creation reports its own failures and returns, so ConectarBancoDados still runs and fails on
  // the missing file.
  if (!QFileInfo::exists(FBDadosGNRE)) CriarBancoDados(FBDadosGNRE);
  ConectarBancoDados();
}

QString TdmPrinc::ScriptCriacao() {
  // The resources of the static library are registered first; without this the ":/" path cannot be
  // opened.
  IniciarRecursos();
  QFile f(QStringLiteral(":/quarvo/CreateDb.sql"));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("O script de criação do banco de dados não está no programa.");
  return QString::fromUtf8(f.readAll());
}

QString TdmPrinc::GerarScriptCriacao(const QString& arquivoBanco) {
  GravarLog(QStringLiteral("Gerando o script de criação do banco de dados"));
  QString nomeCitado = arquivoBanco;
  // Doubling each single quote and enclosing the path in quotes makes it an SQL string literal.
  // For example, /dados/d'agua/Q.FDB becomes '/dados/d''agua/Q.FDB'.
  nomeCitado.replace(QLatin1Char('\''), QStringLiteral("''"));
  nomeCitado = QLatin1Char('\'') + nomeCitado + QLatin1Char('\'');
  QString texto = ScriptCriacao();
  // Every occurrence of the placeholder is replaced, whatever its letter case.
  texto.replace(QStringLiteral(":DATABASE_NAME"), nomeCitado, Qt::CaseInsensitive);

  const QString nomeScript = NomeScriptCriacao();
  QDir().mkpath(QFileInfo(nomeScript).absolutePath());
  QFile f(nomeScript);
  // Truncate makes sure a longer script left from an earlier run cannot leave stale text at the
  // end.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(texto.toLocal8Bit()) < 0)
    throw std::runtime_error(QStringLiteral("Não foi possível gravar o script de criação do banco de dados %1: %2")
                                 .arg(Entre(nomeScript), f.errorString())
                                 .toStdString());
  return nomeScript;
}

void TdmPrinc::CriarBancoDados(const QString& arquivoBanco) {
  const QString prefixoErro = QStringLiteral("Erro ao executar o comando de criação do banco de dados: ");
  auto relatarErro = [&](const QString& texto) {
    GravarLog(prefixoErro + texto);
    FDialogos.Erro(prefixoErro + QLatin1Char('\n') + texto);
  };

  GravarLog(QStringLiteral("Iniciando criação do banco de dados..."));
  const QString pasta = QFileInfo(arquivoBanco).absolutePath();
  if (!QDir().mkpath(pasta)) {
    relatarErro(QStringLiteral("não foi possível criar a pasta %1. Verifique as permissões da pasta do programa.")
                    .arg(Entre(pasta)));
    return;
  }

  const QString isql = NomeIsql();
  if (!QFileInfo::exists(isql)) {
    GravarLog(QStringLiteral("Erro: arquivo ") + Entre(isql) + QStringLiteral(" não localizado"));
    FDialogos.Aviso(QStringLiteral("Arquivo ") + Entre(isql) + QStringLiteral(" não localizado"));
    return;
  }

  QString nomeScript;
  try {
    nomeScript = GerarScriptCriacao(arquivoBanco);
  } catch (const std::exception& e) {
    relatarErro(QString::fromStdString(e.what()));
    return;
  }

  QProcess isqlProc;
  // Merging stderr into stdout lets the single readAll below collect the tool's error text as
  // well.
  isqlProc.setProcessChannelMode(QProcess::MergedChannels);
  isqlProc.start(isql, {QStringLiteral("-q"), QStringLiteral("-i"), nomeScript});
  if (!isqlProc.waitForStarted()) {
    relatarErro(isqlProc.errorString());
    return;
  }
  const bool terminou = isqlProc.waitForFinished(kLimiteCriacaoMs);
  if (!terminou) {
    // After kill, waitForFinished collects the killed process before its output is read.
    isqlProc.kill();
    isqlProc.waitForFinished();
  }
  const QString saida = QString::fromLocal8Bit(isqlProc.readAll()).trimmed();
  // All four conditions must hold. A clean exit code alone is not enough if the database file did
  // not appear.
  const bool criado = terminou && isqlProc.exitStatus() == QProcess::NormalExit && isqlProc.exitCode() == 0 &&
                      QFileInfo::exists(arquivoBanco);
  if (!criado) {
    // A half-made database would be taken as good at the next start: remove
    // it (it did not exist before) so the creation runs again.
    QFile::remove(arquivoBanco);
    QString texto = saida;
    // The limit is shown in whole seconds: 101000 ms divided by 1000 gives 101.
    if (!terminou) texto = QStringLiteral("o programa %1 não terminou em %2 segundos. %3")
                               .arg(Entre(isql)).arg(kLimiteCriacaoMs / 1000).arg(saida);
    else if (texto.isEmpty()) texto = QStringLiteral("o banco de dados %1 não foi criado.").arg(Entre(arquivoBanco));
    relatarErro(texto.trimmed());
    return;
  }
  // The script is deleted only after a successful creation.
  QFile::remove(nomeScript);
  GravarLog(QStringLiteral("Banco de dados criado com sucesso."));
}

void TdmPrinc::ConectarBancoDados() {
  GravarLog(QStringLiteral("Conectando ao banco de dados Embedded..."));
  // The registered connection is reused when present, so calling this method again points the same
  // connection name at the file.
  QSqlDatabase db = QSqlDatabase::contains(FNomeConexao)
                        ? QSqlDatabase::database(FNomeConexao, false)
                        : QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), FNomeConexao);
  // An invalid handle here means the QIBASE driver could not be loaded.
  if (!db.isValid())
    throw std::runtime_error(
        "O acesso ao Firebird (driver QIBASE do Qt) não está instalado. Execute scripts/install-deps.");
  // The connection is closed before its settings change, because new settings take effect only on
  // the next open.
  if (db.isOpen()) db.close();
  db.setDatabaseName(FBDadosGNRE);
  db.setUserName(QString::fromLatin1(kUsuario));
  db.setPassword(QString::fromLatin1(kSenha));
  db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=WIN1252"));
  if (!QFileInfo::exists(FBDadosGNRE) || !db.open()) {
    const QString motivo = QFileInfo::exists(FBDadosGNRE) ? db.lastError().text()
                                                          : QStringLiteral("o arquivo não existe.");
    throw std::runtime_error(QStringLiteral("Não foi possível conectar ao banco de dados %1: %2")
                                 .arg(Entre(FBDadosGNRE), motivo)
                                 .toStdString());
  }
  GravarLog(QStringLiteral("Conectado."));
}

QSqlDatabase TdmPrinc::Conexao() const { return QSqlDatabase::database(FNomeConexao, false); }

bool TdmPrinc::Conectado() const {
  // contains is checked first, so a name that was never registered gives false without looking the
  // connection up.
  return QSqlDatabase::contains(FNomeConexao) && Conexao().isOpen();
}

void TdmPrinc::GravarLog(const QString& msg) {
  QDir().mkpath(QFileInfo(FNomeArqLog).absolutePath());
  QFile f(FNomeArqLog);
  const QByteArray linha =
      (QtClock::Now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" - ") + msg).toUtf8() +
      "\r\n";
  // The file is opened, appended to, flushed and closed on every call. A short write counts as a
  // failure. Lines are UTF-8 and end in CRLF.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(linha) != linha.size() || !f.flush())
    throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo de log %1: %2. "
                                            "Verifique as permissões da pasta log do programa.")
                                 .arg(Entre(FNomeArqLog), f.errorString())
                                 .toStdString());
}

}  // namespace quarvo
