#include "SqlUtil.h"

#include <QDateTime>
#include <QSqlError>
#include <stdexcept>
#include <utility>

#include "text/Rotinas.h"

namespace quarvo::sql {

QSqlQuery Preparar(const QSqlDatabase& db, const QString& texto) {
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!q.prepare(texto)) throw std::runtime_error(q.lastError().text().toStdString());
  return q;
}

void Executar(QSqlQuery& q) {
  if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
}

Transacao::Transacao(QSqlDatabase db) : FDb(std::move(db)) {
  if (!FDb.transaction()) throw std::runtime_error(FDb.lastError().text().toStdString());
  FAberta = true;
}

Transacao::~Transacao() {
  if (FAberta) FDb.rollback();
}

void Transacao::Confirmar() {
  if (!FDb.commit()) throw std::runtime_error(FDb.lastError().text().toStdString());
  FAberta = false;
}

QVariant Dinheiro(zelt::Currency valor) { return QString::fromStdString(valor.Format(2)); }

zelt::Currency LerDinheiro(const QVariant& valor) {
  return valor.isNull() ? zelt::Currency() : StrToCurrPonto(valor.toString());
}

zelt::Currency Centavos(zelt::Currency valor) {
  return StrToCurrPonto(QString::fromStdString(valor.Format(2)));
}

QVariant BlobTexto(const QString& texto) { return texto.toUtf8(); }

QString LerBlobTexto(const QVariant& valor) {
  if (valor.isNull()) return {};
  if (valor.typeId() == QMetaType::QString) return valor.toString();
  return QString::fromUtf8(valor.toByteArray());
}

QVariant Inteiro(const std::optional<int>& v) {
  return v ? QVariant(*v) : QVariant(QMetaType::fromType<int>());
}

std::optional<int> LerInteiro(const QVariant& v) {
  if (v.isNull()) return std::nullopt;
  return v.toInt();
}

QVariant DataHora(const QDateTime& dt) {
  return dt.isNull() ? QVariant(QMetaType::fromType<QDateTime>()) : QVariant(dt);
}

}  // namespace quarvo::sql
