#pragma once
// The program's start-up sequence, apart from the event loop, so that tests
// can run it in a temporary installation folder.
#include <QString>
#include <memory>

#include "DPrinc/TdmPrinc.h"
#include "FNotas/TfrmNotas.h"

namespace quarvo {

class IDialogService;

struct TInicio {
  std::unique_ptr<TdmPrinc> dm;
  std::unique_ptr<TfrmNotas> janela;  // empty when the program must end
  int codigoSaida = 0;
};

// Prepares the data module, checks for the launcher and creates the main
// window (not yet shown).
TInicio Iniciar(const QString& dirApp, IDialogService& dialogos);

// The launcher's file name beside the executable.
QString NomeLauncher(const QString& dirApp);

}  // namespace quarvo
