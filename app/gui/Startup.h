#pragma once
// The program's start-up sequence, apart from the event loop, so that tests
// can run it in a temporary installation folder.
#include <QString>
#include <functional>
#include <memory>

#include "core/TravaBanco.h"
#include "data/TdmPrinc.h"
#include "gui/main/TfrmNotas.h"

namespace quarvo {

class IDialogService;

struct TInicio {
  // Held while the database is in use; goes last, after the data module.
  std::unique_ptr<TTravaBanco> trava;
  std::unique_ptr<TdmPrinc> dm;
  std::unique_ptr<TfrmNotas> janela;  // empty when the program must end
  int codigoSaida = 0;
};

// Starts the launcher detached with `linhaComando` as its one argument and
// `pasta` as working folder; false (with the reason in `erro`) when it could
// not be started.
using TIniciarLauncher =
    std::function<bool(const QString& programa, const QString& linhaComando, const QString& pasta, QString& erro)>;

struct TOpcoesInicio {
  // Asks the update host for a newer version. The program turns it on; tests
  // that only need the window leave it off and never reach the network.
  bool VerificarAtualizacao = false;
  // Runs as soon as the data module is ready: the program installs its signal
  // handlers here, after the database library has installed its own.
  std::function<void()> AposPreparar;
  // How the launcher is started; empty = a detached process.
  TIniciarLauncher IniciarLauncher;
};

// Takes the database lock (a second process is refused with an error and
// exit code 1), prepares the data module, checks for the launcher, runs the update check
// and creates the main window (not yet shown). When an update is handed to
// the launcher, the data module is freed and no window is created.
// The log's first lines of the run say which folders are in use.
TInicio Iniciar(const TPastas& pastas, IDialogService& dialogos, const TOpcoesInicio& opcoes = {});
// Everything beside `dirApp` (tests, a portable folder).
TInicio Iniciar(const QString& dirApp, IDialogService& dialogos, const TOpcoesInicio& opcoes = {});

// The launcher's file name beside the executable.
QString NomeLauncher(const QString& dirApp);

// Starts a program detached (the default of TOpcoesInicio::IniciarLauncher).
bool IniciarProcessoDesacoplado(const QString& programa, const QString& linhaComando, const QString& pasta,
                                QString& erro);

}  // namespace quarvo
