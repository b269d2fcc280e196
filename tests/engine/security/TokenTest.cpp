// A3 certificates on a PKCS#11 token, with SoftHSM2 as the token: a key
// pair generated on the token with an ICP-Brasil certificate beside it,
// listed, loaded with its PIN, refused with a wrong one, and used for a
// mutual-TLS POST while the key stays on the token.
#include <libp11.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include "AmbienteSeguranca.h"

namespace zelt::testing {
namespace {

constexpr const char* kModulo = "/usr/lib/softhsm/libsofthsm2.so";
constexpr const char* kPin = "1234";
constexpr const char* kRotulo = "TOKEN QUARVO";

// Runs in a child process (this executable started again, see below), so
// the test process loads the module only through the engine: generates the
// key on the token and stores a certificate for it, signed by the test CA.
// Returns 0 on success.
int PrepararToken(const quarvo::teste::TCertificadoTeste& ca) {
  PKCS11_CTX* ctx = PKCS11_CTX_new();
  if (PKCS11_CTX_load(ctx, kModulo) != 0) return 1;
  PKCS11_SLOT* slots = nullptr;
  unsigned int n = 0;
  if (PKCS11_enumerate_slots(ctx, &slots, &n) != 0) return 2;
  PKCS11_SLOT* slot = PKCS11_find_token(ctx, slots, n);
  if (!slot || PKCS11_open_session(slot, 1) != 0 || PKCS11_login(slot, 0, kPin) != 0) return 3;
  unsigned char id[] = {0x42};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (PKCS11_generate_key(slot->token, EVP_PKEY_RSA, 2048, const_cast<char*>("chave"), id, sizeof id) != 0) return 4;
#pragma GCC diagnostic pop
  PKCS11_KEY* pubs = nullptr;
  unsigned int np = 0;
  if (PKCS11_enumerate_public_keys(slot->token, &pubs, &np) != 0 || np == 0) return 5;
  EVP_PKEY* pub = PKCS11_get_public_key(&pubs[0]);

  BIO* bio = BIO_new_mem_buf(ca.ChavePem.data(), static_cast<int>(ca.ChavePem.size()));
  EVP_PKEY* chaveCa = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  bio = BIO_new_mem_buf(ca.CertPem.data(), static_cast<int>(ca.CertPem.size()));
  X509* certCa = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);

