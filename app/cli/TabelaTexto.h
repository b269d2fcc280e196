#pragma once
// A plain text table for the terminal: columns padded to their widest cell,
// amounts aligned to the right.
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <initializer_list>

namespace quarvo::cli {

class TTabelaTexto {
 public:
  // `aDireita`: indexes of the columns aligned to the right.
  TTabelaTexto(std::initializer_list<const char*> titulos, QSet<int> aDireita = {});
  void Linha(const QStringList& celulas);
  // Writes header, rule and rows to standard output.
  void Escrever() const;

 private:
  QStringList FTitulos;
  QSet<int> FDireita;
  QList<QStringList> FLinhas;
};

}  // namespace quarvo::cli
