/*
 * Carries out file removal, moves and replacing copies. A copy goes to a temporary file in the
 * destination folder and is then renamed over the destination, which keeps the rename on one file
 * system. MoverArquivo tries a plain rename first and falls back to that copy followed by removal
 * of the source when the rename crosses file systems. TTemporario closes and removes the temporary
 * file on every failure path. Every failure carries the strerror text of errno.
 */
#include "Arquivos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "LauncherErro.h"

namespace quarvo::launcher {

namespace fs = std::filesystem;

std::string TextoErro(int codigo) { return std::strerror(codigo); }

int CriarTemporarioAoLado(const std::string& destino, const char* sufixo, std::string& caminhoTemp) {
  fs::path alvo(destino);
  fs::path pasta = alvo.parent_path();
  // Builds the name as, for example, destino "/opt/app/bin" with sufixo "copia" gives
  // "/opt/app/.bin.copia-XXXXXX"; a bare name gives a relative template in the current folder.
  std::string modelo = (pasta.empty() ? std::string() : pasta.string() + "/") + "." +
                       alvo.filename().string() + "." + sufixo + "-XXXXXX";
  // mkostemp rewrites the XXXXXX in place, so it needs a writable, null-terminated copy of the
  // template.
  std::vector<char> nome(modelo.begin(), modelo.end());
  nome.push_back('\0');
  int fd = mkostemp(nome.data(), O_CLOEXEC);
  if (fd < 0)
    throw ELauncherErro("não foi possível criar um arquivo temporário em \"" + pasta.string() +
                        "\": " + TextoErro(errno));
  caminhoTemp = nome.data();
  return fd;
}

void ExcluirArquivo(const std::string& caminho) {
  struct stat info {};
  // lstat does not follow links, so a symbolic link is removed itself and never its target.
  if (lstat(caminho.c_str(), &info) != 0) {
    if (errno == ENOENT) return;
    throw ELauncherErro("não foi possível excluir \"" + caminho + "\": " + TextoErro(errno));
  }
  if (S_ISDIR(info.st_mode)) throw ELauncherErro("\"" + caminho + "\" é uma pasta, não um arquivo");
  // An ENOENT here means the file vanished after the lstat, which still counts as removed.
  if (unlink(caminho.c_str()) != 0 && errno != ENOENT)
    throw ELauncherErro("não foi possível excluir \"" + caminho + "\": " + TextoErro(errno));
}

namespace {

void GravarTudo(int fd, const char* dados, size_t tamanho) {
  // write may accept only part of the buffer or be interrupted, so the loop advances past what was
  // written and retries on EINTR.
  while (tamanho > 0) {
    ssize_t n = write(fd, dados, tamanho);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw ELauncherErro(TextoErro(errno));
    }
    dados += n;
    tamanho -= static_cast<size_t>(n);
  }
}

// Closes the descriptor on every way out; removes the temporary file unless
// it was renamed into place.
struct TTemporario {
  int Fd = -1;
  std::string Caminho;
  bool Entregue = false;
  ~TTemporario() {
    if (Fd >= 0) close(Fd);
    if (!Entregue && !Caminho.empty()) unlink(Caminho.c_str());
  }
};

}  // namespace

void CopiarSubstituindo(const std::string& origem, const std::string& destino) {
  int entrada = open(origem.c_str(), O_RDONLY | O_CLOEXEC);
  if (entrada < 0) throw ELauncherErro("não foi possível abrir \"" + origem + "\": " + TextoErro(errno));
  struct Fechar {
    int fd;
    ~Fechar() { close(fd); }
  } fechar{entrada};
  struct stat info {};
  // The mode is read from the open descriptor so that the copy gets the permission bits of the
  // file actually read.
  if (fstat(entrada, &info) != 0)
    throw ELauncherErro("não foi possível ler \"" + origem + "\": " + TextoErro(errno));

  TTemporario temp;
  temp.Fd = CriarTemporarioAoLado(destino, "copia", temp.Caminho);
  try {
    std::vector<char> bloco(1 << 16);
    for (;;) {
      ssize_t n = read(entrada, bloco.data(), bloco.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        throw ELauncherErro(TextoErro(errno));
      }
      if (n == 0) break;
      GravarTudo(temp.Fd, bloco.data(), static_cast<size_t>(n));
    }
    // The 07777 mask keeps the permission, setuid, setgid and sticky bits. The fsync puts the data
    // on disk before the rename makes it visible.
    if (fchmod(temp.Fd, info.st_mode & 07777) != 0 || fsync(temp.Fd) != 0)
      throw ELauncherErro(TextoErro(errno));
  } catch (const ELauncherErro& e) {
    throw ELauncherErro("falha ao copiar \"" + origem + "\" para \"" + destino + "\": " + e.what());
  }
  close(temp.Fd);
  // Setting Fd to -1 keeps the destructor from closing the descriptor a second time. If the rename
  // fails, the destructor still removes the temporary file.
  temp.Fd = -1;
  if (rename(temp.Caminho.c_str(), destino.c_str()) != 0)
    throw ELauncherErro("não foi possível substituir \"" + destino + "\": " + TextoErro(errno));
  // Set only after a successful rename, so the destructor skips the unlink.
  temp.Entregue = true;
}

void MoverArquivo(const std::string& origem, const std::string& destino) {
  struct stat info {};
  if (stat(origem.c_str(), &info) != 0) {
    if (errno == ENOENT) throw ELauncherErro("arquivo de origem não encontrado: \"" + origem + "\"");
    throw ELauncherErro("não foi possível ler \"" + origem + "\": " + TextoErro(errno));
  }
  // stat follows links, so a link to a regular file is accepted, while folders and devices are
  // refused.
  if (!S_ISREG(info.st_mode)) throw ELauncherErro("\"" + origem + "\" não é um arquivo");
  if (rename(origem.c_str(), destino.c_str()) == 0) return;
  if (errno != EXDEV)
    throw ELauncherErro("não foi possível mover \"" + origem + "\" para \"" + destino +
                        "\": " + TextoErro(errno));
  CopiarSubstituindo(origem, destino);
  // By this point the destination already holds the full copy, so a failed removal of the source
  // is reported as such.
  if (unlink(origem.c_str()) != 0 && errno != ENOENT)
    throw ELauncherErro("\"" + destino + "\" foi gravado, mas não foi possível excluir \"" + origem +
                        "\": " + TextoErro(errno));
}

}  // namespace quarvo::launcher
