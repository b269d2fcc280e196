#pragma once
// Where the launcher reports its steps: always stderr, and a log file when one
// can be opened.
#include <cstdio>
#include <functional>
#include <string>

namespace quarvo::launcher {

// Receives one message per step; the runner never formats time stamps itself.
using TLogLauncher = std::function<void(const std::string&)>;

// Writes "yyyy-mm-dd hh:nn:ss - message" lines to stderr and, when the file
// could be opened for appending, to that file as well.
class TRegistroLauncher {
 public:
  explicit TRegistroLauncher(const std::string& arquivoLog);
  ~TRegistroLauncher();
  TRegistroLauncher(const TRegistroLauncher&) = delete;
  TRegistroLauncher& operator=(const TRegistroLauncher&) = delete;

  void Escrever(const std::string& mensagem);
  TLogLauncher Log() {
    return [this](const std::string& m) { Escrever(m); };
  }

 private:
  std::FILE* FArquivo = nullptr;
};

// Folder of the running executable, with a final "/" (empty when unknown).
std::string PastaDoExecutavel();

}  // namespace quarvo::launcher
