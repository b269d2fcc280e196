#pragma once
// Carries out a command list: "download", "closeapp", "wait", "delete",
// "move" and "runfile", in order, stopping at the first failure.
#include <string>
#include <vector>

#include "Download.h"
#include "ListaComandos.h"
#include "RegistroLauncher.h"

namespace quarvo::launcher {

// Exit codes of the launcher.
enum TCodigoSaida : int {
  csSucesso = 0,
  csComandoFalhou = 1,  // a command failed; the ones after it did not run
  csListaInvalida = 2,  // the list could not be read, or a command is unknown or incomplete
};

// What the launcher trusts: the maker's public key that every downloaded
// program must be signed with, and the authorities of the HTTPS servers.
struct TConfigLauncher {
  std::string ChavePublica;  // PEM file; empty = no key, so every download is refused
  TOpcoesDownload Download;
  // Folder (with its final "/") whose programs "closeapp" may end when the
  // list names a program without a folder; empty = that name in any folder.
  std::string PastaPrograma;
};

// The set-up of an installation folder (with its final "/"): the key file
// "QuarvoAtualizacao.pub" and the authorities in "certificados/AC" beside the
// launcher, and "closeapp" limited to the programs of that folder (another
// installation, or a test, running the same program is left alone).
TConfigLauncher ConfigDaPasta(const std::string& pasta);

// File the launcher leaves in the folder of the program it starts again after
// refusing an update: one line that says why. The program shows it and removes it.
constexpr const char* kArquivoRecusa = "AtualizacaoRecusada.txt";

// Checks that every command is known and has the keys it needs, with values of
// the right kind, before anything runs. Throws EListaInvalida.
void ValidarComandos(const std::vector<TComandoLauncher>& comandos);

// Carries out one command. A "download" is installed only when the file at its
// address plus ".sig" is a valid signature of it by the key of `config`.
// Throws ELauncherErro.
void ExecutarComando(const TComandoLauncher& comando, const TLogLauncher& log, const TConfigLauncher& config = {});

// Reads, checks and carries out the whole command line; logs every step and
// every failure, and returns the exit code. When a download fails or is
// refused, nothing else is deleted or replaced: the reason is logged in one
// line, left in kArquivoRecusa, and only the list's "runfile" commands run, so
// the program that was running starts again.
int ExecutarLinhaComando(const std::string& texto, const TLogLauncher& log, const TConfigLauncher& config = {});

}  // namespace quarvo::launcher
