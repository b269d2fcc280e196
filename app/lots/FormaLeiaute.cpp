/*
 * Shapes stored values into guide fields: trimmed and length-limited text, digits only, and phone
 * numbers shortened to the layout's length.
 */
#include "FormaLeiaute.h"

#include "text/Rotinas.h"

namespace quarvo::leiaute {

QString Texto(const QString& valor, int maximo) {
  QString t = valor.trimmed();
  if (t.size() > maximo) t = t.left(maximo);
  while (!t.isEmpty() && t.back().isSpace()) t.chop(1);
  return t;
}

QString Digitos(const QString& valor) {
  QString r;
  for (QChar c : valor)
    if (c >= u'0' && c <= u'9') r += c;
  return r;
}

QString Telefone(const QString& valor) {
  QString d = Digitos(valor);
  // A longer number carries the trunk prefix 0 or the country code 55 in front.
  while (d.size() > kTamanhoTelefone && d.startsWith(u'0')) d.remove(0, 1);
  if (d.size() > kTamanhoTelefone && d.startsWith(QLatin1String("55"))) d.remove(0, 2);
  // Zeros are stripped before 55 is checked. So "+55 (011) 98765-4321" (14 digits) loses 55,
  // giving 011987654321, which is still 12 long and keeps its last 11: 11987654321.
  return d.size() > kTamanhoTelefone ? d.right(kTamanhoTelefone) : d;
}

QString Documento(const QString& valor) { return SomenteCnpjCpf(valor); }

}  // namespace quarvo::leiaute
