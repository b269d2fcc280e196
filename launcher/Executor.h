#pragma once
// Carries out a command list: "download", "closeapp", "wait", "delete",
// "move" and "runfile", in order, stopping at the first failure.
#include <string>
#include <vector>

#include "ListaComandos.h"
#include "RegistroLauncher.h"

namespace quarvo::launcher {

// Exit codes of the launcher.
enum TCodigoSaida : int {
  csSucesso = 0,
  csComandoFalhou = 1,  // a command failed; the ones after it did not run
  csListaInvalida = 2,  // the list could not be read, or a command is unknown or incomplete
};

// Checks that every command is known and has the keys it needs, with values of
// the right kind, before anything runs. Throws EListaInvalida.
void ValidarComandos(const std::vector<TComandoLauncher>& comandos);

// Carries out one command. Throws ELauncherErro.
void ExecutarComando(const TComandoLauncher& comando, const TLogLauncher& log);

// Reads, checks and carries out the whole command line; logs every step and
// every failure, and returns the exit code.
int ExecutarLinhaComando(const std::string& texto, const TLogLauncher& log);

}  // namespace quarvo::launcher
