/*
 * Shows each start-up failure through the dialog service, as a warning or an error according to
 * its Aviso flag.
 */
#include "FalhaInicio.h"

#include "DialogService.h"

namespace quarvo {

void MostrarFalhasInicio(const std::vector<TFalhaInicio>& falhas, IDialogService& dialogos) {
  for (const TFalhaInicio& f : falhas) {
    if (f.Aviso)
      dialogos.Aviso(f.Texto);
    else
      dialogos.Erro(f.Texto);
  }
}

}  // namespace quarvo
