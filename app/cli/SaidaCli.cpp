/*
 * Every output line is written as UTF-8 with a newline added and flushed at once, so results on
 * standard output and progress on standard error keep their order when both reach one terminal or
 * log. Only progress has its CR or CR LF breaks converted. EscreverJson prints any value that is
 * not an array as an object.
 */
#include "SaidaCli.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <utility>

#include "text/Rotinas.h"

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

QString LinhasTerminal(QString texto) { return QuebrasDeLinha(std::move(texto)); }

void EscreverJson(const QJsonValue& v) {
  const QJsonDocument d = v.isArray() ? QJsonDocument(v.toArray()) : QJsonDocument(v.toObject());
  Resultado(QString::fromUtf8(d.toJson(QJsonDocument::Indented)).trimmed());
}

}  // namespace quarvo::cli
