#pragma once
// The embedded database admits one process at a time. Whoever uses it (the
// window or a command) holds a lock file in DADOS for the whole run, so a
// second process is refused with a clear message instead of a database error.
#include <QLockFile>
#include <QString>
#include <memory>

namespace quarvo {

class TTravaBanco {
 public:
  // Tries once, without waiting. A lock left by a process that no longer
  // runs is taken over. `pastaDados` is the data folder that holds DADOS.
  explicit TTravaBanco(const QString& pastaDados);
  ~TTravaBanco();
  TTravaBanco(const TTravaBanco&) = delete;
  TTravaBanco& operator=(const TTravaBanco&) = delete;

  bool Obtida() const { return FObtida; }
  // Why it was not obtained, in the user's words; empty when obtained.
  const QString& Motivo() const { return FMotivo; }

  static QString NomeArquivo(const QString& pastaDados);

 private:
  std::unique_ptr<QLockFile> FTrava;
  bool FObtida = false;
  QString FMotivo;
};

}  // namespace quarvo
