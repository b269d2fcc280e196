// The database on a Firebird server: one server of the tests' own is started
// for the whole run and stopped at the end; without the unpacked server
// package every test is skipped, saying so.
#include <gtest/gtest.h>

#include <QApplication>

#include "ServidorFirebird.h"

namespace quarvo::test {
ServidorFirebird* gServidor = nullptr;
QString gMotivoSemServidor;
}  // namespace quarvo::test

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  using quarvo::test::ServidorFirebird;
  std::unique_ptr<ServidorFirebird> servidor;
  if (!ServidorFirebird::Disponivel()) {
    quarvo::test::gMotivoSemServidor = "servidor Firebird ausente em " + ServidorFirebird::Pacote() +
                                       " (scripts/install-deps o desempacota)";
  } else {
    servidor = std::make_unique<ServidorFirebird>();
    quarvo::test::gMotivoSemServidor = servidor->Iniciar();
    if (quarvo::test::gMotivoSemServidor.isEmpty()) quarvo::test::gServidor = servidor.get();
  }
  const int codigo = RUN_ALL_TESTS();
  servidor.reset();
  return codigo;
}
