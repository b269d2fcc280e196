#pragma once
// Process steps of the command list: closing a running program and starting one.
#include <sys/types.h>

#include <string>
#include <vector>

#include "RegistroLauncher.h"

namespace quarvo::launcher {

// The names a program may run under: the name given, and the same name with a
// trailing ".exe" removed or added (lists name "Quarvo_GNRE.exe"; on Linux the
// program is "Quarvo_GNRE").
std::vector<std::string> NomesDoPrograma(const std::string& programa);

// Live processes (zombies excluded, the launcher itself excluded) running the
// program: its executable's file name, or its command name, is one of
// `NomesDoPrograma`. When `programa` holds a "/", the executable's full path
// must match instead.
std::vector<pid_t> ProcurarProcessos(const std::string& programa);

// Whether `pid` still runs (a zombie counts as ended).
bool ProcessoAtivo(pid_t pid);

// Asks every process of `programa` to end (SIGTERM) and checks again up to
// `tentativas` times, `intervaloMs` apart; processes still running then get
// SIGKILL. Processes the launcher may not signal are logged and left alone.
// Throws ELauncherErro when a process survives SIGKILL.
void EncerrarPrograma(const std::string& programa, long long tentativas, long long intervaloMs,
                      const TLogLauncher& log);

// The file to start for `arquivo`: itself, or the same path without a trailing
// ".exe" when only that one exists.
std::string ResolverExecutavel(const std::string& arquivo);

// Starts `arquivo` detached from the launcher (own session, standard streams on
// /dev/null, not waited for) in folder `pasta` (the current folder when empty),
// with `parametros` split at blanks as its arguments. A file without execute
// permission gets it where it has read permission. Throws ELauncherErro when the
// program cannot be started.
void IniciarPrograma(const std::string& arquivo, const std::string& pasta, const std::string& parametros,
                     const TLogLauncher& log);

}  // namespace quarvo::launcher
