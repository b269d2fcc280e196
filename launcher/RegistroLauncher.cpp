/*
 * Writes time-stamped lines to stderr and, when a file could be opened, to that file in append
 * mode, flushing both after each line. It also finds the launcher's folder by reading
 * /proc/self/exe.
 */
#include "RegistroLauncher.h"

#include <unistd.h>

#include <ctime>
#include <filesystem>

namespace quarvo::launcher {

TRegistroLauncher::TRegistroLauncher(const std::string& arquivoLog) {
  // "e": the log must not leak into the programs the launcher starts.
  if (!arquivoLog.empty()) FArquivo = std::fopen(arquivoLog.c_str(), "ae");
}

TRegistroLauncher::~TRegistroLauncher() {
  if (FArquivo) std::fclose(FArquivo);
}

void TRegistroLauncher::Escrever(const std::string& mensagem) {
  // When localtime_r fails, the stamp stays empty and the line starts with " - ".
  char quando[32] = "";
  std::time_t agora = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&agora, &local)) std::strftime(quando, sizeof quando, "%Y-%m-%d %H:%M:%S", &local);
  std::string linha = std::string(quando) + " - " + mensagem + "\n";
  std::fputs(linha.c_str(), stderr);
  std::fflush(stderr);
  if (FArquivo) {
    std::fputs(linha.c_str(), FArquivo);
    std::fflush(FArquivo);
  }
}

std::string PastaDoExecutavel() {
  std::error_code erro;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", erro);
  if (erro || !exe.has_parent_path()) return {};
  std::string pasta = exe.parent_path().string();
  // The trailing "/" lets callers append a file name directly; the root folder stays "/".
  if (pasta.empty() || pasta.back() != '/') pasta += '/';
  return pasta;
}

}  // namespace quarvo::launcher
