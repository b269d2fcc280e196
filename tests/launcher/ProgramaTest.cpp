// The QuarvoLauncher program itself, started as the application starts it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "LauncherTestUtil.h"
#include "TestPaths.h"

using namespace quarvo::launcher::teste;

namespace {

// QUARVO_BINARY_DIR comes from TestPaths.h and is joined to the program name by literal
// concatenation.
const std::string kPrograma = QUARVO_BINARY_DIR "/QuarvoLauncher";

// A copy of the launcher with a test key beside it, as an installation has.
std::string InstalarLauncher(const TPastaTemp& pasta, const TChaveTeste& chave) {
  const std::string copia = pasta / "QuarvoLauncher";
  // copy_file fails if the target exists, which holds because each test uses a fresh temp folder.
  std::filesystem::copy_file(kPrograma, copia);
  chave.GravarPublica(pasta / "QuarvoAtualizacao.pub");
  return copia;
}

struct TCasoPrograma {
  const char* Nome;
  bool Dividir;  // the list split into one argument per blank-separated piece
  bool Valida;
  int Codigo;
  std::string Mensagem;
};

class Programa : public testing::TestWithParam<TCasoPrograma> {};

// The server serves a shell script and its signature. The launcher must download it into P,
// replace the program and run it. The script writes its working directory to marcador.txt, which
// proves both that it ran and where it ran.
TEST_P(Programa, CarriesOutItsCommandLine) {
  const auto& caso = GetParam();
  TPastaTemp pasta;
  TChaveTeste chave;
  const std::string novo = "#!/bin/sh\npwd > marcador.txt\n";
  TServidorHttp servidor({{"/atualizacoes/Quarvo_GNRE.exe", {200, novo}},
                          {"/atualizacoes/Quarvo_GNRE.exe.sig", {200, chave.Assinar(novo)}}});
  TListaAtualizacao dados;
  dados.P = pasta / "Quarvo GNRE/";
  dados.Url = servidor.Url("/atualizacoes/Quarvo_GNRE.exe");
  // Including the pid keeps closeapp from finding a running process with this name.
  dados.Programa = "qpr" + std::to_string(getpid()) + ".exe";  // nothing runs under this name
  // Shortens the closeapp interval and both waits to 10 ms so the test runs quickly.
  dados.Interval = dados.Espera = dados.Espera2 = 10;
  std::filesystem::create_directory(dados.P);
  std::string lista = MontarListaAtualizacao(dados);
  if (!caso.Valida) lista.pop_back();  // the closing "]" is missing

  std::vector<std::string> argumentos{InstalarLauncher(pasta, chave)};
  if (caso.Dividir) {
    std::istringstream partes(lista);
    for (std::string p; partes >> p;) argumentos.push_back(p);
  } else {
    argumentos.push_back(lista);
  }
  TSaidaPrograma saida = ExecutarPrograma(argumentos);
  EXPECT_EQ(saida.Codigo, caso.Codigo) << saida.Erros;
  EXPECT_NE(saida.Erros.find(caso.Mensagem), std::string::npos) << saida.Erros;
  if (caso.Valida) {
    // The marker is polled for up to 3 s rather than read at once.
    ASSERT_TRUE(AguardarArquivo(dados.P + "marcador.txt")) << saida.Erros;
    // pwd prints P without its final slash and with a newline at the end.
    EXPECT_EQ(LerArquivo(dados.P + "marcador.txt"), pasta / "Quarvo GNRE\n");
  } else {
    // With the malformed list, nothing, not even the download, may appear in P.
    EXPECT_TRUE(Entradas(dados.P).empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Programa,
    testing::Values(TCasoPrograma{"UmArgumento", false, true, 0, "todos os comandos foram executados"},
                    TCasoPrograma{"ArgumentosDivididos", true, true, 0, "todos os comandos foram executados"},
                    TCasoPrograma{"ListaInvalida", false, false, 2,
                                  "Lista de comandos inválida: esperado ',' ou ']'"}),
    [](const testing::TestParamInfo<TCasoPrograma>& info) { return std::string(info.param.Nome); });

// The launcher runs with no list at all and must exit with code 2 and explain why.
TEST(Programa, WithoutArgumentsExplainsItsUse) {
  TSaidaPrograma saida = ExecutarPrograma({kPrograma});
  EXPECT_EQ(saida.Codigo, 2);
  EXPECT_NE(saida.Erros.find("nenhuma lista de comandos foi informada"), std::string::npos) << saida.Erros;
}

}  // namespace
