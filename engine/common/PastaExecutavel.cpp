/*
 * Returns the folder of the running program with a trailing '/'. An override kept under a mutex
 * takes precedence whenever it holds a value.
 */
#include "PastaExecutavel.h"

#include <filesystem>
#include <mutex>

namespace zelt {
namespace {

std::mutex g_mutex;
std::optional<std::string> g_pasta;

std::string ComSeparador(std::string pasta) {
  if (!pasta.empty() && pasta.back() != '/') pasta += '/';
  return pasta;
}

}  // namespace

std::string PastaDoExecutavel() {
  {
    std::lock_guard lock(g_mutex);
    // The lock guards only the override. The real path is resolved again on each call.
    if (g_pasta) return ComSeparador(*g_pasta);
  }
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // When the link cannot be read, the current directory is used. If that also fails, the result is
  // empty, with no separator added.
  if (ec) return ComSeparador(std::filesystem::current_path(ec).string());
  return ComSeparador(exe.parent_path().string());
}

void DefinirPastaDoExecutavel(std::optional<std::string> pasta) {
  std::lock_guard lock(g_mutex);
  g_pasta = std::move(pasta);
}

}  // namespace zelt