  X509* x = X509_new();
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), 0x7A3B01);
  X509_gmtime_adj(X509_getm_notBefore(x), -86400L);
  X509_gmtime_adj(X509_getm_notAfter(x), 365 * 86400L);
  X509_set_pubkey(x, pub);
  X509_NAME* nome = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(nome, "C", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("BR"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(nome, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("ICP-Brasil"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(nome, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("EMPRESA TOKEN LTDA"),
                             -1, -1, 0);
  X509_set_issuer_name(x, X509_get_subject_name(certCa));
  X509V3_CTX v3;
  X509V3_set_ctx(&v3, certCa, x, nullptr, nullptr, 0);
  const std::string san = std::string("otherName:2.16.76.1.3.3;OCTETSTRING:") + kCnpj;
  for (auto [nid, valor] : {std::pair{NID_basic_constraints, "CA:FALSE"},
                            std::pair{NID_key_usage, "critical,digitalSignature,keyEncipherment"},
                            std::pair{NID_ext_key_usage, "clientAuth"}, std::pair{NID_subject_alt_name, san.c_str()}}) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, nid, valor);
    if (!ext) return 6;
    X509_add_ext(x, ext, -1);
    X509_EXTENSION_free(ext);
  }
  if (X509_sign(x, chaveCa, EVP_sha256()) <= 0) return 7;
  if (PKCS11_store_certificate(slot->token, x, const_cast<char*>("certificado"), id, sizeof id, nullptr) != 0)
    return 8;
  return 0;
}

std::string LerTexto(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The child: started with ZELT_PREPARAR_TOKEN naming the folder that holds
// the CA; it prepares the token before main() and exits. (Forking the test
// process instead could deadlock on a lock held by another thread.)
const bool kFilho = [] {
  const char* pasta = std::getenv("ZELT_PREPARAR_TOKEN");
  if (!pasta) return false;
  quarvo::teste::TCertificadoTeste ca;
  ca.CertPem = LerTexto(std::filesystem::path(pasta) / "ca.pem");
  ca.ChavePem = LerTexto(std::filesystem::path(pasta) / "ca.key");
  ::_exit(PrepararToken(ca));
}();

class TokenTest : public SegurancaTest {
 protected:
  static void SetUpTestSuite() {
    if (!std::filesystem::exists(kModulo) || std::system("command -v softhsm2-util >/dev/null") != 0) return;
    Raiz() = std::filesystem::temp_directory_path() / ("zelt_token_" + std::to_string(::getpid()));
    std::filesystem::create_directories(Raiz() / "tokens");
    std::ofstream(Raiz() / "softhsm2.conf") << "directories.tokendir = " << (Raiz() / "tokens").string()
                                            << "\nobjectstore.backend = file\nlog.level = ERROR\n";
    // The module reads it when first loaded: before anything in this process loads it.
    ::setenv("SOFTHSM2_CONF", (Raiz() / "softhsm2.conf").c_str(), 1);
    const std::string init = std::string("softhsm2-util --init-token --free --label \"") + kRotulo +
                             "\" --pin " + kPin + " --so-pin 5678 >/dev/null";
    if (std::system(init.c_str()) != 0) return;
    quarvo::teste::GravarArquivoTeste((Raiz() / "ca.pem").string(), P().Pki.Ca().CertPem);
    quarvo::teste::GravarArquivoTeste((Raiz() / "ca.key").string(), P().Pki.Ca().ChavePem);
    ::setenv("ZELT_PREPARAR_TOKEN", Raiz().c_str(), 1);
    char exe[] = "/proc/self/exe";
    char* argv[] = {exe, nullptr};
    pid_t filho = -1;
    const int rc = ::posix_spawn(&filho, exe, nullptr, nullptr, argv, environ);
    ::unsetenv("ZELT_PREPARAR_TOKEN");
    int status = 0;
    if (rc == 0) ::waitpid(filho, &status, 0);
    Pronto() = rc == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!Pronto()) std::fprintf(stderr, "preparação do token falhou: %d\n", WEXITSTATUS(status));
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    if (!Raiz().empty()) std::filesystem::remove_all(Raiz(), ec);
  }
  void SetUp() override {
    if (!Pronto()) GTEST_SKIP() << "SoftHSM2 indisponível (scripts/install-deps instala softhsm2)";
    SegurancaTest::SetUp();
    Ssl->SetUsarModulosP11Kit(false);
    Ssl->SetModulosPKCS11({kModulo});
  }
  static std::filesystem::path& Raiz() {
    static std::filesystem::path p;
    return p;
  }
  static bool& Pronto() {
    static bool b = false;
    return b;
  }
  static constexpr const char* kSerie = "7A3B01";
};

// Declared first: a wrong PIN must be tried before any login succeeds
// (a token stays logged in for the whole process).
TEST_F(TokenTest, PinErradoRecusado) {
  Ssl->SetNumeroSerie(kSerie);
  Ssl->OnPedirPIN = [](const TPedidoPIN&) { return std::optional<std::string>("0000"); };
  const std::string erro = Erro([&] { Ssl->CarregarCertificado(); });
  EXPECT_EQ(erro.rfind("O cartão não pode ser acessado porque o PIN errado foi apresentado.", 0), 0u) << erro;
  EXPECT_FALSE(Ssl->CertificadoLido());

  // A stored PIN that fails is dropped, so it cannot lock the token.
  Ssl->SetSenha("9999");
  EXPECT_NE(Erro([&] { Ssl->CarregarCertificado(); }), "");
  EXPECT_EQ(Ssl->Senha(), "");

  Ssl->OnPedirPIN = [](const TPedidoPIN&) { return std::nullopt; };  // the user cancels
  EXPECT_EQ(Erro([&] { Ssl->CarregarCertificado(); }),
            "O PIN do token não foi informado; o Certificado Digital A3 não foi carregado.");
}

TEST_F(TokenTest, ListadoECarregadoComOPin) {
  Ssl->ImportarCertificadoPFX(P().Pfx(P().Cliente), kSenha);  // an A1 beside it
  Ssl->LerCertificadosStore();
  const auto& lista = Ssl->ListaCertificados();
  ASSERT_EQ(lista.size(), 2u);
  EXPECT_EQ(lista[0].Tipo, TSSLTipoCertificado::tpcA1);
  const TDadosCertificado& a3 = lista[1];
  EXPECT_EQ(a3.Tipo, TSSLTipoCertificado::tpcA3);
  EXPECT_EQ(a3.NumeroSerie, kSerie);
  EXPECT_EQ(a3.CNPJ, kCnpj);
  EXPECT_EQ(a3.RazaoSocial(), "EMPRESA TOKEN LTDA");
  EXPECT_EQ(a3.Certificadora(), "AC Teste Quarvo");
  EXPECT_LT(a3.DataInicioValidade, a3.DataVenc);

  TPedidoPIN pedido;
  Ssl->OnPedirPIN = [&](const TPedidoPIN& p) {
    pedido = p;
    return std::optional<std::string>(kPin);
  };
  Ssl->SetNumeroSerie("7a 3b 01");
  EXPECT_EQ(Ssl->CertCNPJ(), kCnpj);
  EXPECT_EQ(Ssl->CertTipo(), TSSLTipoCertificado::tpcA3);
  EXPECT_EQ(pedido.Token, kRotulo);
  EXPECT_NE(pedido.Certificado.find("EMPRESA TOKEN LTDA"), std::string::npos);
  // The key cannot leave the token.
  EXPECT_THROW(Ssl->CertPFXData(), EZeltDFeExceptionNoPrivateKey);

  // Only tokens when the smart-card location is chosen.
  Ssl->SetStoreLocation(TSSLStoreLocation::slSmartCard);
  Ssl->LerCertificadosStore();
  ASSERT_EQ(Ssl->ListaCertificados().size(), 1u);
  EXPECT_EQ(Ssl->ListaCertificados()[0].NumeroSerie, kSerie);
}

TEST_F(TokenTest, PostComAChaveDoToken) {
  Ssl->SetSSLHttpLib(TSSLHttpLib::httpWinHttp);
  Ssl->SetNumeroSerie(kSerie);
  Ssl->OnPedirPIN = [](const TPedidoPIN&) { return std::optional<std::string>(kPin); };
  quarvo::teste::TServidorTeste srv(Tls(true), [](const quarvo::teste::TRequisicaoRecebida& q) {
    return quarvo::teste::TRespostaTeste{200, "", {}, "recebido de " + q.SujeitoCliente};
  });
  std::string envelope = "<env/>";
  const std::string resp = Ssl->Enviar(envelope, srv.Url("/ws"), "acao");
  EXPECT_NE(resp.find("EMPRESA TOKEN LTDA"), std::string::npos) << resp;
  // The worker thread presents the token key too.
  Ssl->SetTimeOutPorThread(true);
  EXPECT_NE(Ssl->Enviar(envelope, srv.Url("/ws"), "acao").find("EMPRESA TOKEN LTDA"), std::string::npos);
}

}  // namespace
}  // namespace zelt::testing
