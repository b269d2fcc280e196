// Secrets at rest and in flight: the per-user file vault, the store's older
// plain keys re-stored encrypted, and the worker-thread deadline that stops
// the transfer and frees the send lock.
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "AmbienteSeguranca.h"
#include "common/ArquivosPrivados.h"
#include "security/DFeSSLHttpClass.h"

namespace zelt::testing {
namespace {

using quarvo::teste::TRequisicaoRecebida;
using quarvo::teste::TRespostaTeste;
using quarvo::teste::TServidorTeste;

unsigned Modo(const std::filesystem::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

double Segundos(std::chrono::steady_clock::time_point desde) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - desde).count();
}

class SegredosTest : public SegurancaTest {};

TEST_F(SegredosTest, CofreArquivoCifradoEDoUsuario) {
  const auto pasta = Pasta / "cofre";
  TCofreArquivo cofre(pasta.string());
  EXPECT_FALSE(cofre.Ler("certificado-senha"));
  cofre.Gravar("certificado-senha", "S3nh@-Secreta");
  cofre.Gravar("proxy-senha", "outra");
  EXPECT_EQ(cofre.Ler("certificado-senha"), "S3nh@-Secreta");
  cofre.Apagar("proxy-senha");
  EXPECT_FALSE(cofre.Ler("proxy-senha"));
  // Another object on the same folder reads what the first wrote.
  EXPECT_EQ(TCofreArquivo(pasta.string()).Ler("certificado-senha"), "S3nh@-Secreta");

  EXPECT_EQ(Modo(pasta), 0700u);
  for (const char* nome : {"chave-segredos", "segredos"}) {
    EXPECT_EQ(Modo(pasta / nome), 0600u) << nome;
    EXPECT_EQ(LerArquivoInteiro((pasta / nome).string()).find("S3nh@"), std::string::npos) << nome;
  }

  // Another user's key (here: a key anyone may read) is refused, not used.
  ::chmod((pasta / "chave-segredos").c_str(), 0644);
  EXPECT_THROW(cofre.Ler("certificado-senha"), EZeltDFeException);
  ::chmod((pasta / "chave-segredos").c_str(), 0600);
  // A vault file written under another key cannot be read with this one.
  TCofreArquivo outro((Pasta / "outro").string());
  outro.Gravar("x", "y");
  std::filesystem::copy_file(Pasta / "outro" / "segredos", pasta / "segredos",
                             std::filesystem::copy_options::overwrite_existing);
  EXPECT_THROW(cofre.Ler("x"), EZeltDFeException);
}

TEST_F(SegredosTest, ChaveAntigaEmTextoERegravadaCifrada) {
  const auto pasta = Pasta / "store" / "CurrentUser" / "My";
  std::filesystem::create_directories(pasta);
  const std::string serie = P().Cliente.SerialHex;
  quarvo::teste::GravarArquivoTeste((pasta / (serie + ".pem")).string(),
                                    P().Cliente.CadeiaPem + P().Cliente.ChavePem);

  Ssl->LerCertificadosStore();
  ASSERT_EQ(Ssl->ListaCertificados().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(pasta / (serie + ".pem")));
  EXPECT_EQ(Modo(pasta / (serie + ".p12")), 0600u);
  EXPECT_EQ(LerArquivoInteiro((pasta / (serie + ".p12")).string()).find("PRIVATE KEY"), std::string::npos);
  Ssl->SetNumeroSerie(serie);
  EXPECT_EQ(Ssl->CertRazaoSocial(), "EMPRESA TESTE LTDA");
}

TEST_F(SegredosTest, PastasDoUsuarioSeguemOAmbiente) {
  struct TCaso {
    const char *xdgDados, *xdgConfig, *home;
    std::string dados, config;
  } casos[] = {
      {"/x/dados", "/x/config", "/casa", "/x/dados/quarvo", "/x/config/quarvo"},
      {"", "", "/casa", "/casa/.local/share/quarvo", "/casa/.config/quarvo"},
      {"relativa", "relativa", "/casa", "/casa/.local/share/quarvo", "/casa/.config/quarvo"},
  };
  const std::string antes[] = {std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "",
                               std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "",
                               std::getenv("HOME") ? std::getenv("HOME") : ""};
  for (const TCaso& c : casos) {
    ::setenv("XDG_DATA_HOME", c.xdgDados, 1);
    ::setenv("XDG_CONFIG_HOME", c.xdgConfig, 1);
    ::setenv("HOME", c.home, 1);
    EXPECT_EQ(PastaDadosUsuario(), c.dados);
    EXPECT_EQ(PastaConfigUsuario(), c.config);
  }
  TRepositorioCertificados::DefinirPastaRaiz(std::nullopt);
  EXPECT_EQ(TRepositorioCertificados("My", TSSLStoreLocation::slCurrentUser).Pasta(),
            "/casa/.local/share/quarvo/certificados/My");
  ::setenv("XDG_DATA_HOME", antes[0].c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", antes[1].c_str(), 1);
  ::setenv("HOME", antes[2].c_str(), 1);
}

TEST_F(SegredosTest, ArquivoPrivadoNaoSegueLink) {
  const auto alvo = Pasta / "alvo";
  quarvo::teste::GravarArquivoTeste(alvo.string(), "original");
  std::filesystem::create_symlink(alvo, Pasta / "link");
  GravarArquivoPrivado((Pasta / "link").string(), "novo");
  EXPECT_EQ(LerArquivoInteiro(alvo.string()), "original");
  EXPECT_FALSE(std::filesystem::is_symlink(Pasta / "link"));
  EXPECT_EQ(Modo(Pasta / "link"), 0600u);
  std::filesystem::create_directory_symlink(Pasta, Pasta / "pasta-link");
  EXPECT_THROW(CriarPastaPrivada((Pasta / "pasta-link").string()), std::runtime_error);
}

TEST_F(SegredosTest, ChaveDoClienteSoDuranteATroca) {
  Ssl->SetDadosPFX(P().Pfx(P().Cliente));
  Ssl->SetSenha(kSenha);
  TServidorTeste srv(Tls(true), [](const TRequisicaoRecebida& q) {
    return TRespostaTeste{200, "", {}, q.SujeitoCliente.empty() ? "<sem-cliente/>" : "<ok/>"};
  });
  std::string lote = "<lote/>";
  EXPECT_EQ(Ssl->Enviar(lote, srv.Url("/"), "acao"), "<ok/>");
  // After the exchange the transport keeps no hold on the key.
  EXPECT_FALSE(Ssl->SSLHttpClass().Configuracao().Certificado.ConfigurarSsl);
  // A second exchange presents it again from the loaded certificate.
  EXPECT_EQ(Ssl->Enviar(lote, srv.Url("/"), "acao"), "<ok/>");
  Ssl->DescarregarCertificado();
  EXPECT_FALSE(Ssl->CertificadoLido());
}

TEST_F(SegredosTest, PrazoDaThreadParaATransferenciaELiberaATrava) {
  Ssl->SetDadosPFX(P().Pfx(P().Cliente));
  Ssl->SetSenha(kSenha);
  Ssl->SetTimeOutPorThread(true);
  const std::string kPrazo = "Timeout - Não foi possível obter a resposta do servidor";

  // Below 1000 behaves as 1000: a reply within the second arrives.
  Ssl->SetTimeOut(200);
  TServidorTeste rapido(Tls(true), [](const TRequisicaoRecebida&) {
    TRespostaTeste r{200, "", {}, "<ok/>"};
    r.AtrasoMs = 400;
    return r;
  });
  std::string lote = "<lote/>";
  EXPECT_EQ(Ssl->Enviar(lote, rapido.Url("/"), "acao"), "<ok/>");

  // A server that never answers in time: the call ends at the deadline and the
  // transfer is stopped, so the next exchange gets the send lock at once.
  Ssl->SetTimeOut(1000);
  TServidorTeste lento(Tls(true), [](const TRequisicaoRecebida&) {
    TRespostaTeste r{200, "", {}, "<tarde/>"};
    r.AtrasoMs = 8000;
    return r;
  });
  auto inicio = std::chrono::steady_clock::now();
  EXPECT_EQ(Erro([&] { Ssl->Enviar(lote, lento.Url("/"), "acao"); }), kPrazo);
  EXPECT_LT(Segundos(inicio), 1.5);
  Ssl->SetTimeOutPorThread(false);  // the exchange on the calling thread takes the same lock
  inicio = std::chrono::steady_clock::now();
  EXPECT_EQ(Ssl->Enviar(lote, rapido.Url("/"), "acao"), "<ok/>");
  EXPECT_LT(Segundos(inicio), 1.5);
}

}  // namespace
}  // namespace zelt::testing
