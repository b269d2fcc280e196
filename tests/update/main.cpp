// The update check in-process, then the program itself as a process.
#include <QApplication>
#include <QtTest>

#include "AtualizacaoInicioTest.h"
#include "ProgramaTest.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  int falhas = 0;
  {
    AtualizacaoInicio t;
    falhas += QTest::qExec(&t, argc, argv);
  }
  {
    ProgramaAtualizacao t;
    falhas += QTest::qExec(&t, argc, argv);
  }
  return falhas == 0 ? 0 : 1;
}
