/*
 * Collects a header and rows, each cell flattened to one line as it is added, and prints them as a
 * fixed-width table. Every column is as wide as its widest title or cell, a dashed rule sits under
 * the header, and two spaces separate the columns.
 */
#include "TabelaTexto.h"

#include <QList>

#include "SaidaCli.h"

namespace quarvo::cli {

TTabelaTexto::TTabelaTexto(std::initializer_list<const char*> titulos, QSet<int> aDireita)
    : FDireita(std::move(aDireita)) {
  for (const char* t : titulos) FTitulos << QString::fromUtf8(t);
}

void TTabelaTexto::Linha(const QStringList& celulas) {
  QStringList l = celulas;
  // Memo texts keep their line breaks out of the table.
  for (QString& c : l) c = LinhasTerminal(c).replace(QLatin1Char('\n'), QStringLiteral(" | "));
  FLinhas << l;
}

void TTabelaTexto::Escrever() const {
  QList<qsizetype> larguras;
  for (const QString& t : FTitulos) larguras << t.size();
  for (const QStringList& l : FLinhas)
    for (qsizetype i = 0; i < l.size() && i < larguras.size(); ++i) larguras[i] = std::max(larguras[i], l[i].size());
  const auto montar = [&](const QStringList& celulas) {
    QStringList partes;
    for (qsizetype i = 0; i < larguras.size(); ++i) {
      const QString c = celulas.value(i);
      partes << (FDireita.contains(int(i)) ? c.rightJustified(larguras[i]) : c.leftJustified(larguras[i]));
    }
    // trimmed removes the padding of a left-aligned last column, so printed lines end without
    // trailing spaces.
    return partes.join(QStringLiteral("  ")).trimmed();
  };
  Resultado(montar(FTitulos));
  QStringList regua;
  for (qsizetype w : larguras) regua << QString(w, QLatin1Char('-'));
  Resultado(regua.join(QStringLiteral("  ")));
  for (const QStringList& l : FLinhas) Resultado(montar(l));
}

}  // namespace quarvo::cli
