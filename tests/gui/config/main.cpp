/*
 * Runs the configuration GUI suites one after another inside a single QApplication and sums the
 * results of qExec, so a failing suite does not stop the ones after it; the exit code is 1 if any
 * test failed.
 */
#include <QApplication>

#include "config/SaudeCertificado.h"

int ExecutarJanelaTest(int argc, char** argv);
int ExecutarInscricoesUfTest(int argc, char** argv);
int ExecutarCertificadoTest(int argc, char** argv);

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  quarvo::ProcurarTokensDoSistema(false);  // the machine's tokens stay out of these tests
  int falhas = 0;
  for (auto executar : {ExecutarJanelaTest, ExecutarInscricoesUfTest, ExecutarCertificadoTest})
    falhas += executar(argc, argv);
  return falhas == 0 ? 0 : 1;
}
