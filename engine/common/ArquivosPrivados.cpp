/*
 * Resolves the per-user data and config folders from the environment and creates folders and files
 * with set modes. Folders are made with mkdir, then checked with lstat to be real directories.
 * Files are written through a new temporary file beside the destination, opened exclusively
 * without following links, synced, then renamed over the destination, so readers see the old file
 * or the whole new one. GravarArquivoPrivado forces the requested mode, GravarArquivoNovo leaves
 * 0666 to the umask.
 */
#include "common/ArquivosPrivados.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace zelt {

namespace fs = std::filesystem;

namespace {

std::string Ambiente(const char* nome) {
  const char* v = std::getenv(nome);
  return v && *v ? std::string(v) : std::string();
}

std::string PastaPerUsuario(const char* variavelXdg, const char* padraoSobHome) {
  // An XDG value counts only when absolute; a relative or empty one falls back to HOME.
  if (const std::string xdg = Ambiente(variavelXdg); !xdg.empty() && xdg.front() == '/')
    return xdg + "/quarvo";
  const std::string home = Ambiente("HOME");
  if (home.empty()) return "";
  return home + "/" + padraoSobHome + "/quarvo";
}

}  // namespace

std::string PastaDadosUsuario() { return PastaPerUsuario("XDG_DATA_HOME", ".local/share"); }

std::string PastaConfigUsuario() { return PastaPerUsuario("XDG_CONFIG_HOME", ".config"); }

void CriarPastaPrivada(const std::string& pasta, unsigned modo) {
  std::error_code ec;
  const fs::path p(pasta);
  // Parents are created with default modes and their errors ignored; a failure surfaces in the
  // mkdir below.
  if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
  // EEXIST is accepted so an existing folder is reused; the lstat below then rejects a link or a
  // non-directory in its place.
  if (::mkdir(pasta.c_str(), static_cast<mode_t>(modo)) != 0 && errno != EEXIST)
    throw std::runtime_error("Não foi possível criar a pasta: " + pasta);
  struct stat st {};
  if (::lstat(pasta.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    throw std::runtime_error("Não foi possível criar a pasta: " + pasta);
  // The mode is corrected only on a folder the process owns; one owned by another user keeps its
  // mode, and a chmod failure is ignored.
  if (st.st_uid == ::geteuid() && (st.st_mode & 07777) != modo)
    ::chmod(pasta.c_str(), static_cast<mode_t>(modo));
}

namespace {

void GravarSemLink(const std::string& caminho, const std::string& conteudo, unsigned modo, bool forcarModo) {
  const fs::path destino(caminho);
  std::random_device rd;
  // The temporary sits in the destination's folder so rename stays on one file system; the random
  // number separates concurrent writers, and O_EXCL makes a name that already exists fail instead
  // of reusing it.
  const fs::path temp =
      destino.parent_path() / ("." + destino.filename().string() + "." + std::to_string(rd()) + ".tmp");
  const int fd =
      ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(modo));
  if (fd < 0) throw std::runtime_error("Não foi possível gravar o arquivo: " + caminho);
  // fchmod sets the exact mode, undoing the umask that open applied.
  if (forcarModo) ::fchmod(fd, static_cast<mode_t>(modo));
  const char* p = conteudo.data();
  size_t resta = conteudo.size();
  bool ok = true;
  while (resta > 0) {
    const ssize_t n = ::write(fd, p, resta);
    // A failed or zero-byte write stops the loop; a partial write advances the pointer and retries
    // with the rest.
    if (n <= 0) {
      ok = false;
      break;
    }
    p += n;
    resta -= static_cast<size_t>(n);
  }
  // The data is synced before the rename so the destination never points to unwritten data; a sync
  // failure fails the whole write.
  ok = (::fsync(fd) == 0) && ok;
  ::close(fd);
  // rename replaces a link at the destination instead of following it.
  if (!ok || ::rename(temp.c_str(), destino.c_str()) != 0) {
    ::unlink(temp.c_str());
    throw std::runtime_error("Não foi possível gravar o arquivo: " + caminho);
  }
}

}  // namespace

void GravarArquivoPrivado(const std::string& caminho, const std::string& conteudo, unsigned modo) {
  GravarSemLink(caminho, conteudo, modo, true);
}

void GravarArquivoNovo(const std::string& caminho, const std::string& conteudo) {
  GravarSemLink(caminho, conteudo, 0666, false);
}

std::string LerArquivoInteiro(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  // A missing or unreadable file leaves the stream failed, so the iterator range is empty and so
  // is the result.
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace zelt
