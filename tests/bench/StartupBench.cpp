// Times the start-up in a temporary installation folder: the first start,
// which creates the database, and a start with the database in place, each
// up to the main window being shown.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "RecordingDialogService.h"
#include "gui/Startup.h"

namespace {

double Iniciar(const QString& dir) {
  QElapsedTimer t;
  t.start();
  quarvo::test::RecordingDialogService dialogos;
  quarvo::TInicio inicio = quarvo::Iniciar(dir, dialogos);
  if (!inicio.janela || !dialogos.mensagens.empty()) {
    std::fprintf(stderr, "start-up failed: %s\n",
                 dialogos.mensagens.empty() ? "no window" : qPrintable(dialogos.mensagens.front().texto));
    std::exit(1);
  }
  inicio.janela->show();
  QApplication::processEvents();
  return t.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString isql = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/usr/bin/isql-fb");
  QTemporaryDir dir;
  QFile::link(isql, dir.path() + "/isql");
  QFile(dir.path() + "/QuarvoLauncher").open(QIODevice::WriteOnly);

  const double primeira = Iniciar(dir.path());
  double melhor = 1e9;
  for (int i = 0; i < 5; ++i) melhor = std::min(melhor, Iniciar(dir.path()));
  std::printf("first start (creates the database): %.3f s (target < 2 s)\n", primeira);
  std::printf("start with the database in place:   %.3f s (target < 1 s, best of 5)\n", melhor);
  return primeira < 2.0 && melhor < 1.0 ? 0 : 2;
}
