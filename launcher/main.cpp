// QuarvoLauncher: carries out the update command list it receives as its
// command line (see Executor.h), logging to stderr and to QuarvoLauncher.log
// beside itself.
#include <csignal>

#include "Executor.h"
#include "ListaComandos.h"
#include "RegistroLauncher.h"

using namespace quarvo::launcher;

int main(int argc, char** argv) {
  // The program that started us may close its terminal while an update runs.
  std::signal(SIGHUP, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  std::string pasta = PastaDoExecutavel();
  TRegistroLauncher registro(pasta.empty() ? std::string() : pasta + "QuarvoLauncher.log");
  if (argc < 2) {
    registro.Escrever("Uso: QuarvoLauncher <lista de comandos>: nenhuma lista de comandos foi informada");
    return csListaInvalida;
  }
  return ExecutarLinhaComando(JuntarArgumentos(argc, argv), registro.Log(), ConfigDaPasta(pasta));
}
