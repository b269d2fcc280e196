// Updates that cannot be tampered with: HTTPS with a verified server, and a
// program installed only when the maker's key signed it. A refused update
// leaves everything in place and starts the running program again.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>

#include "Download.h"
#include "Executor.h"
#include "LauncherTestUtil.h"
#include "PkiTeste.h"
#include "ServidorTeste.h"

using namespace quarvo::launcher;
using namespace quarvo::launcher::teste;
using quarvo::teste::TPkiTeste;
using quarvo::teste::TRequisicaoRecebida;
using quarvo::teste::TRespostaTeste;
using quarvo::teste::TServidorTeste;

namespace {

// The old and the new program: each records which one started.
const std::string kAntigo = "#!/bin/sh\necho antigo > marcador.txt\n";
const std::string kNovo = "#!/bin/sh\necho novo > marcador.txt\n";
// Path where the update and its ".sig" companion are published. The refusal cases alter one or the
// other.
const std::string kCaminho = "/atualizacoes/Quarvo_GNRE.exe";

// Each test gets a fresh installation folder holding the old program, and a trusted folder with
// the public key and the test CA. It also gets an HTTPS server whose certificate that CA issued,
// serving only what was published into FArquivos.
class AtualizacaoSegura : public testing::Test {
 protected:
  TPastaTemp FPasta;   // the installation folder P
  TPastaTemp FConfiaveis;  // key and authorities the launcher trusts
  TChaveTeste FChave;
  TPkiTeste FPki;
  TConfigLauncher FConfig;
  std::vector<std::string> FLog;
  // Guards FArquivos, which the server's handler reads while the test publishes or erases entries.
  std::mutex FMutex;
  std::map<std::string, std::string> FArquivos;  // what the HTTPS server publishes
  std::unique_ptr<TServidorTeste> FServidor;

  void SetUp() override {
    FConfig.ChavePublica = FConfiaveis / "QuarvoAtualizacao.pub";
    FChave.GravarPublica(FConfig.ChavePublica);
    std::filesystem::create_directory(FConfiaveis / "AC");
    GravarArquivo(FConfiaveis / "AC/ac-teste.pem", FPki.CaPem());
    FConfig.Download.PastasCA = {FConfiaveis / "AC"};
    auto servidor = FPki.EmitirServidor();
    // Paths not in FArquivos get 404. The unsigned case relies on this.
    FServidor = std::make_unique<TServidorTeste>(
        quarvo::teste::TOpcoesServidor{true, servidor.CadeiaPem, servidor.ChavePem, {}},
        [this](const TRequisicaoRecebida& req) {
          std::lock_guard trava(FMutex);
          auto it = FArquivos.find(req.Caminho);
          return it == FArquivos.end() ? TRespostaTeste{404, {}, {}, "", 0, false}
                                       : TRespostaTeste{200, {}, {}, it->second, 0, false};
        });
    // Mode 0755 so the old program can be started again after a refusal.
    GravarArquivo(FPasta / Programa(), kAntigo, 0755);
  }

  // Includes the test process id, so concurrent runs never share a program name.
  static std::string Programa() { return "qsg" + std::to_string(getpid()) + ".exe"; }

  void Publicar(const std::string& caminho, const std::string& conteudo) {
    std::lock_guard trava(FMutex);
    FArquivos[caminho] = conteudo;
  }

  // The list exactly as the program hands it over, for the program `Programa()` in P.
  int Executar(const std::string& url) {
    TListaAtualizacao lista;
    lista.P = FPasta.Caminho() + "/";
    lista.Url = url;
    lista.Programa = Programa();  // nothing runs under this name
    lista.Interval = lista.Espera = lista.Espera2 = 10;
    FLog.clear();
    return ExecutarLinhaComando(MontarListaAtualizacao(lista), [this](const std::string& m) { FLog.push_back(m); },
                                FConfig);
  }

