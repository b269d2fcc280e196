#pragma once
// The rules each UF publishes through the portal's configuration query, kept
// per UF, environment and revenue with the time they were fetched, and the
// last day a difference from the program's own table was reported.
#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace quarvo {

struct TRegrasGuardadas {
  QString Uf;
  QString Ambiente;  // "1" production, "2" homologation
  int Receita = 0;
  QDateTime DataConsulta;
  QString Xml;      // the portal's answer as the engine reads it
  QDate DataAviso;  // null when no difference was ever reported
};

class TArmazemRegrasUF {
 public:
  // `conexao` gives the open connection.
  explicit TArmazemRegrasUF(std::function<QSqlDatabase()> conexao) : FConexao(std::move(conexao)) {}

  std::optional<TRegrasGuardadas> Ler(const QString& uf, const QString& ambiente, int receita) const;
  // Every kept copy of the environment, by UF and revenue.
  std::vector<TRegrasGuardadas> Todas(const QString& ambiente) const;
  // Keeps the answer fetched at `data`, replacing the older copy (its day of report stays).
  void Gravar(const QString& uf, const QString& ambiente, int receita, const QDateTime& data,
              const QString& xml);
  // Records that the difference of this copy was reported on `dia`.
  void MarcarAviso(const QString& uf, const QString& ambiente, int receita, const QDate& dia);

 private:
  std::function<QSqlDatabase()> FConexao;
};

}  // namespace quarvo
