#pragma once
// The application data module: owns the embedded Firebird connection, the log
// file and every query the program makes. Created first, lives for the run.
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <utility>

namespace quarvo {

class IDialogService;

class TdmPrinc {
 public:
  // `dirApp` is the folder of the executable; every path derives from it.
  TdmPrinc(QString dirApp, IDialogService& dialogos);
  ~TdmPrinc();
  TdmPrinc(const TdmPrinc&) = delete;
  TdmPrinc& operator=(const TdmPrinc&) = delete;

  // Prepares folders and connection and opens the lists kept for the run.
  // A failing step stops the rest; its message is shown and start-up goes on.
  void DataModuleCreate();

  void PrepararCaminhos();
  void VerificarBancoDados();
  // Runs the creation script through the command-line tool to completion.
  // Failures are logged and shown, never thrown: the connection that follows
  // reports a database that is still missing.
  void CriarBancoDados(const QString& arquivoBanco);
  // Writes the creation script for `arquivoBanco`; returns the script's path.
  QString GerarScriptCriacao(const QString& arquivoBanco);
  void ConectarBancoDados();

  // Appends one line "yyyy-mm-dd hh:nn:ss - Msg" to the log file; throws
  // when the file cannot be written.
  void GravarLog(const QString& msg);

  // Parameter store (group, key) -> text value.
  QString getParam(const QString& grupo, const QString& param, const QString& valorDefault) const;
  int getParamInt(const QString& grupo, const QString& param, int valorDefault) const;
  bool getParamBool(const QString& grupo, const QString& param, bool valorDefault) const;
  void GravarParam(const QString& grupo, const QString& param, const QString& valor);
  void GravarParam(const QString& grupo, const QString& param, int valor);
  void GravarParam(const QString& grupo, const QString& param, bool valor);
  void GravarParam(const QString& grupo, const QString& param, const char* valor) {
    GravarParam(grupo, param, QString::fromUtf8(valor));
  }
  QString getCodAmbiente() const;

  // The current version of the program at the update host; empty when it
  // answers 404. Any other failure throws.
  QString VerificarVersao() const;

  const QString& DirApp() const { return FDirApp; }
  const QString& NomeArqLog() const { return FNomeArqLog; }
  const QString& BDadosGNRE() const { return FBDadosGNRE; }
  QString NomeScriptCriacao() const;
  QString NomeIsql() const;
  QSqlDatabase Conexao() const;
  bool Conectado() const;

  // The creation script as compiled into the program.
  static QString ScriptCriacao();

 private:
  void AbrirParam();

  IDialogService& FDialogos;
  QString FDirApp;
  QString FNomeArqLog;
  QString FBDadosGNRE;
  QString FNomeConexao;
  // The whole PARAM table, kept for the run; writes reach the database at once.
  QHash<std::pair<QString, QString>, QString> FParam;
};

}  // namespace quarvo
