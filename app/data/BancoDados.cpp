// The database: connection and schema check, and the creation of a missing
// database: the script is run by the command-line tool into a temporary
// file, which takes the database's name only once the script ran through and
// every table and seed row is there.
#include "BancoDados.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <stdexcept>

#include "EsquemaBanco.h"
#include "SqlUtil.h"

// Resources of a static library must be registered by name before use.
static void IniciarRecursos() { Q_INIT_RESOURCE(quarvo_core); }

namespace quarvo {
namespace {

// Embedded access checks no password; the connection still carries one.
constexpr auto kUsuario = "SYSDBA";
constexpr auto kSenha = "qv7gnr3e";

// Time the creation tool gets before it is taken as hung.
constexpr int kLimiteCriacaoMs = 101'000;

// Every table of the schema.
const QStringList kTabelas = {"EMITENTE",       "EMITENTE_UF",        "LOTE_ENVIO", "LOTE_ENVIO_ITENS",
                              "LOTE_ENVIO_RET", "LOTE_ENVIO_RET_PDF", "NOTAS",      "NOTAS_TIPO",
                              "PARAM"};

// Wraps a path in double quotes for messages; inner quotes are not escaped.
QString Entre(const QString& caminho) { return QLatin1Char('"') + caminho + QLatin1Char('"'); }

// Reads the names of the non-system tables, trimmed because the catalog keeps them padded. It
// returns the entries of kTabelas not found, in kTabelas order, and the comparison is
// case-sensitive. A failed catalog query throws std::runtime_error with the driver's text.
QStringList TabelasFaltandoEm(const QSqlDatabase& db) {
  QSqlQuery q(db);
  if (!q.exec(QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS where RDB$SYSTEM_FLAG = 0")))
    throw std::runtime_error(q.lastError().text().toStdString());
  QStringList existentes;
  while (q.next()) existentes << q.value(0).toString();
  QStringList faltando;
  for (const QString& t : kTabelas)
    if (!existentes.contains(t)) faltando << t;
  return faltando;
}

bool Contem(const QString& texto, const char* trecho) {
  return texto.contains(QLatin1String(trecho), Qt::CaseInsensitive);
}

// The server says the database is not there (a path or alias it cannot open).
bool BancoInexistente(const QString& erro) {
  return Contem(erro, "I/O error during \"open\"") || Contem(erro, "No such file or directory");
}

// What the user is to check when the server refuses the connection.
QString MotivoServidor(const TLocalBanco& local, const QString& erro) {
  // The tests run in order and the first match wins. An unrecognised error falls back to the
  // driver's text with its whitespace collapsed.
  const QString servidor = local.Servidor.trimmed();
  if (Contem(erro, "Failed to locate host machine") || Contem(erro, "host not found") ||
      Contem(erro, "Name or service not known"))
    return QStringLiteral(
               "o servidor \"%1\" não foi encontrado na rede. Confira o nome do servidor (Servidor) "
               "em quarvo.conf e a rede desta estação.")
        .arg(servidor);
  if (sql::FalhaDeRede(erro))
    return QStringLiteral(
               "o servidor \"%1\" não respondeu. Confira se o serviço Firebird está ativo no "
               "servidor, a porta e o firewall.")
        .arg(servidor);
  if (Contem(erro, "user name and password are not defined"))
    return QStringLiteral(
               "o servidor \"%1\" recusou o usuário \"%2\". Confira o usuário e a senha (Usuario, "
               "Senha) em quarvo.conf.")
        .arg(servidor, local.Usuario.trimmed());
  if (BancoInexistente(erro))
    return QStringLiteral(
               "o banco de dados \"%1\" não existe no servidor \"%2\". Confira o caminho ou o alias "
               "(Banco) em quarvo.conf.")
        .arg(local.Banco.trimmed(), servidor);
  return erro.simplified();
}

QString MensagemServidor(const TLocalBanco& local, const QString& erro) {
  return QStringLiteral("Não foi possível conectar ao banco de dados %1: %2")
      .arg(local.Descricao(), MotivoServidor(local, erro));
}

QString MensagemNaoEDoPrograma(const TLocalBanco& local, const QStringList& faltando) {
  return QStringLiteral(
             "O banco de dados %1 não é deste programa ou está incompleto (faltam as tabelas %2). "
             "Confira o caminho ou o alias (Banco) em quarvo.conf.")
      .arg(local.Descricao(), faltando.join(QStringLiteral(", ")));
}

// Runs the creation tool on `script` to completion; empty when it ran
// through, else the tool's report.
QString RodarIsql(const QString& isql, const QString& script, const QProcessEnvironment& ambiente) {
  // Output and errors share one channel, so readAll gets the tool's whole report. A tool that
  // never starts returns QProcess's error text.
  QProcess isqlProc;
  isqlProc.setProcessEnvironment(ambiente);
  isqlProc.setProcessChannelMode(QProcess::MergedChannels);
  isqlProc.start(isql, {QStringLiteral("-q"), QStringLiteral("-i"), script});
  if (!isqlProc.waitForStarted()) return isqlProc.errorString();
  const bool terminou = isqlProc.waitForFinished(kLimiteCriacaoMs);
  // After the timeout the process is killed and awaited before its output is read, so no running
  // tool is left behind.
  if (!terminou) {
    isqlProc.kill();
    isqlProc.waitForFinished();
  }
  const QString saida = QString::fromLocal8Bit(isqlProc.readAll()).trimmed();
  // The final trim drops the trailing space when the tool printed nothing.
  if (!terminou)
    return QStringLiteral("o programa %1 não terminou em %2 segundos. %3")
        .arg(Entre(isql))
        .arg(kLimiteCriacaoMs / 1000)
        .arg(saida)
        .trimmed();
  // A crash or a non-zero exit counts as failure. The tool's own output is preferred, with a
  // generic message only when the output is empty.
  if (isqlProc.exitStatus() != QProcess::NormalExit || isqlProc.exitCode() != 0)
    return !saida.isEmpty()
               ? saida
               : QStringLiteral("o programa %1 terminou sem concluir o script.").arg(Entre(isql));
  return {};
}

// Makes an SQL string literal: single quotes around the text, inner quotes doubled.
QString Citado(QString texto) {
  return QLatin1Char('\'') + texto.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// A new database goes through the same upgrade steps as an old one; empty
// when they all ran.
QString AtualizarEsquemaCriado(const QSqlDatabase& db) {
  try {
    // The upgrade's log lines are discarded here. Any exception becomes the returned text, so the
    // caller sees a non-empty problem.
    TEsquemaBanco::Atualizar(db, [](const QString&) {});
    return {};
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  }
}

// Checks a database the tool has just made; empty when it is complete.
QString ConferirBancoCriado(const QString& arquivo, const QString& usuario, const QString& senha) {
  // An empty user or password is the embedded default's.
  const QString usuarioConexao = usuario.isEmpty() ? TBancoDados::Usuario() : usuario;
  const QString nome =
      QStringLiteral("quarvo-conferir-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
  QString problema;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), nome);
    db.setDatabaseName(arquivo);
    db.setUserName(usuarioConexao);
    db.setPassword(senha);
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=WIN1252"));
    if (!db.open()) {
      problema = db.lastError().text();
    } else {
      QStringList faltando;
      try {
        faltando = TabelasFaltandoEm(db);
      } catch (const std::exception& e) {
        // When the catalog cannot be read, every table is reported missing, so the database is
        // rejected.
        faltando = kTabelas;
      }
      static const QRegularExpression kInsercao(QStringLiteral("INSERT\\s+INTO\\s+PARAM\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
      // The expected number of seed rows is the count of "INSERT INTO PARAM" statements in the
      // embedded script. A script with 12 such inserts and a table with 11 rows gives "11 de 12
      // parâmetros iniciais".
      const qsizetype sementes = TBancoDados::ScriptCriacao().count(kInsercao);
      int linhas = 0;
      if (!faltando.contains(QStringLiteral("PARAM"))) {
        // The query must be gone before the close: an open statement keeps
        // the attachment, and with it the file, held.
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("select count(*) from PARAM")) && q.next()) linhas = q.value(0).toInt();
      }
      // The checks go in order: missing tables, then the seed count, and only when both pass the
      // schema upgrades. Each later check runs only on a database that passed the earlier ones.
      if (!faltando.isEmpty())
        problema = QStringLiteral("o banco de dados criado não tem as tabelas %1.").arg(faltando.join(", "));
      else if (linhas != sementes)
        problema = QStringLiteral("o banco de dados criado tem %1 de %2 parâmetros iniciais.")
                       .arg(linhas)
                       .arg(sementes);
      else
        problema = AtualizarEsquemaCriado(db);
      db.close();
    }
  }
  QSqlDatabase::removeDatabase(nome);
  return problema;
}

}  // namespace

// Reads the database location from the configuration of the program folder and delegates to the
// other constructor.
TBancoDados::TBancoDados(TPastas pastas, std::function<void(const QString&)> gravarLog)
    : TBancoDados(pastas, TConfLocalBanco::Ler(pastas.Programa()), std::move(gravarLog)) {}

// Each instance registers its own uniquely named Qt connection, so two instances never share or
// remove each other's connection.
TBancoDados::TBancoDados(TPastas pastas, TLocalBanco local, std::function<void(const QString&)> gravarLog)
    : FPastas(std::move(pastas)),
      FLocal(std::move(local)),
      FGravarLog(std::move(gravarLog)),
      FNomeConexao(QStringLiteral("quarvo-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

TBancoDados::~TBancoDados() {
  {
    QSqlDatabase db = QSqlDatabase::database(FNomeConexao, false);
    if (db.isValid()) db.close();
  }
  if (QSqlDatabase::contains(FNomeConexao)) QSqlDatabase::removeDatabase(FNomeConexao);
}

QString TBancoDados::NomeScriptCriacao() const { return FPastas.Banco() + QStringLiteral("/CreateDb.sql"); }
QString TBancoDados::NomeIsql() const { return FPastas.Isql(); }

std::optional<TFalhaCriacao> TBancoDados::CriarSeFaltar() {
  if (NoServidor()) {
    // The probe uses a separate, throwaway connection, so the main named connection is left
    // untouched.
    FArquivo = FLocal.NomeConexao();
    // Only a database the server reports missing is created; any other refusal
    // is reported by the connection that follows.
    const QString nome =
        QStringLiteral("quarvo-sondar-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString erro;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), nome);
      AbrirConexao(db);
      if (db.isOpen())
        db.close();
      else
        erro = db.lastError().text();
    }
    QSqlDatabase::removeDatabase(nome);
    // Only the two "database missing" errors lead to creation; for any other refusal nothing is
    // done here.
    if (!erro.isEmpty() && BancoInexistente(erro)) return CriarNoServidor();
    return std::nullopt;
  }
  FArquivo = FPastas.ArquivoBanco();
  // What an interrupted creation left behind is never used.
  if (QFileInfo::exists(NomeBancoTemporario())) QFile::remove(NomeBancoTemporario());
  if (!QFileInfo::exists(FArquivo)) return CriarBancoDados(FArquivo);
  return std::nullopt;
}

// The server case uses the configured user and password, and the embedded case uses the built-in
// ones. The open result is not returned, so callers test isOpen and lastError.
void TBancoDados::AbrirConexao(QSqlDatabase& db) {
  db.setDatabaseName(NoServidor() ? FLocal.NomeConexao() : FArquivo);
  db.setUserName(NoServidor() ? FLocal.Usuario.trimmed() : Usuario());
  db.setPassword(NoServidor() ? FLocal.Senha : Senha());
  db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=WIN1252"));
  db.open();
}

void TBancoDados::Conectar() {
  if (NoServidor()) {
    FArquivo = FLocal.NomeConexao();
    GravarLog(QStringLiteral("Conectando ao banco de dados %1...").arg(FLocal.Descricao()));
  } else {
    GravarLog(QStringLiteral("Conectando ao banco de dados Embedded..."));
  }
  // Reuses the named connection when already registered, as on a second call. An invalid handle
  // after that means the QIBASE driver could not be loaded.
  QSqlDatabase db = QSqlDatabase::contains(FNomeConexao)
                        ? QSqlDatabase::database(FNomeConexao, false)
                        : QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), FNomeConexao);
  if (!db.isValid())
    throw std::runtime_error(
        "O acesso ao Firebird (driver QIBASE do Qt) não está instalado. Execute scripts/install-deps.");
  if (db.isOpen()) db.close();
  if (NoServidor()) {
    AbrirConexao(db);
    if (!db.isOpen()) {
      const QString mensagem = MensagemServidor(FLocal, db.lastError().text());
      GravarLog(mensagem);
      throw std::runtime_error(mensagem.toStdString());
    }
  } else if (!QFileInfo::exists(FArquivo) || (AbrirConexao(db), !db.isOpen())) {
    const QString motivo =
        QFileInfo::exists(FArquivo) ? db.lastError().text() : QStringLiteral("o arquivo não existe.");
    throw std::runtime_error(QStringLiteral("Não foi possível conectar ao banco de dados %1: %2")
                                 .arg(Entre(FArquivo), motivo)
                                 .toStdString());
  }
  const QStringList faltando = TabelasFaltando();
  // On a server, missing tables mean the target is another database, so the user is sent to the
  // configuration. An embedded file gets the "incomplete, remove the file" message instead.
  if (!faltando.isEmpty() && NoServidor()) {
    db.close();
    throw std::runtime_error(MensagemNaoEDoPrograma(FLocal, faltando).toStdString());
  }
  if (!faltando.isEmpty()) {
    db.close();
    throw std::runtime_error(
        QStringLiteral("O banco de dados %1 está incompleto: %2 %3. Feche o programa, remova o arquivo (ou "
                       "mova-o para outra pasta) e abra o programa de novo para que ele seja criado.")
            .arg(
                Entre(FArquivo),
                faltando.size() == 1 ? QStringLiteral("falta a tabela") : QStringLiteral("faltam as tabelas"),
                faltando.join(QStringLiteral(", ")))
            .toStdString());
  }
  try {
    // Upgrade failures are logged, the connection is closed and the same exception is rethrown to
    // the caller.
    TEsquemaBanco::Atualizar(db, [this](const QString& l) { GravarLog(l); });
  } catch (const std::exception& e) {
    GravarLog(QString::fromUtf8(e.what()));
    db.close();
    throw;
  }
  GravarLog(QStringLiteral("Conectado."));
}

void TBancoDados::Reconectar() {
  QSqlDatabase db = Conexao();
  // A connection never registered or never set up is left alone without an error.
  if (!db.isValid()) return;
  db.close();
  AbrirConexao(db);
  if (!db.isOpen()) {
    const QString mensagem = NoServidor()
                                 ? MensagemServidor(FLocal, db.lastError().text())
                                 : QStringLiteral("Não foi possível conectar ao banco de dados %1: %2")
                                       .arg(Entre(FArquivo), db.lastError().text());
    // The flag is set again so the next ConexaoAtiva makes another attempt rather than using a
    // closed connection.
    sql::MarcarConexaoPerdida();  // still lost: the next action tries again
    throw std::runtime_error(mensagem.toStdString());
  }
  GravarLog(QStringLiteral("Conectado de novo ao banco de dados."));
}

QString TBancoDados::MensagemFalhaServidor(const TLocalBanco& local, const QString& erro) {
  return MensagemServidor(local, erro);
}

QSqlDatabase TBancoDados::ConexaoAtiva() {
  // When sql::TomarConexaoPerdida reports the connection lost, this reconnects before handing the
  // connection out; Reconectar throws if reconnecting fails.
  if (sql::TomarConexaoPerdida()) Reconectar();
  return Conexao();
}

// Checks a candidate location on its own throwaway connection, without touching this instance's
// connection. It returns an empty string when the server accepts the login and every table exists.
QString TBancoDados::Testar(const TLocalBanco& local) {
  const QString nome = QStringLiteral("quarvo-testar-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
  QString problema;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), nome);
    db.setDatabaseName(local.NomeConexao());
    db.setUserName(local.Usuario.trimmed());
    db.setPassword(local.Senha);
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=WIN1252"));
    if (!db.open()) {
      problema = MensagemServidor(local, db.lastError().text());
    } else {
      try {
        const QStringList faltando = TabelasFaltandoEm(db);
        if (!faltando.isEmpty()) problema = MensagemNaoEDoPrograma(local, faltando);
      } catch (const std::exception& e) {
        problema = QString::fromUtf8(e.what());
      }
      db.close();
    }
  }
  QSqlDatabase::removeDatabase(nome);
  return problema;
}

