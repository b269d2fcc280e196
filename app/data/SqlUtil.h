#pragma once
// Helpers of the data module's statements: prepared queries that throw with
// the driver's message, and exact conversions of money and text blobs.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <optional>
#include <stdexcept>

class QSqlError;

#include "common/Currency.h"

namespace quarvo::sql {

// A statement refused because another transaction holds the same row or key
// (a unique key, an update conflict, a lock conflict).
class EConflito : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The server went away (network, shutdown): the message says what to check;
// the connection is reopened by the next action (TomarConexaoPerdida).
class EConexaoPerdida : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The error a failed statement raises: EConflito, EConexaoPerdida or
// std::runtime_error with the driver's message. Thrown.
[[noreturn]] void Falhar(const QSqlError& erro);
// True once after a statement found the connection lost.
bool TomarConexaoPerdida();
void MarcarConexaoPerdida();
// True when `texto` (a driver's message) tells of a connection that cannot reach the server.
bool FalhaDeRede(const QString& texto);

// A prepared statement; throws std::runtime_error with the driver's message.
QSqlQuery Preparar(const QSqlDatabase& db, const QString& texto);
// Executes; throws std::runtime_error with the driver's message.
void Executar(QSqlQuery& q);

// The driver binds NUMERIC parameters through a double and reads them back
// into one; money therefore travels as decimal text. A money parameter is
// written "cast(:NAME as varchar(24))" and a money column is selected
// "cast(COL as varchar(24)) COL".
QVariant Dinheiro(zelt::Currency valor);            // bound value, two decimals
zelt::Currency LerDinheiro(const QVariant& valor);  // exact; 0 for null
// The value as a NUMERIC(15,2) column keeps it: rounded to two decimals,
// halves away from zero.
zelt::Currency Centavos(zelt::Currency valor);

// Text blobs travel as UTF-8 over this connection, whatever the column's
// character set: the server converts to and from what the column stores.
QVariant BlobTexto(const QString& texto);
QString LerBlobTexto(const QVariant& valor);

// One unit of work on the connection: rolled back when left without
// Confirmar. Statements must be prepared inside it: the driver keeps the
// transaction a prepared statement first ran in, and a statement reused after
// the commit writes nothing and reports no error.
class Transacao {
 public:
  explicit Transacao(QSqlDatabase db);  // throws when it cannot start
  ~Transacao();
  Transacao(const Transacao&) = delete;
  Transacao& operator=(const Transacao&) = delete;
  void Confirmar();  // throws with the driver's message

 private:
  QSqlDatabase FDb;
  bool FAberta = false;
};

QVariant Inteiro(const std::optional<int>& v);     // null when empty
std::optional<int> LerInteiro(const QVariant& v);  // empty for null
QVariant DataHora(const QDateTime& dt);            // null for a null date-time

}  // namespace quarvo::sql
