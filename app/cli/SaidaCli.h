#pragma once
// What a command prints: results on standard output, progress and messages
// on standard error, both UTF-8, and the exit codes every command shares.
#include <QJsonValue>
#include <QString>
#include <stdexcept>

namespace quarvo::cli {

enum TCodigoSaida : int {
  csConcluido = 0,  // done
  csRecusa = 1,     // a business refusal: a note over the limit, a lot rejected
  csUso = 2,        // bad usage: unknown command or option, missing or malformed value
  csAmbiente = 3,   // an environment fault: database, certificate, network, files
};

// Ends a command with an exit code and the message that explains it.
class EFimComando : public std::runtime_error {
 public:
  EFimComando(int codigo, const QString& mensagem)
      : std::runtime_error(mensagem.toStdString()), FCodigo(codigo) {}
  int Codigo() const { return FCodigo; }

 private:
  int FCodigo;
};

// One line (a line end is added) on standard output.
void Resultado(const QString& linha);
// A JSON array or object, indented, on standard output.
void EscreverJson(const QJsonValue& v);
// One line on standard error.
void Progresso(const QString& linha);
// Texts of the data module and workflows use CR or CR LF between lines.
QString LinhasTerminal(QString texto);

}  // namespace quarvo::cli
