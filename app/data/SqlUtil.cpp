/*
 * Wraps Qt SQL calls so every failure becomes a C++ exception, sorted by the driver's message into
 * lost connections, key or lock conflicts, and everything else. A process-wide flag records a lost
 * connection until TomarConexaoPerdida takes it. Transacao rolls back on destruction unless
 * Confirmar committed. The value helpers convert money, text blobs, optional integers and dates to
 * and from what the driver binds.
 */
#include "SqlUtil.h"

#include <QDateTime>
#include <QSqlError>
#include <atomic>
#include <initializer_list>
#include <stdexcept>
#include <utility>

#include "text/Rotinas.h"

namespace quarvo::sql {

namespace {

// Atomic, so the flag can be set on one thread and taken on another.
std::atomic<bool> gConexaoPerdida{false};

bool Contem(const QString& texto, std::initializer_list<const char*> trechos) {
  // Case-insensitive substring test; the first match ends the search.
  for (const char* t : trechos)
    if (texto.contains(QLatin1String(t), Qt::CaseInsensitive)) return true;
  return false;
}

}  // namespace

bool FalhaDeRede(const QString& texto) {
  return Contem(texto, {"Unable to complete network request", "Error reading data from the connection",
                        "Error writing data to the connection", "connection shutdown",
                        "connection lost to database", "connection is not active"});
}

void Falhar(const QSqlError& erro) {
  const QString texto = erro.text();
  // Network failures are tested first, so a message matching both lists counts as a lost
  // connection.
  if (FalhaDeRede(texto)) {
    MarcarConexaoPerdida();
    throw EConexaoPerdida(
        QStringLiteral("A conexão com o servidor do banco de dados foi perdida (%1). Verifique a rede e se o "
                       "serviço Firebird do servidor está ativo; a próxima ação conecta de novo.")
            .arg(texto.simplified())
            .toStdString());
  }
  if (Contem(texto, {"violation of PRIMARY or UNIQUE KEY", "attempt to store duplicate value", "deadlock",
                     "update conflicts with concurrent update", "lock conflict"}))
    throw EConflito(texto.toStdString());
  throw std::runtime_error(texto.toStdString());
}

// exchange reads and clears in one step, so each loss is reported to one taker only.
bool TomarConexaoPerdida() { return gConexaoPerdida.exchange(false); }
void MarcarConexaoPerdida() { gConexaoPerdida = true; }

QSqlQuery Preparar(const QSqlDatabase& db, const QString& texto) {
  QSqlQuery q(db);
  // Forward-only lets the driver skip keeping rows for scrolling back.
  q.setForwardOnly(true);
  if (!q.prepare(texto)) Falhar(q.lastError());
  return q;
}

void Executar(QSqlQuery& q) {
  if (!q.exec()) Falhar(q.lastError());
}

Transacao::Transacao(QSqlDatabase db) : FDb(std::move(db)) {
  if (!FDb.transaction()) Falhar(FDb.lastError());
  // Marked open only after the begin succeeded; the destructor rolls back only an open
  // transaction.
  FAberta = true;
}

Transacao::~Transacao() {
  // The rollback's result is ignored, so the destructor never throws.
  if (FAberta) FDb.rollback();
}

void Transacao::Confirmar() {
  if (!FDb.commit()) Falhar(FDb.lastError());
  // A failed commit throws before this, so the transaction stays marked open and the destructor
  // rolls it back.
  FAberta = false;
}

// Money goes to the database as text with two decimals, which the statements cast to varchar.
QVariant Dinheiro(zelt::Currency valor) { return QString::fromStdString(valor.Format(2)); }

zelt::Currency LerDinheiro(const QVariant& valor) {
  return valor.isNull() ? zelt::Currency() : StrToCurrPonto(valor.toString());
}

zelt::Currency Centavos(zelt::Currency valor) {
  // Rounds to cents by formatting with two decimals and parsing the text back.
  return StrToCurrPonto(QString::fromStdString(valor.Format(2)));
}

// Stored as UTF-8 bytes, which LerBlobTexto decodes back.
QVariant BlobTexto(const QString& texto) { return texto.toUtf8(); }

QString LerBlobTexto(const QVariant& valor) {
  if (valor.isNull()) return {};
  // A value already holding text is returned as is; other values are decoded as UTF-8 bytes.
  if (valor.typeId() == QMetaType::QString) return valor.toString();
  return QString::fromUtf8(valor.toByteArray());
}

QVariant Inteiro(const std::optional<int>& v) {
  // A missing value is bound as a typed int null instead of an invalid QVariant.
  return v ? QVariant(*v) : QVariant(QMetaType::fromType<int>());
}

std::optional<int> LerInteiro(const QVariant& v) {
  if (v.isNull()) return std::nullopt;
  return v.toInt();
}

QVariant DataHora(const QDateTime& dt) {
  // A null date is bound as a typed QDateTime null.
  return dt.isNull() ? QVariant(QMetaType::fromType<QDateTime>()) : QVariant(dt);
}

}  // namespace quarvo::sql
