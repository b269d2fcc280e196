#pragma once
// The database: the embedded file of the data folder, or the database on the
// Firebird server quarvo.conf names; this process's connection (opened again
// after the server was lost), the creation of a missing database and the
// schema check. The one place start-up prepares the database.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "LocalBanco.h"
#include "core/FalhaInicio.h"
#include "core/Pastas.h"

namespace quarvo {

// Why a database could not be created, as the user is to be told: a warning
// (`Aviso`) or an error.
using TFalhaCriacao = TFalhaInicio;

class TBancoDados {
 public:
  // The database is in `pastas`' data folder, or on the server quarvo.conf
  // names; `gravarLog` appends a line to the log file.
  TBancoDados(TPastas pastas, std::function<void(const QString&)> gravarLog);
  TBancoDados(TPastas pastas, TLocalBanco local, std::function<void(const QString&)> gravarLog);
  ~TBancoDados();
  TBancoDados(const TBancoDados&) = delete;
  TBancoDados& operator=(const TBancoDados&) = delete;

  // Removes what an interrupted creation left and creates a missing
  // database (on a server: one the server reports missing); start-up then
  // connects (Conectar).
  std::optional<TFalhaCriacao> CriarSeFaltar();
  // Runs the creation script through the command-line tool to completion,
  // into a temporary file of the same folder that becomes `arquivoBanco` only
  // when the script ran through and every table and seed row is there.
  // Failures are logged and returned, never thrown nor shown: the connection
  // that follows reports a database that is still missing.
  std::optional<TFalhaCriacao> CriarBancoDados(const QString& arquivoBanco);
  // Writes the creation script for `arquivoBanco`; returns the script's path.
  QString GerarScriptCriacao(const QString& arquivoBanco);
  // Connects and checks that every table of the schema is there; a missing
  // table is reported by name (thrown), the database is never used half-made.
  void Conectar();
  // Tables of the schema missing from the connected database (empty when complete).
  QStringList TabelasFaltando() const;
  // Advances generator `nomeGen` by one and returns its new value.
  int NovoId(const QString& nomeGen);

  // Closes and opens the connection again (after the server was lost);
  // throws with what to check when the server cannot be reached.
  void Reconectar();
  // The connection, opened again first when a statement found it lost.
  QSqlDatabase ConexaoAtiva();
  bool NoServidor() const { return FLocal.NoServidor(); }
  const TLocalBanco& Local() const { return FLocal; }
  // Tries the settings of `local`: empty when the server answers and the
  // database is there and is this program's, else what to check.
  static QString Testar(const TLocalBanco& local);
  // What the user reads when the server refused a connection with the client
  // library's `erro`: what to check (host, service, user, database).
  static QString MensagemFalhaServidor(const TLocalBanco& local, const QString& erro);

  // The database file (or server:database); empty until CriarSeFaltar.
  const QString& Arquivo() const { return FArquivo; }
  // The temporary name a database is created under before it is moved into place.
  QString NomeBancoTemporario() const;
  QString NomeScriptCriacao() const;
  QString NomeIsql() const;
  QSqlDatabase Conexao() const;
  bool Conectado() const;

  // The creation script as compiled into the program.
  static QString ScriptCriacao();
  // Credentials of every connection to the database.
  static QString Usuario();
  static QString Senha();

 private:
  void GravarLog(const QString& msg) { FGravarLog(msg); }

  void AbrirConexao(QSqlDatabase& db);
  std::optional<TFalhaCriacao> CriarNoServidor();

  TPastas FPastas;
  TLocalBanco FLocal;
  std::function<void(const QString&)> FGravarLog;
  QString FNomeConexao;
  QString FArquivo;
};

}  // namespace quarvo
