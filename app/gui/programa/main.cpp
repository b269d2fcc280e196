#include <QApplication>
#include <memory>

#include "cli/LinhaComando.h"
#include "core/ArquivosPrivados.h"
#include "core/EncerramentoSinais.h"
#include "gui/QtDialogService.h"
#include "gui/Startup.h"
#include "gui/print/SaidaImpressaoQt.h"

int main(int argc, char* argv[]) {
  // What the program creates is the user's own (a machine-wide data folder: its group's too).
  quarvo::AplicarAcessoArquivos(quarvo::TAcessoArquivos::Usuario);
  // "Quarvo_GNRE COMANDO ..." runs without a window; plain "Quarvo_GNRE" opens it.
  if (quarvo::cli::EhLinhaComando(argc, argv)) return quarvo::cli::ExecutarLinhaComando(argc, argv);

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quarvo_GNRE"));
  QApplication::setApplicationDisplayName(QStringLiteral("Gerador de GNRE - Quarvo Sistemas"));
  QApplication::setApplicationVersion(QStringLiteral(QUARVO_VERSION));
  // The menu entry of the package (quarvo-gnre.desktop) and its icon.
  QApplication::setDesktopFileName(QStringLiteral("quarvo-gnre"));
  quarvo::gui::RegistrarSaidaImpressaoQt();

  quarvo::QtDialogService dialogos;
  std::unique_ptr<quarvo::TEncerramentoSinais> sinais;
  quarvo::TOpcoesInicio opcoes;
  opcoes.VerificarAtualizacao = true;
  opcoes.AposPreparar = [&] { sinais = std::make_unique<quarvo::TEncerramentoSinais>(); };
  quarvo::TInicio inicio =
      quarvo::Iniciar(quarvo::TPastas::Resolver(QApplication::applicationDirPath()), dialogos, opcoes);
  if (!inicio.janela) return inicio.codigoSaida;

  dialogos.SetParent(inicio.janela.get());
  inicio.janela->show();
  const int codigo = app.exec();
  // The window goes first, then the data module closes the connection.
  inicio.janela.reset();
  inicio.dm.reset();
  return codigo;
}
