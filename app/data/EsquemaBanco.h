#pragma once
// Schema versions of the database and the ordered steps that take an older
// database to the version this program works with. The release 1.0 schema,
// which carries no version, is version 1.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace quarvo {

using TLogEsquema = std::function<void(const QString&)>;

struct TPassoEsquema {
  int Versao;         // the version the database has once this step ran
  QString Descricao;  // one line for the log
  QStringList Comandos;
  // Row changes run before the commands, in the same transaction (Firebird
  // applies table changes at commit: a column added by a step is filled by a
  // later step).
  std::function<void(const QSqlDatabase&, const TLogEsquema&)> Dados = {};
};

class TEsquemaBanco {
 public:
  // The version this program creates and works with.
  static int VersaoPrograma();
  // Every upgrade step, in order.
  static const std::vector<TPassoEsquema>& Passos();
  // Every table the schema of this program has.
  static QStringList Tabelas();

  // The version of the connected database (1 when it carries none).
  static int VersaoBanco(const QSqlDatabase& db);

  // Runs the steps the database lacks, each in one transaction with the
  // version it reaches, so a failure or a crash leaves it at the version of
  // the last whole step; each step is reported to `aoLog`. A database newer than the program is refused
  // (thrown, with the message the user reads) and left untouched.
  static void Atualizar(const QSqlDatabase& db, const std::function<void(const QString&)>& aoLog);
};

}  // namespace quarvo
