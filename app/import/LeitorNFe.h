#pragma once
// Reads one NF-e or NF-e cancellation event file into a file list row.
// Nothing is validated: element texts are read by name, and missing elements
// read as empty text, 0 or the zero date.
#include <QDate>
#include <QString>

#include "import/RegArquivo.h"
#include "import/XmlDocumento.h"

namespace quarvo {

// Files larger than this are refused before reading: an NF-e with the
// maximum number of items stays far below it.
inline constexpr qint64 kTamanhoMaximoXml = 32LL * 1024 * 1024;

// The whole file as text, decoded by its byte-order mark, else by the
// encoding its XML declaration names, else as UTF-8. Throws
// std::runtime_error (Portuguese message) when it cannot be read.
QString CarregarArquivoTexto(const QString& nomeArquivo);
// Cleans `texto` with LimparTextoXml, trims blanks and control characters
// from both ends and parses it into `doc`. Throws on malformed XML.
void CarregarXmlDocumento(TXmlDocumento& doc, const QString& texto);

// The zero date-time of the database: 30 December 1899.
inline QDate DataZero() { return QDate(1899, 12, 30); }

class TLeitorNFe {
 public:
  // Reads `nomeArquivo` into `reg`. Returns true when the file is an NF-e
  // (counted as a note found). A cancellation event sets the key and marks
  // the row cancelled; any other document leaves the row as it was.
  // Throws std::runtime_error carrying the file's name on read or parse errors.
  bool LerXmlNFe(const QString& nomeArquivo, TRegArquivo& reg);

  // The following read the document last loaded, relative to its `infNFe`.
  QDate LerDataEmissao() const;
  QString MontarEnderecoDest() const;
  QString ExtrairChaveNFe() const;

 private:
  bool LerNFe(TRegArquivo& reg) const;
  void LerEvento(TRegArquivo& reg) const;

  TXmlDocumento FDoc;
  TXmlNo FInfNFe;
};

}  // namespace quarvo
