// Certificates of companies with an alphanumeric CNPJ: the CNPJ read from the
// common name or from the ICP-Brasil alternative name keeps its letters, and
// the check of a document's CNPJ against it compares the letters too.
#include "AmbienteSeguranca.h"

namespace zelt::testing {
namespace {

constexpr const char* kCnpjLetras = "12ABC34501DE35";

using CNPJAlfanumericoCertTest = SegurancaTest;

TEST_F(CNPJAlfanumericoCertTest, CnpjDoCertificadoGuardaAsLetras) {
  struct {
    const char* nome;
    const char* commonName;
    const char* alternativo;
    const char* cnpj;
  } casos[] = {
      {"no nome comum", "EMPRESA NOVA LTDA:12ABC34501DE35", "", kCnpjLetras},
      {"no nome comum, minúsculas", "EMPRESA NOVA LTDA:12abc34501de35", "", kCnpjLetras},
      {"só no nome alternativo", "EMPRESA NOVA LTDA", kCnpjLetras, kCnpjLetras},
      {"dígito errado no nome comum", "EMPRESA NOVA LTDA:12ABC34501DE36", "", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    quarvo::teste::TOpcoesCertificado o;
    o.CommonName = c.commonName;
    o.Cnpj = c.alternativo;
    TDFeSSL ssl;
    ssl.SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);
    ssl.SetUsarModulosP11Kit(false);
    ssl.SetDadosPFX(quarvo::teste::TPkiTeste::Pfx(P().Pki.Emitir(o), kSenha));
    ssl.SetSenha(kSenha);
    EXPECT_EQ(ssl.CertCNPJ(), c.cnpj);
  }
}

TEST_F(CNPJAlfanumericoCertTest, ValidarCNPJDoDocumento) {
  Ssl->SetDadosPFX(quarvo::teste::TPkiTeste::Pfx(P().Pki.EmitirCliente("EMPRESA NOVA LTDA", kCnpjLetras), kSenha));
  Ssl->SetSenha(kSenha);
  ASSERT_EQ(Ssl->CertCNPJ(), kCnpjLetras);
  struct {
    const char* documento;
    const char* mensagem;
  } casos[] = {
      {kCnpjLetras, ""},
      {"12.abc.345/01de-35", ""},
      {"12ABC345AB1C05", ""},  // another branch of the same company (root 12ABC345)
      {"12ABC346000122", "O CNPJ do Documento é diferente do CNPJ do Certificado Digital"},
      // digits alone would be another company, never the same one
      {"12345010000148", "O CNPJ do Documento é diferente do CNPJ do Certificado Digital"},
      {"12ABC34501DE36", "Erro CNPJ Documento: CNPJ inválido."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.documento);
    EXPECT_EQ(Erro([&] { Ssl->ValidarCNPJCertificado(c.documento); }), c.mensagem);
  }
}

}  // namespace
}  // namespace zelt::testing
