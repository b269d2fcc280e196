#pragma once
// What the security tests share: a test PKI made once per run (CA, server
// certificate, ICP-Brasil-style client certificates), and per test a
// temporary program folder whose certificados/AC trusts that CA, a temporary
// certificate store and a facade on the stored library choice that looks at
// no token of the machine.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "PkiTeste.h"
#include "ServidorTeste.h"
#include "common/Exceptions.h"
#include "security/CofreSegredos.h"
#include "security/DFeSSL.h"
#include "security/RepositorioCertificados.h"
#include "services/PastaExecutavel.h"

namespace zelt::testing {

inline constexpr const char* kCnpj = "11222333000181";
inline constexpr const char* kCnpjFilial = "11222333000262";  // same company, another branch
inline constexpr const char* kCnpjOutra = "11444777000161";
inline constexpr const char* kSenha = "senha-do-pfx";

struct TPkiSuite {
  quarvo::teste::TPkiTeste Pki{"AC Teste Quarvo RFB v5"};
  quarvo::teste::TCertificadoTeste Servidor = Pki.EmitirServidor();
  quarvo::teste::TCertificadoTeste Cliente = Pki.EmitirCliente("EMPRESA TESTE LTDA", kCnpj);
  quarvo::teste::TCertificadoTeste Vencido = Pki.EmitirCliente("EMPRESA TESTE LTDA", kCnpj, -10);
  quarvo::teste::TCertificadoTeste Outra = Pki.EmitirCliente("OUTRA EMPRESA SA", kCnpjOutra);
  // CNPJ only in the ICP-Brasil alternative name; the common name has none.
  quarvo::teste::TCertificadoTeste SoAlternativo = [this] {
    quarvo::teste::TOpcoesCertificado o;
    o.CommonName = "EMPRESA ALTERNATIVA LTDA";
    o.Cnpj = kCnpj;
    return Pki.Emitir(o);
  }();

  static TPkiSuite& Get() {
    static TPkiSuite s;  // made once: key generation is the slow part
    return s;
  }
  std::string Pfx(const quarvo::teste::TCertificadoTeste& c) const {
    return quarvo::teste::TPkiTeste::Pfx(c, kSenha);
  }
};

class SegurancaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int contador = 0;
    Pasta = std::filesystem::temp_directory_path() /
            ("zelt_seg_" + std::to_string(::getpid()) + "_" + std::to_string(++contador));
    std::filesystem::remove_all(Pasta);
    std::filesystem::create_directories(Pasta / "certificados" / "AC");
    quarvo::teste::GravarArquivoTeste((Pasta / "certificados" / "AC" / "ac-teste.pem").string(), P().Pki.CaPem());
    DefinirPastaDoExecutavel(Pasta.string() + "/");
    TRepositorioCertificados::DefinirPastaRaiz((Pasta / "store").string());
    DefinirCofreSegredos(std::make_shared<TCofreArquivo>((Pasta / "config").string()));
    Ssl = std::make_unique<TDFeSSL>();
    Ssl->SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);
    Ssl->SetSSLHttpLib(TSSLHttpLib::httpWinHttp);
    Ssl->SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    // Never the machine's own tokens: token tests name their module.
    Ssl->SetUsarModulosP11Kit(false);
  }
  void TearDown() override {
    Ssl.reset();
    TRepositorioCertificados::DefinirPastaRaiz(std::nullopt);
    DefinirCofreSegredos(nullptr);
    DefinirPastaDoExecutavel(std::nullopt);
    std::error_code ec;
    std::filesystem::remove_all(Pasta, ec);
  }

  static TPkiSuite& P() { return TPkiSuite::Get(); }
  std::string Arquivo(const std::string& nome, const std::string& conteudo) const {
    const std::string caminho = (Pasta / nome).string();
    quarvo::teste::GravarArquivoTeste(caminho, conteudo);
    return caminho;
  }
  // A TLS server with the test server certificate; requires a client
  // certificate of the test CA when asked.
  static quarvo::teste::TOpcoesServidor Tls(bool exigirCliente) {
    quarvo::teste::TOpcoesServidor o;
    o.CertPem = P().Servidor.CadeiaPem;
    o.ChavePem = P().Servidor.ChavePem;
    if (exigirCliente) o.CaClientePem = P().Pki.CaPem();
    return o;
  }
  // The message of the engine exception `f` raises ("" when none).
  template <typename F>
  static std::string Erro(F&& f) {
    try {
      f();
    } catch (const EZeltDFeException& e) {
      return e.what();
    }
    return "";
  }

  std::filesystem::path Pasta;
  std::unique_ptr<TDFeSSL> Ssl;
};

}  // namespace zelt::testing
