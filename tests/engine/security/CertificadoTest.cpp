// Loading certificates: the sources and their precedence, the PKCS#12
// messages, the user's store, the attributes table and the CNPJ check.
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>

#include "AmbienteSeguranca.h"
#include "common/ArquivosPrivados.h"
#include "security/DFeSSLCryptClass.h"
#include "security/DFeSSLXmlSignClass.h"

namespace zelt::testing {
namespace {

// "1A2B..." typed the way users paste it: lower case, spaces between pairs.
std::string ComoDigitado(const std::string& serie) {
  std::string out = "  ";
  for (size_t i = 0; i < serie.size(); ++i) {
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(serie[i])));
    if (i % 2 == 1) out += ' ';
  }
  return out;
}

// The certificate's not-after in UTC, as a date-time.
TDateTime NotAfterUtc(const std::string& pem) {
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  X509* x = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  struct tm t {};
  ASN1_TIME_to_tm(X509_get0_notAfter(x), &t);
  X509_free(x);
  BIO_free(bio);
  return TDateTime::EncodeDateTime(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}

using CertificadoTest = SegurancaTest;

TEST_F(CertificadoTest, AtributosDoPfx) {
  // America/Sao_Paulo (UTC-3, no summer time since 2019): local is 3 h behind.
  const std::string tzAntes = std::getenv("TZ") ? std::getenv("TZ") : "";
  ::setenv("TZ", "America/Sao_Paulo", 1);
  ::tzset();
  Ssl->SetDadosPFX(P().Pfx(P().Cliente));
  Ssl->SetSenha(kSenha);
  EXPECT_EQ(Ssl->CertCNPJ(), kCnpj);
  EXPECT_TRUE(Ssl->CertificadoLido());
  const TDadosCertificado& d = Ssl->DadosCertificado();
  EXPECT_EQ(d.NumeroSerie, P().Cliente.SerialHex);
  EXPECT_EQ(d.RazaoSocial(), "EMPRESA TESTE LTDA");
  EXPECT_EQ(d.SubjectName(), "C=BR, O=ICP-Brasil, CN=EMPRESA TESTE LTDA:11222333000181");
  EXPECT_EQ(d.IssuerName(), "C=BR, O=ICP-Brasil, CN=AC Teste Quarvo RFB v5");
  EXPECT_EQ(d.Certificadora(), "AC Teste Quarvo");
  EXPECT_EQ(d.ThumbPrint.size(), 40u);
  EXPECT_EQ(d.Tipo, TSSLTipoCertificado::tpcA1);
  EXPECT_FALSE(d.DERBase64.empty());
  EXPECT_NEAR(d.DataVenc.Value, NotAfterUtc(P().Cliente.CertPem).Value - 3.0 / 24, 1.0 / 86400);
  EXPECT_LT(d.DataInicioValidade, d.DataVenc);
  if (tzAntes.empty())
    ::unsetenv("TZ");
  else
    ::setenv("TZ", tzAntes.c_str(), 1);
  ::tzset();
}

TEST_F(CertificadoTest, CnpjDoNomeAlternativoIcpBrasil) {
  Ssl->SetDadosPFX(P().Pfx(P().SoAlternativo));
  Ssl->SetSenha(kSenha);
  EXPECT_EQ(Ssl->CertRazaoSocial(), "EMPRESA ALTERNATIVA LTDA");
  EXPECT_EQ(Ssl->CertCNPJ(), kCnpj);
}

TEST_F(CertificadoTest, RegrasDosNomes) {
  struct Caso {
    const char* subject;
    const char* razao;
    const char* cnpj;
  } casos[] = {
      {"C=BR, CN=EMPRESA LTDA:11222333000181", "EMPRESA LTDA", "11222333000181"},
      {"CN=EMPRESA LTDA:11222333000181, OU=RFB e-CNPJ A1", "EMPRESA LTDA", "11222333000181"},
      // a wrong check digit is not taken as a CNPJ
      {"CN=EMPRESA LTDA:11222333000182", "EMPRESA LTDA", ""},
      // a person: the CPF after the name
      {"CN=JOSE DA SILVA:52998224725", "JOSE DA SILVA", "52998224725"},
      {"CN=SEM DOCUMENTO, O=X", "SEM DOCUMENTO", ""},
      {"O=Sem nome comum", "", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.subject);
    TDadosCertificado d;
    d.SetSubjectName(c.subject);
    EXPECT_EQ(d.RazaoSocial(), c.razao);
    EXPECT_EQ(d.CNPJ, c.cnpj);
  }
  EXPECT_EQ(CertificadoraDoIssuer("C=BR, O=ICP-Brasil, CN=AC SOLUTI Multipla v5"), "AC SOLUTI Multipla v5");
  EXPECT_EQ(CertificadoraDoIssuer("C=BR, CN=AC Certisign RFB G5, O=ICP"), "AC Certisign");
}

TEST_F(CertificadoTest, MensagensDoPfx) {
  struct Caso {
    std::string dados, senha, mensagem;
  } casos[] = {
      {"isto não é um PFX", kSenha, "PFXDataToCertContextWinApi: DadosPFX informado não são válidos"},
      {P().Pfx(P().Cliente), "errada", "PFXDataToCertContextWinApi: Senha informada está errada"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.mensagem);
    Ssl->SetDadosPFX(c.dados);
    Ssl->SetSenha(c.senha);
    EXPECT_EQ(Erro([&] { Ssl->CarregarCertificado(); }), c.mensagem);
    EXPECT_FALSE(Ssl->CertificadoLido());
  }
}

TEST_F(CertificadoTest, ArquivoInexistenteESemOrigem) {
  EXPECT_EQ(Erro([&] { Ssl->CarregarCertificado(); }),
            "DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie não especificados !");
  Ssl->SetArquivoPFX("/nao/existe.pfx");
  EXPECT_EQ(Erro([&] { Ssl->CarregarCertificado(); }), "Arquivo: /nao/existe.pfx não encontrado");
}

TEST_F(CertificadoTest, ArquivoEDepoisSerieUsaOStore) {
  // The application sets the file, the password and then the serial: the
  // serial wins, so the store certificate (another company here) is loaded.
  Ssl->ImportarCertificadoPFX(P().Pfx(P().Outra), kSenha);
  Ssl->SetArquivoPFX(Arquivo("cliente.pfx", P().Pfx(P().Cliente)));
  Ssl->SetSenha(kSenha);
  Ssl->SetNumeroSerie(P().Outra.SerialHex);
  EXPECT_TRUE(Ssl->ArquivoPFX().empty());
  EXPECT_EQ(Ssl->CertCNPJ(), kCnpjOutra);

  // The other way round the file wins, and its bytes become DadosPFX.
  Ssl->SetNumeroSerie(P().Outra.SerialHex);
  Ssl->SetArquivoPFX(Arquivo("cliente2.pfx", P().Pfx(P().Cliente)));
  Ssl->CarregarCertificado();
  EXPECT_EQ(Ssl->CertCNPJ(), kCnpj);
  EXPECT_TRUE(Ssl->NumeroSerie().empty());
  EXPECT_TRUE(Ssl->ArquivoPFX().empty());
  EXPECT_FALSE(Ssl->DadosPFX().empty());
}

TEST_F(CertificadoTest, OrigensSeExcluem) {
  struct Caso {
    const char* nome;
    std::function<void(TDFeSSL&)> ajustar;
    std::string arquivo, dados, url, serie;
  } casos[] = {
      {"arquivo limpa série e dados",
       [](TDFeSSL& s) {
         s.SetDadosPFX("d");
         s.SetNumeroSerie("ab");
         s.SetArquivoPFX("a.pfx");
       },
       "a.pfx", "", "", ""},
      {"dados limpam as outras",
       [](TDFeSSL& s) {
         s.SetURLPFX("http://u");
         s.SetArquivoPFX("a.pfx");
         s.SetDadosPFX("d");
       },
       "", "d", "", ""},
      {"url guarda o arquivo como cache",
       [](TDFeSSL& s) {
         s.SetArquivoPFX("a.pfx");
         s.SetURLPFX("http://u");
       },
       "a.pfx", "", "http://u", ""},
      {"série limpa arquivo, dados e url",
       [](TDFeSSL& s) {
         s.SetURLPFX("http://u");
         s.SetArquivoPFX("a.pfx");
         s.SetNumeroSerie(" 0a 1b ");
       },
       "", "", "", "0A1B"},
      {"vazio não muda as outras",
       [](TDFeSSL& s) {
         s.SetArquivoPFX("a.pfx");
         s.SetNumeroSerie("");
         s.SetDadosPFX("");
       },
       "a.pfx", "", "", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    TDFeSSL s;
    c.ajustar(s);
    EXPECT_EQ(s.ArquivoPFX(), c.arquivo);
    EXPECT_EQ(s.DadosPFX(), c.dados);
    EXPECT_EQ(s.URLPFX(), c.url);
    EXPECT_EQ(s.NumeroSerie(), c.serie);
  }
}

TEST_F(CertificadoTest, MudancaDeSenhaDescarrega) {
  Ssl->SetDadosPFX(P().Pfx(P().Cliente));
  Ssl->SetSenha(kSenha);
  Ssl->CarregarCertificado();
  Ssl->SetSenha(kSenha);  // unchanged: stays loaded
  EXPECT_TRUE(Ssl->CertificadoLido());
  Ssl->SetSenha("outra");
  EXPECT_FALSE(Ssl->CertificadoLido());
}

TEST_F(CertificadoTest, StoreDoUsuario) {
  // A wrong password is refused before anything reaches the store.
  EXPECT_EQ(Erro([&] { Ssl->ImportarCertificadoPFX(P().Pfx(P().Cliente), "errada"); }),
            "PFXDataToCertContextWinApi: Senha informada está errada");
  EXPECT_FALSE(std::filesystem::exists(Pasta / "store" / "CurrentUser" / "My"));

  const std::string serie = Ssl->ImportarCertificadoPFX(P().Pfx(P().Cliente), kSenha);
  Ssl->ImportarCertificadoPFX(P().Pfx(P().Outra), kSenha);
  EXPECT_EQ(serie, P().Cliente.SerialHex);

  // Owner-only folder and files: they hold private keys, encrypted, and
  // neither the PFX's password nor a plain key is anywhere under the store or
  // the vault's folder.
  const auto pasta = Pasta / "store" / "CurrentUser" / "My";
  struct stat st {};
  ASSERT_EQ(::stat(pasta.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((pasta / (serie + ".p12")).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  for (const auto& raiz : {Pasta / "store", Pasta / "config"}) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(raiz)) {
      if (!e.is_regular_file()) continue;
      const std::string bytes = LerArquivoInteiro(e.path().string());
      EXPECT_EQ(bytes.find(kSenha), std::string::npos) << e.path();
      EXPECT_EQ(bytes.find("PRIVATE KEY"), std::string::npos) << e.path();
      ASSERT_EQ(::stat(e.path().c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0600u) << e.path();
    }
  }

  Ssl->LerCertificadosStore();
  ASSERT_EQ(Ssl->ListaCertificados().size(), 2u);
  for (const auto& d : Ssl->ListaCertificados()) EXPECT_EQ(d.Tipo, TSSLTipoCertificado::tpcA1);

  // A serial typed with spaces and lower-case letters still matches.
  Ssl->SetNumeroSerie(ComoDigitado(serie));
  EXPECT_EQ(Ssl->NumeroSerie(), serie);
  EXPECT_EQ(Ssl->CertRazaoSocial(), "EMPRESA TESTE LTDA");

  Ssl->SetNumeroSerie("0102030405");
  EXPECT_EQ(Erro([&] { Ssl->CarregarCertificado(); }), "Certificado Série: \"0102030405\", não encontrado!");

  // Another store name is another folder.
  Ssl->SetStoreName("Outra");
  Ssl->LerCertificadosStore();
  EXPECT_TRUE(Ssl->ListaCertificados().empty());
  Ssl->SetStoreLocation(TSSLStoreLocation::slMemory);
  EXPECT_EQ(Erro([&] { Ssl->LerCertificadosStore(); }), "TDFeWinCrypt. Erro ao abrir StoreName: Outra Location: 0");
}

TEST_F(CertificadoTest, SelecionarCertificadoUsaAEscolhaDaAplicacao) {
  Ssl->ImportarCertificadoPFX(P().Pfx(P().Cliente), kSenha);
  Ssl->ImportarCertificadoPFX(P().Pfx(P().Outra), kSenha);
  size_t oferecidos = 0;
  Ssl->OnSelecionarCertificado = [&](const TListaCertificados& lista) {
    oferecidos = lista.size();
    for (const auto& d : lista)
      if (d.CNPJ == kCnpjOutra) return d.NumeroSerie;
    return std::string();
  };
  EXPECT_EQ(Ssl->SelecionarCertificado(), P().Outra.SerialHex);
  EXPECT_EQ(oferecidos, 2u);
  EXPECT_EQ(Ssl->NumeroSerie(), P().Outra.SerialHex);
  EXPECT_TRUE(Ssl->CertificadoLido());

  Ssl->OnSelecionarCertificado = [](const TListaCertificados&) { return std::string(); };
  EXPECT_EQ(Ssl->SelecionarCertificado(), "");
  EXPECT_FALSE(Ssl->CertificadoLido());
}

TEST_F(CertificadoTest, CertPFXDataExportaComASenha) {
  Ssl->ImportarCertificadoPFX(P().Pfx(P().Cliente), kSenha);
  Ssl->SetNumeroSerie(P().Cliente.SerialHex);
  Ssl->SetSenha("nova senha");
  Ssl->CarregarCertificado();
  const std::string pfx = Ssl->CertPFXData();

  TDFeSSL outro;
  outro.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
  outro.SetDadosPFX(pfx);
  outro.SetSenha("nova senha");
  EXPECT_EQ(outro.CertNumeroSerie(), P().Cliente.SerialHex);
  EXPECT_EQ(outro.CertPFXData(), pfx);  // given bytes come back as they are
}

TEST_F(CertificadoTest, CertificadoPublico) {
  Ssl->SetDadosPFX(P().Pfx(P().Cliente));
  Ssl->SetSenha(kSenha);
  Ssl->CarregarCertificado();
  const std::string der = Ssl->DadosCertificado().DERBase64;
  EXPECT_TRUE(Ssl->CarregarCertificadoPublico(der));
  EXPECT_EQ(Ssl->DadosCertificado().CNPJ, kCnpj);
  EXPECT_FALSE(Ssl->CarregarCertificadoPublico("bm90IGEgY2VydA=="));
}

TEST_F(CertificadoTest, ValidarCNPJCertificado) {
  Ssl->SetDadosPFX(P().Pfx(P().Cliente));
  Ssl->SetSenha(kSenha);
  struct Caso {
    const char* documento;
    const char* mensagem;
  } casos[] = {
      {"11.222.333/0002-62", ""},  // another branch of the same company
      {kCnpj, ""},
      {"11.444.777/0001-61", "O CNPJ do Documento é diferente do CNPJ do Certificado Digital"},
      {"11.222.333/0001-82", "Erro CNPJ Documento: "},  // the validator's text follows
      {"123.456.789-09", ""},  // a person's CPF is not checked
      {"", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.documento);
    const std::string erro = Erro([&] { Ssl->ValidarCNPJCertificado(c.documento); });
    if (std::string(c.mensagem) == "Erro CNPJ Documento: ")
      EXPECT_EQ(erro.rfind(c.mensagem, 0), 0u) << erro;
    else
      EXPECT_EQ(erro, c.mensagem);
  }
}

TEST_F(CertificadoTest, BibliotecasRecusadas) {
  EXPECT_NE(Erro([&] { Ssl->SetSSLCryptLib(TSSLCryptLib::cryCapicom); }), "");
  EXPECT_EQ(Ssl->SSLCryptLib(), TSSLCryptLib::cryWinCrypt);
  EXPECT_EQ(Ssl->SSLCryptClass().NomeClasse(), "TDFeWinCrypt");

  // The signing library is freed first: a refusal leaves the base class.
  EXPECT_NE(Erro([&] { Ssl->SetSSLXmlSignLib(TSSLXmlSignLib::xsXmlSec); }), "");
  EXPECT_EQ(Ssl->SSLXmlSignLib(), TSSLXmlSignLib::xsNone);
  EXPECT_EQ(Ssl->SSLXmlSignClass().NomeClasse(), "TDFeSSLXmlSignClass");

  TDFeSSL base;
  EXPECT_EQ(Erro([&] { base.LerCertificadosStore(); }), "\"LerCertificadosStore\" não suportado em: TDFeSSLCryptClass");
  base.SetDadosPFX("x");
  EXPECT_EQ(Erro([&] { base.CarregarCertificado(); }),
            "\"CarregarCertificadoDeDadosPFX\" não implementado em: TDFeSSLCryptClass");
}

}  // namespace
}  // namespace zelt::testing