QString TBancoDados::Usuario() { return QString::fromLatin1(kUsuario); }
QString TBancoDados::Senha() { return QString::fromLatin1(kSenha); }

// Passing false keeps Qt from opening the connection as a side effect of fetching it.
QSqlDatabase TBancoDados::Conexao() const { return QSqlDatabase::database(FNomeConexao, false); }

// The contains test comes first, so an unregistered name reads as not connected.
bool TBancoDados::Conectado() const { return QSqlDatabase::contains(FNomeConexao) && Conexao().isOpen(); }

QString TBancoDados::NomeBancoTemporario() const { return FPastas.ArquivoBanco() + QStringLiteral(".tmp"); }

QStringList TBancoDados::TabelasFaltando() const { return TabelasFaltandoEm(Conexao()); }

// Registers the resources before each read. A missing script throws, which the creation paths
// report as a failure.
QString TBancoDados::ScriptCriacao() {
  IniciarRecursos();
  QFile f(QStringLiteral(":/quarvo/CreateDb.sql"));
  if (!f.open(QIODevice::ReadOnly))
    throw std::runtime_error("O script de criação do banco de dados não está no programa.");
  return QString::fromUtf8(f.readAll());
}

// Puts the target path into the script as an SQL literal, case-insensitively replacing
// :DATABASE_NAME. For example C:\it's\db.fdb becomes 'C:\it''s\db.fdb'. The file is written in the
// local 8-bit encoding and truncated first, and a write failure throws with the file's error text.
QString TBancoDados::GerarScriptCriacao(const QString& arquivoBanco) {
  GravarLog(QStringLiteral("Gerando o script de criação do banco de dados"));
  QString nomeCitado = arquivoBanco;
  nomeCitado.replace(QLatin1Char('\''), QStringLiteral("''"));
  nomeCitado = QLatin1Char('\'') + nomeCitado + QLatin1Char('\'');
  QString texto = ScriptCriacao();
  texto.replace(QStringLiteral(":DATABASE_NAME"), nomeCitado, Qt::CaseInsensitive);

  const QString nomeScript = NomeScriptCriacao();
  QDir().mkpath(QFileInfo(nomeScript).absolutePath());
  QFile f(nomeScript);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(texto.toLocal8Bit()) < 0)
    throw std::runtime_error(
        QStringLiteral("Não foi possível gravar o script de criação do banco de dados %1: %2")
            .arg(Entre(nomeScript), f.errorString())
            .toStdString());
  return nomeScript;
}

