#include "SaidaCli.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace quarvo::cli {
namespace {

void Escrever(std::FILE* f, const QString& linha) {
  const QByteArray bytes = (linha + QLatin1Char('\n')).toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), f);
  std::fflush(f);
}

}  // namespace

void Resultado(const QString& linha) { Escrever(stdout, linha); }
void Progresso(const QString& linha) { Escrever(stderr, LinhasTerminal(linha)); }

QString LinhasTerminal(QString texto) {
  texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return texto;
}

void EscreverJson(const QJsonValue& v) {
  const QJsonDocument d = v.isArray() ? QJsonDocument(v.toArray()) : QJsonDocument(v.toObject());
  Resultado(QString::fromUtf8(d.toJson(QJsonDocument::Indented)).trimmed());
}

}  // namespace quarvo::cli
