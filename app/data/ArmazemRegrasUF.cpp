/*
 * Keeps the UF rules fetched from the portal in REGRAS_UF, one row per UF, environment and
 * revenue. Every method gets its connection from the callback at call time. All reads share the
 * select list kCampos and go through LerLinha, and every key goes through Chave with the filter
 * kOnde, so column positions and placeholder names must stay in step with those strings. Both
 * writes run inside an sql::Transacao that is confirmed only after the statement has executed.
 */
#include "ArmazemRegrasUF.h"

#include <QSqlQuery>

#include "SqlUtil.h"

namespace quarvo {
namespace {

// The trailing space lets a where clause be appended directly.
const QString kCampos =
    QStringLiteral("select UF, AMBIENTE, RECEITA, DATA_CONSULTA, XML, DATA_AVISO from REGRAS_UF ");

// The text columns are trimmed, so values padded in fixed-width columns compare equal to the plain
// UF and environment codes. The XML comes from a blob through sql::LerBlobTexto.
TRegrasGuardadas LerLinha(const QSqlQuery& q) {
  TRegrasGuardadas r;
  r.Uf = q.value(0).toString().trimmed();
  r.Ambiente = q.value(1).toString().trimmed();
  r.Receita = q.value(2).toInt();
  r.DataConsulta = q.value(3).toDateTime();
  r.Xml = sql::LerBlobTexto(q.value(4));
  r.DataAviso = q.value(5).toDate();
  return r;
}

void Chave(QSqlQuery& q, const QString& uf, const QString& ambiente, int receita) {
  q.bindValue(QStringLiteral(":UF"), uf);
  q.bindValue(QStringLiteral(":AMBIENTE"), ambiente);
  q.bindValue(QStringLiteral(":RECEITA"), receita);
}

const QString kOnde = QStringLiteral("where UF = :UF and AMBIENTE = :AMBIENTE and RECEITA = :RECEITA");

}  // namespace

std::optional<TRegrasGuardadas> TArmazemRegrasUF::Ler(const QString& uf, const QString& ambiente,
                                                      int receita) const {
  QSqlQuery q = sql::Preparar(FConexao(), kCampos + kOnde);
  Chave(q, uf, ambiente, receita);
  sql::Executar(q);
  // No row for the key gives nullopt; otherwise only the first row is read.
  if (!q.next()) return std::nullopt;
  return LerLinha(q);
}

std::vector<TRegrasGuardadas> TArmazemRegrasUF::Todas(const QString& ambiente) const {
  QSqlQuery q =
      sql::Preparar(FConexao(), kCampos + QStringLiteral("where AMBIENTE = :AMBIENTE order by UF, RECEITA"));
  q.bindValue(QStringLiteral(":AMBIENTE"), ambiente);
  sql::Executar(q);
  std::vector<TRegrasGuardadas> lista;
  while (q.next()) lista.push_back(LerLinha(q));
  return lista;
}

void TArmazemRegrasUF::Gravar(const QString& uf, const QString& ambiente, int receita, const QDateTime& data,
                              const QString& xml) {
  QSqlDatabase db = FConexao();
  sql::Transacao t(db);
  // DATA_AVISO is not in the column list, so an existing row keeps its report day and a new row
  // starts with it null.
  QSqlQuery q = sql::Preparar(
      db, QStringLiteral("update or insert into REGRAS_UF (UF, AMBIENTE, RECEITA, DATA_CONSULTA, XML) "
                         "values (:UF, :AMBIENTE, :RECEITA, :DATA, :XML) matching (UF, AMBIENTE, RECEITA)"));
  Chave(q, uf, ambiente, receita);
  q.bindValue(QStringLiteral(":DATA"), sql::DataHora(data));
  q.bindValue(QStringLiteral(":XML"), sql::BlobTexto(xml));
  sql::Executar(q);
  t.Confirmar();
}

void TArmazemRegrasUF::MarcarAviso(const QString& uf, const QString& ambiente, int receita,
                                   const QDate& dia) {
  QSqlDatabase db = FConexao();
  sql::Transacao t(db);
  // This is a plain update: for a key with no row, nothing is written and no row is created.
  QSqlQuery q = sql::Preparar(db, QStringLiteral("update REGRAS_UF set DATA_AVISO = :DIA ") + kOnde);
  Chave(q, uf, ambiente, receita);
  q.bindValue(QStringLiteral(":DIA"), dia);
  sql::Executar(q);
  t.Confirmar();
}

}  // namespace quarvo