// Runs the creation steps in order: make the folder, check the tool, write the script, run it into
// a temporary file, check the result and rename it into place. Any failure returns a TFalhaCriacao
// with the text logged. Its first field is true only when the tool itself is missing.
std::optional<TFalhaCriacao> TBancoDados::CriarBancoDados(const QString& arquivoBanco) {
  const QString prefixoErro = QStringLiteral("Erro ao executar o comando de criação do banco de dados: ");
  auto relatarErro = [&](const QString& texto) {
    GravarLog(prefixoErro + texto);
    return TFalhaCriacao{false, prefixoErro + QLatin1Char('\n') + texto};
  };

  GravarLog(QStringLiteral("Iniciando criação do banco de dados..."));
  const QString pasta = QFileInfo(arquivoBanco).absolutePath();
  if (!QDir().mkpath(pasta)) {
    return relatarErro(
        QStringLiteral("não foi possível criar a pasta %1. Verifique as permissões da pasta do programa.")
            .arg(Entre(pasta)));
  }

  const QString isql = NomeIsql();
  if (!QFileInfo::exists(isql)) {
    GravarLog(QStringLiteral("Erro: arquivo ") + Entre(isql) + QStringLiteral(" não localizado"));
    return TFalhaCriacao{true, QStringLiteral("Arquivo ") + Entre(isql) + QStringLiteral(" não localizado")};
  }

  // The tool writes a temporary file of the same folder, so that the move
  // into place is a rename within one file system.
  const QString temporario =
      QDir(pasta).filePath(QFileInfo(arquivoBanco).fileName() + QStringLiteral(".tmp"));
  // Recorded before anything runs, so the cleanup never deletes a database that was already there.
  const bool existiaAntes = QFileInfo::exists(arquivoBanco);
  // Removes any earlier temporary file, so the check can only see a file made by this run.
  QFile::remove(temporario);
  QString nomeScript;
  try {
    nomeScript = GerarScriptCriacao(temporario);
  } catch (const std::exception& e) {
    return relatarErro(QString::fromStdString(e.what()));
  }

  QString problema = RodarIsql(isql, nomeScript, QProcessEnvironment::systemEnvironment());
  // The script is deleted whether the tool succeeded or not.
  QFile::remove(nomeScript);
  if (!problema.isEmpty()) {
    // The tool's report says why.
  } else if (!QFileInfo::exists(temporario))
    problema = QStringLiteral("o banco de dados %1 não foi criado.").arg(Entre(arquivoBanco));
  else {
    problema = ConferirBancoCriado(temporario, Usuario(), Senha());
  }

  // QFile::rename does not overwrite, so a file that appeared under the final name in the meantime
  // makes this step fail rather than be replaced.
  if (problema.isEmpty() && !QFile::rename(temporario, arquivoBanco))
    problema =
        QStringLiteral("não foi possível dar ao banco de dados criado o nome %1.").arg(Entre(arquivoBanco));
  if (!problema.isEmpty()) {
    // Nothing half-made is left for the next start to take as good.
    QFile::remove(temporario);
    if (!existiaAntes) QFile::remove(arquivoBanco);
    return relatarErro(problema);
  }
  GravarLog(QStringLiteral("Banco de dados criado com sucesso."));
  return std::nullopt;
}