  std::string Log() const {
    std::string t;
    for (const auto& l : FLog) t += l + "\n";
    return t;
  }
};

// Happy path: the new file replaces the program, the new version writes the marker, and no refusal
// file is left.
TEST_F(AtualizacaoSegura, SignedProgramIsDownloadedVerifiedInstalledAndStarted) {
  Publicar(kCaminho, kNovo);
  Publicar(kCaminho + ".sig", FChave.Assinar(kNovo));
  ASSERT_EQ(Executar(FServidor->Url(kCaminho)), csSucesso) << Log();
  EXPECT_EQ(LerArquivo(FPasta / Programa()), kNovo);
  ASSERT_TRUE(AguardarArquivo(FPasta / "marcador.txt")) << Log();
  EXPECT_EQ(LerArquivo(FPasta / "marcador.txt"), "novo\n");
  EXPECT_FALSE(Existe(FPasta / kArquivoRecusa));
  EXPECT_NE(Log().find("assinatura do fabricante conferida"), std::string::npos) << Log();
}

// Every refusal leaves the old program in place, removes what was staged,
// says why in one line (also left for the program) and starts the old program.
struct TCasoRecusa {
  const char* Nome;
  std::string Motivo;  // part of the one line that explains the refusal
};

// Reuses the fixture; each case changes exactly one element of an otherwise valid publication
// before running.
class Recusa : public AtualizacaoSegura, public testing::WithParamInterface<TCasoRecusa> {};

TEST_P(Recusa, KeepsTheRunningProgramAndStartsItAgain) {
  const std::string nome = GetParam().Nome;
  std::string url = FServidor->Url(kCaminho);
  std::unique_ptr<TServidorHttp> cortado;
  Publicar(kCaminho, kNovo);
  Publicar(kCaminho + ".sig", FChave.Assinar(kNovo));
  if (nome == "ArquivoAlterado") {
    // The file is changed after signing, so the stored signature no longer matches it.
    Publicar(kCaminho, kNovo + "rm -rf ~\n");
  } else if (nome == "SemAssinatura") {
    std::lock_guard trava(FMutex);
    FArquivos.erase(kCaminho + ".sig");
  } else if (nome == "OutraChave") {
    Publicar(kCaminho + ".sig", TChaveTeste().Assinar(kNovo));
  } else if (nome == "AssinaturaMalformada") {
    // A signature cut to 63 bytes, which the refusal reports as malformed.
    Publicar(kCaminho + ".sig", FChave.Assinar(kNovo).substr(0, 63));
  } else if (nome == "ServidorNaoConfiavel") {
    // With no CA folders the HTTPS server's certificate cannot be verified, so the download itself
    // fails.
    FConfig.Download.PastasCA.clear();
  } else if (nome == "DownloadCortado") {
    // A plain server whose route's third field is the full size while the body holds only the
    // first 10 bytes. The signature covers the whole file, so only the cut transfer can cause the
    // refusal.
    cortado = std::make_unique<TServidorHttp>(std::map<std::string, TRota>{
        {kCaminho, {200, kNovo.substr(0, 10), kNovo.size()}}, {kCaminho + ".sig", {200, FChave.Assinar(kNovo)}}});
    url = cortado->Url(kCaminho);
  }

  EXPECT_EQ(Executar(url), csComandoFalhou) << Log();
  EXPECT_EQ(LerArquivo(FPasta / Programa()), kAntigo);
  ASSERT_TRUE(AguardarArquivo(FPasta / "marcador.txt")) << "o programa antigo não foi iniciado\n" << Log();
  EXPECT_EQ(LerArquivo(FPasta / "marcador.txt"), "antigo\n");
  auto entradas = Entradas(FPasta.Caminho());
  std::sort(entradas.begin(), entradas.end());
  // Only the refusal file, the marker and the old program may remain, so any staged download or
  // signature must have been removed.
  EXPECT_EQ(entradas, (std::vector<std::string>{kArquivoRecusa, "marcador.txt", Programa()})) << Log();

  const std::string recusa = LerArquivo(FPasta / kArquivoRecusa);
  // The refusal file holds exactly one line. It starts with the command number and type, and the
  // log holds the same text without the newline.
  EXPECT_EQ(std::count(recusa.begin(), recusa.end(), '\n'), 1) << recusa;
  EXPECT_EQ(recusa.rfind("Falha no comando 1 (download): ", 0), 0u) << recusa;
  EXPECT_NE(recusa.find(GetParam().Motivo), std::string::npos) << recusa;
  EXPECT_NE(Log().find(recusa.substr(0, recusa.size() - 1)), std::string::npos) << Log();
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Recusa,
    testing::Values(TCasoRecusa{"ArquivoAlterado", "a assinatura não confere com a chave do fabricante"},
                    TCasoRecusa{"SemAssinatura", ".sig\": HTTP 404"},
                    TCasoRecusa{"OutraChave", "a assinatura não confere com a chave do fabricante"},
                    TCasoRecusa{"AssinaturaMalformada", "assinatura malformada (63 bytes"},
                    TCasoRecusa{"ServidorNaoConfiavel", "falha ao baixar"},
                    TCasoRecusa{"DownloadCortado", "falha ao baixar"}),
    [](const testing::TestParamInfo<TCasoRecusa>& info) { return std::string(info.param.Nome); });

// A missing public key file is itself a refusal. The old program stays, and the refusal text says
// the key was not found.
TEST_F(AtualizacaoSegura, WithoutAnInstalledKeyNothingIsInstalled) {
  Publicar(kCaminho, kNovo);
  Publicar(kCaminho + ".sig", FChave.Assinar(kNovo));
  FConfig.ChavePublica = FConfiaveis / "nao-existe.pub";
  EXPECT_EQ(Executar(FServidor->Url(kCaminho)), csComandoFalhou) << Log();
  EXPECT_EQ(LerArquivo(FPasta / Programa()), kAntigo);
  EXPECT_NE(LerArquivo(FPasta / kArquivoRecusa).find("não foi encontrada"), std::string::npos);
}

TEST(EnderecoDownload, OnlyHttpsOrLoopbackHttp) {
  const std::vector<std::pair<std::string, bool>> casos = {
      {"https://atualizacao.quarvo.com.br/x.exe", true},
      {"http://127.0.0.1:8080/x.exe", true},
      {"http://127.9.0.1/x.exe", true},
      {"http://localhost/x.exe", true},
      {"http://[::1]:81/x.exe", true},
      {"http://atualizacao.quarvo.com.br/x.exe", false},
      {"http://192.0.2.1/x.exe", false},
      {"http://127.0.0.1.example.com/x.exe", false},  // a name, not the loopback address
      {"ftp://127.0.0.1/x.exe", false},
      {"file:///etc/hostname", false},
      {"nada", false},
  };
  for (const auto& [url, aceito] : casos) {
    SCOPED_TRACE(url);
    EXPECT_EQ(MotivoEnderecoRecusado(url).empty(), aceito);
  }
}

// The refusal must come before any connection. The call has to throw with the HTTPS-only message
// within 500 ms and leave the target folder empty.
TEST(EnderecoDownload, PlainHttpToAnotherHostIsRefusedBeforeAnyRequest) {
  TPastaTemp pasta;
  // 192.0.2.1 is never routed: an attempted connection would only time out.
  const auto inicio = std::chrono::steady_clock::now();
  try {
    BaixarArquivo("http://192.0.2.1/atualizacoes/Quarvo_GNRE.exe", pasta / "novo");
    FAIL() << "o download não foi recusado";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("somente HTTPS é aceito"), std::string::npos) << e.what();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::milliseconds(500));
  EXPECT_TRUE(Entradas(pasta.Caminho()).empty());
}

}  // namespace
