/*
 * Ends an action's error with a log line through TdmPrinc::GravarLog and an error dialog; an
 * exception with empty text, or one that is no std::exception, shows a fixed generic message.
 */
#include "AcoesProtegidas.h"

#include <QString>

#include "core/DialogService.h"
#include "data/TdmPrinc.h"

namespace quarvo {
namespace {

void Relatar(IDialogService& dialogos, TdmPrinc& dm, const QString& texto) {
  // A failing log write is ignored so that the dialog still shows.
  try {
    dm.GravarLog(QStringLiteral("Erro: ") + texto);
  } catch (const std::exception&) {
    // A log that cannot be written does not hide the message.
  }
  dialogos.Erro(texto);
}

}  // namespace

void RelatarErroAcao(IDialogService& dialogos, TdmPrinc& dm, const std::exception& e) {
  const QString texto = QString::fromUtf8(e.what());
  Relatar(dialogos, dm, texto.isEmpty() ? QStringLiteral("Ocorreu um erro inesperado.") : texto);
}

void RelatarErroDesconhecido(IDialogService& dialogos, TdmPrinc& dm) {
  Relatar(dialogos, dm, QStringLiteral("Ocorreu um erro inesperado."));
}

}  // namespace quarvo