std::optional<TFalhaCriacao> TBancoDados::CriarNoServidor() {
  const QString prefixoErro = QStringLiteral("Erro ao criar o banco de dados %1: ").arg(FLocal.Descricao());
  GravarLog(QStringLiteral("Criando o banco de dados %1...").arg(FLocal.Descricao()));
  const QString isql = NomeIsql();
  if (!QFileInfo::exists(isql)) {
    GravarLog(QStringLiteral("Erro: arquivo ") + Entre(isql) + QStringLiteral(" não localizado"));
    return TFalhaCriacao{true, QStringLiteral("Arquivo ") + Entre(isql) + QStringLiteral(" não localizado")};
  }
  QString texto = ScriptCriacao();
  // The script's :DATABASE_NAME becomes the server connection name. Its literal USER 'SYSDBA',
  // matched with exact case, becomes the configured user, so the new database belongs to that
  // user.
  texto.replace(QStringLiteral(":DATABASE_NAME"), Citado(FLocal.NomeConexao()), Qt::CaseInsensitive);
  texto.replace(QStringLiteral("USER 'SYSDBA'"), QStringLiteral("USER ") + Citado(FLocal.Usuario.trimmed()));
  const QString nomeScript = NomeScriptCriacao();
  {
    QDir().mkpath(QFileInfo(nomeScript).absolutePath());
    QFile f(nomeScript);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(texto.toLocal8Bit()) < 0) {
      GravarLog(prefixoErro + f.errorString());
      return TFalhaCriacao{false, prefixoErro + f.errorString()};
    }
  }
  // The password goes to the tool through its environment, never in the script or the log.
  QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
  ambiente.insert(QStringLiteral("ISC_USER"), FLocal.Usuario.trimmed());
  ambiente.insert(QStringLiteral("ISC_PASSWORD"), FLocal.Senha);
  QString problema = RodarIsql(isql, nomeScript, ambiente);
  QFile::remove(nomeScript);
  // An "already exists" report is taken as success, leaving the check to Conectar.
  if (!problema.isEmpty() &&
      (Contem(problema, "already exists") || Contem(problema, "database or file exists"))) {
    // Another station created it first: the connection that follows checks it.
    GravarLog(QStringLiteral("O banco de dados %1 foi criado por outra estação.").arg(FLocal.Descricao()));
    return std::nullopt;
  }
  // Only a clean tool run is checked, using the same credentials the tool ran with.
  if (problema.isEmpty())
    problema = ConferirBancoCriado(FLocal.NomeConexao(), FLocal.Usuario.trimmed(), FLocal.Senha);
  if (!problema.isEmpty()) {
    // What the script made is dropped: a half-made database is never used.
    {
      // Reuses the script path for a CONNECT and DROP DATABASE script. The drop run's report is
      // ignored, and if the file cannot be opened, nothing is dropped.
      QFile drop(nomeScript);
      if (drop.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        drop.write(
            QStringLiteral("CONNECT %1;\nDROP DATABASE;\n").arg(Citado(FLocal.NomeConexao())).toLocal8Bit());
        drop.close();
        RodarIsql(isql, nomeScript, ambiente);
        QFile::remove(nomeScript);
      }
    }
    GravarLog(prefixoErro + problema);
    return TFalhaCriacao{false, prefixoErro + QLatin1Char('\n') + problema};
  }
  GravarLog(QStringLiteral("Banco de dados criado com sucesso."));
  return std::nullopt;
}

int TBancoDados::NovoId(const QString& nomeGen) {
  // The name is part of the statement text: only a plain identifier is taken.
  static const QRegularExpression kIdentificador(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
  if (!kIdentificador.match(nomeGen).hasMatch())
    throw std::invalid_argument(
        QStringLiteral("Nome de gerador inválido: \"%1\".").arg(nomeGen).toStdString());
  // gen_id with step 1 advances the generator and returns its new value, so each call gives a
  // different id even across stations.
  QSqlQuery q = sql::Preparar(Conexao(), QStringLiteral("select gen_id(") + nomeGen +
                                             QStringLiteral(", 1) as NEW_GEN from RDB$DATABASE"));
  sql::Executar(q);
  q.next();
  return q.value(0).toInt();
}

}  // namespace quarvo
