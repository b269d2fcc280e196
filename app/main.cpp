/*
 * Starts the Qt application: sets its names and version, lets Iniciar build the main window with
 * the dialog service, and runs the event loop.
 */
#include <QApplication>

#include "gui/QtDialogService.h"
#include "gui/Startup.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quarvo_GNRE"));
  QApplication::setApplicationDisplayName(QStringLiteral("Gerador de GNRE - Quarvo Sistemas"));
  QApplication::setApplicationVersion(QStringLiteral(QUARVO_VERSION));

  quarvo::QtDialogService dialogos;
  quarvo::TInicio inicio = quarvo::Iniciar(QApplication::applicationDirPath(), dialogos);
  // No window means startup has already ended, so its exit code is returned without running the
  // loop.
  if (!inicio.janela) return inicio.codigoSaida;

  // Dialogs get the window as parent only once it exists.
  dialogos.SetParent(inicio.janela.get());
  inicio.janela->show();
  const int codigo = app.exec();
  inicio.janela.reset();
  return codigo;
}
