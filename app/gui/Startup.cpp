#include "Startup.h"

#include <QFileInfo>

#include "core/DialogService.h"

namespace quarvo {

QString NomeLauncher(const QString& dirApp) { return dirApp + QStringLiteral("/QuarvoLauncher"); }

TInicio Iniciar(const QString& dirApp, IDialogService& dialogos) {
  TInicio inicio;
  inicio.dm = std::make_unique<TdmPrinc>(dirApp, dialogos);
  inicio.dm->DataModuleCreate();

  if (!QFileInfo::exists(NomeLauncher(dirApp))) {
    dialogos.Aviso(QStringLiteral("Não foi possível encontrar o QuarvoLauncher"), QStringLiteral("Quarvo EFD"));
    inicio.codigoSaida = 0;
    return inicio;
  }

  inicio.janela = std::make_unique<TfrmNotas>(*inicio.dm, dialogos);
  return inicio;
}

}  // namespace quarvo
