// Exchanges with a local HTTPS server that requires the client certificate:
// the request as the server sees it, failures and their messages, the
// worker-thread deadline, server verification, proxy, redirects and PFX download.
#include <chrono>

#include "AmbienteSeguranca.h"
#include "security/DFeHttpWinHttp.h"
#include "security/DFeSSLHttpClass.h"
#include "services/Configuracoes.h"
#include "services/IConfiguracoesOwner.h"

namespace zelt::testing {
namespace {

using quarvo::teste::TRequisicaoRecebida;
using quarvo::teste::TRespostaTeste;
using quarvo::teste::TServidorTeste;

constexpr const char* kEnvelope =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap12:Envelope><soap12:Body>Olá</soap12:Body></soap12:Envelope>";

std::vector<std::string> Linhas(const std::string& texto) {
  std::vector<std::string> out;
  size_t ini = 0;
  for (size_t p; (p = texto.find("\r\n", ini)) != std::string::npos; ini = p + 2) out.push_back(texto.substr(ini, p - ini));
  out.push_back(texto.substr(ini));
  return out;
}

class EnvioTest : public SegurancaTest {
 protected:
  void SetUp() override {
    SegurancaTest::SetUp();
    Ssl->SetDadosPFX(P().Pfx(P().Cliente));
    Ssl->SetSenha(kSenha);
  }
  static quarvo::teste::TManipulador Responder(TRespostaTeste r) {
    return [r](const TRequisicaoRecebida&) { return r; };
  }
};

TEST_F(EnvioTest, PostComCertificadoDoCliente) {
  TServidorTeste srv(Tls(true), Responder({200, "", {{"X-Servico", "GNRE"}}, "<retorno/>"}));
  std::string envelope = kEnvelope;
  const std::string url = srv.Url("/gnreWS/services/GnreLoteRecepcao");
  const std::string resp = Ssl->Enviar(envelope, url, "http://www.gnre.pe.gov.br/webservice/GnreLoteRecepcao/processar",
                                       "", "Bearer abc");
  EXPECT_EQ(resp, "<retorno/>");
  EXPECT_EQ(Ssl->HTTPResultCode(), 200);
  EXPECT_EQ(Ssl->InternalErrorCode(), 0);

  ASSERT_EQ(srv.QuantidadeRecebida(), 1u);
  const TRequisicaoRecebida q = srv.Recebidas().at(0);
  EXPECT_EQ(q.Metodo, "POST");
  EXPECT_EQ(q.Caminho, "/gnreWS/services/GnreLoteRecepcao");
  EXPECT_EQ(q.Corpo, kEnvelope);
  EXPECT_NE(q.SujeitoCliente.find(kCnpj), std::string::npos) << q.SujeitoCliente;
  // Our header lines, in order (libcurl adds only Content-Length).
  std::vector<std::string> nossas;
  for (const std::string& l : q.LinhasCabecalho)
    if (l.rfind("Content-Length", 0) != 0) nossas.push_back(l);
  const std::vector<std::string> esperadas = {
      "Host: 127.0.0.1:" + std::to_string(srv.Porta()),
      "Authorization: Bearer abc",
      "Content-Type: application/soap+xml; charset=utf-8; charset=utf-8",
      "Accept-Charset: utf-8",
      "SOAPAction: \"http://www.gnre.pe.gov.br/webservice/GnreLoteRecepcao/processar\"",
      "User-Agent: WinHTTP Zelt/1.0",
  };
  EXPECT_EQ(nossas, esperadas);
  auto& http = dynamic_cast<TDFeHttpWinHttp&>(Ssl->SSLHttpClass());
  EXPECT_NE(std::find(http.HeaderResp.begin(), http.HeaderResp.end(), "X-Servico: GNRE"), http.HeaderResp.end());
}

TEST_F(EnvioTest, Http500ComFalhaSoap) {
  const std::string falha =
      "<soap:Fault><soap:Reason><soap:Text>Erro no servidor</soap:Text></soap:Reason></soap:Fault>";
  TServidorTeste srv(Tls(true), Responder({500, "", {}, falha}));
  std::string envelope = kEnvelope;
  const std::string erro = Erro([&] { Ssl->Enviar(envelope, srv.Url("/ws"), "acao"); });
  const auto linhas = Linhas(erro);
  ASSERT_GE(linhas.size(), 4u) << erro;
  EXPECT_EQ(linhas[0], "Erro Interno: 0");
  EXPECT_EQ(linhas[1], "Erro HTTP: 500");
  EXPECT_EQ(linhas[2], "URL: " + srv.Url("/ws"));
  EXPECT_EQ(linhas.back(), falha);
  EXPECT_EQ(Ssl->HTTPResultCode(), 500);

  // Without validating the status, the fault is the reply.
  EXPECT_EQ(Ssl->Enviar(envelope, srv.Url("/ws"), "acao", "", "", false), falha);
}

TEST_F(EnvioTest, PrazoDaThreadDeEnvio) {
  TServidorTeste srv(Tls(true), Responder({200, "", {}, "tarde demais", 3500}));
  Ssl->SetTimeOutPorThread(true);
  Ssl->SetTimeOut(2500);
  std::string envelope = kEnvelope;
  const auto inicio = std::chrono::steady_clock::now();
  const std::string erro = Erro([&] { Ssl->Enviar(envelope, srv.Url("/lento"), "acao"); });
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
  EXPECT_EQ(erro, "Timeout - Não foi possível obter a resposta do servidor");
  EXPECT_GE(s, 2.0);  // whole seconds: 2500 ms gives 2 s
  EXPECT_LT(s, 2.4);
}

TEST_F(EnvioTest, ThreadDeEnvioDevolveResposta) {
  TServidorTeste srv(Tls(true), Responder({200, "", {}, "<ok/>", 200}));
  Ssl->SetTimeOutPorThread(true);
  Ssl->SetTimeOut(5000);
  std::string envelope = kEnvelope;
  EXPECT_EQ(Ssl->Enviar(envelope, srv.Url("/"), "acao"), "<ok/>");
  EXPECT_EQ(Ssl->HTTPResultCode(), 200);

  TServidorTeste falha(Tls(true), Responder({404, "", {}, "sumiu"}));
  const std::string erro = Erro([&] { Ssl->Enviar(envelope, falha.Url("/"), "acao"); });
  EXPECT_EQ(erro.rfind("Erro na thread de envio: Erro Interno: 0\r\nErro HTTP: 404\r\n", 0), 0u) << erro;
}

TEST_F(EnvioTest, ServidorDeAutoridadeDesconhecidaERecusado) {
  quarvo::teste::TPkiTeste outraPki("AC Desconhecida");
  const auto impostor = outraPki.EmitirServidor();
  quarvo::teste::TOpcoesServidor o;
  o.CertPem = impostor.CadeiaPem;
  o.ChavePem = impostor.ChavePem;
  TServidorTeste srv(o, Responder({200, "", {}, "não deveria chegar"}));
  std::string envelope = kEnvelope;
  const std::string erro = Erro([&] { Ssl->Enviar(envelope, srv.Url("/"), "acao"); });
  const auto linhas = Linhas(erro);
  ASSERT_GE(linhas.size(), 4u) << erro;
  EXPECT_EQ(linhas[0], "Erro Interno: 12045");
  EXPECT_EQ(linhas[1], "Erro HTTP: 0");
  EXPECT_EQ(linhas[3].rfind("Erro: 12045 - Certificado raiz não é confiável pelo provedor de confiança", 0), 0u);
  EXPECT_NE(linhas[3].find("\"certificados/AC\""), std::string::npos);
  EXPECT_EQ(srv.QuantidadeRecebida(), 0u);

  // Trusted once its authority is in certificados/AC beside the program.
  quarvo::teste::GravarArquivoTeste((Pasta / "certificados" / "AC" / "outra.pem").string(), outraPki.CaPem());
  EXPECT_EQ(Ssl->Enviar(envelope, srv.Url("/"), "acao"), "não deveria chegar");
}

TEST_F(EnvioTest, ServidorSemCertificadoDoClienteRecusa) {
  TServidorTeste srv(Tls(true), Responder({200, "", {}, "ok"}));
  Ssl->SetUseCertificateHTTP(false);
  std::string envelope = kEnvelope;
  const std::string erro = Erro([&] { Ssl->Enviar(envelope, srv.Url("/"), "acao"); });
  EXPECT_EQ(Linhas(erro).at(0), "Erro Interno: 12157") << erro;
  EXPECT_EQ(srv.QuantidadeRecebida(), 0u);
}

TEST_F(EnvioTest, ProxyChegaAoLibcurl) {
  TServidorTeste proxy(quarvo::teste::TOpcoesServidor{false, "", "", ""}, Responder({200, "", {}, "via proxy"}));
  Ssl->SetProxyHost("127.0.0.1");
  Ssl->SetProxyPort(std::to_string(proxy.Porta()));
  Ssl->SetProxyUser("usuario");
  Ssl->SetProxyPass("senha");
  std::string envelope = kEnvelope;
  EXPECT_EQ(Ssl->Enviar(envelope, "http://servico.exemplo/ws", "acao"), "via proxy");
  const auto q = proxy.Recebidas().at(0);
  EXPECT_EQ(q.Caminho, "http://servico.exemplo/ws");
  EXPECT_EQ(q.Cabecalho("Proxy-Authorization"), "Basic dXN1YXJpbzpzZW5oYQ==");
  EXPECT_EQ(q.Cabecalho("Host"), "servico.exemplo");
}

TEST_F(EnvioTest, ProtocoloPorSSLType) {
  TServidorTeste srv(Tls(true), Responder({200, "", {}, "ok"}));
  auto& req = dynamic_cast<TDFeHttpWinHttp&>(Ssl->SSLHttpClass()).ReqResp();
  struct Caso {
    TSSLType tipo;
    TVersaoTls minima, maxima;
  } casos[] = {
      {TSSLType::LT_TLSv1_2, TVersaoTls::TLSv1_2, TVersaoTls::TLSv1_2},
      {TSSLType::LT_TLSv1_3, TVersaoTls::TLSv1_3, TVersaoTls::TLSv1_3},
      // every version up to TLS 1.2, never 1.3
      {TSSLType::LT_all, TVersaoTls::TLSv1_0, TVersaoTls::TLSv1_2},
  };
  std::string envelope = kEnvelope;
  for (const auto& c : casos) {
    SCOPED_TRACE(static_cast<int>(c.tipo));
    Ssl->SetSSLType(c.tipo);
    Erro([&] { Ssl->Enviar(envelope, srv.Url("/"), "acao"); });
    EXPECT_EQ(req.UltimaRequisicao().TlsMinima, c.minima);
    EXPECT_EQ(req.UltimaRequisicao().TlsMaxima, c.maxima);
  }
  Ssl->SetSSLType(TSSLType::LT_SSLv3);
  const std::string erro = Erro([&] { Ssl->Enviar(envelope, srv.Url("/"), "acao"); });
  EXPECT_NE(erro.find("SSL 2 e SSL 3"), std::string::npos) << erro;
}

TEST_F(EnvioTest, RedirecionamentoTrocaPostPorGet) {
  std::unique_ptr<TServidorTeste> srv;
  srv = std::make_unique<TServidorTeste>(Tls(true), [](const TRequisicaoRecebida& q) {
    if (q.Caminho == "/antigo") return TRespostaTeste{302, "", {{"Location", "/novo;sessao=1"}}, ""};
    return TRespostaTeste{200, "", {}, q.Metodo + " " + q.Caminho + " [" + q.Corpo + "]"};
  });
  std::string envelope = kEnvelope;
  EXPECT_EQ(Ssl->Enviar(envelope, srv->Url("/antigo"), "acao"), "GET /novo []");

  TServidorTeste laco(Tls(true), [](const TRequisicaoRecebida&) {
    return TRespostaTeste{307, "", {{"Location", "laco"}}, ""};
  });
  const std::string erro = Erro([&] { Ssl->Enviar(envelope, laco.Url("/laco"), "acao"); });
  EXPECT_EQ(Linhas(erro).at(1), "Erro HTTP: 307");
  EXPECT_EQ(laco.QuantidadeRecebida(), 11u);  // the first request and 10 redirections
}

TEST_F(EnvioTest, ServidorForaDoAr) {
  int porta;
  {
    TServidorTeste temporario(Tls(false), Responder({}));
    porta = temporario.Porta();
  }
  std::string envelope = kEnvelope;
  const std::string erro =
      Erro([&] { Ssl->Enviar(envelope, "https://127.0.0.1:" + std::to_string(porta) + "/", "acao"); });
  const auto linhas = Linhas(erro);
  EXPECT_EQ(linhas.at(0), "Erro Interno: 12029");
  EXPECT_EQ(linhas.at(3), "Erro: 12029 - Conexão com o Servidor falhou");
}

TEST_F(EnvioTest, PfxBaixadoDeEndereco) {
  const std::string pfx = P().Pfx(P().Cliente);
  TServidorTeste srv(Tls(false), [&](const TRequisicaoRecebida& q) {
    if (q.Caminho == "/cert.pfx") return TRespostaTeste{200, "", {}, pfx};
    if (q.Caminho == "/vazio") return TRespostaTeste{200, "", {}, ""};
    return TRespostaTeste{404, "", {}, ""};
  });
  const std::string cache = (Pasta / "cache.pfx").string();
  TDFeSSL ssl;
  ssl.SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);
  ssl.SetSSLHttpLib(TSSLHttpLib::httpWinHttp);
  ssl.SetSenha(kSenha);
  ssl.SetArquivoPFX(cache);
  ssl.SetURLPFX(srv.Url("/cert.pfx"));
  EXPECT_EQ(ssl.CertCNPJ(), kCnpj);
  EXPECT_TRUE(std::filesystem::exists(cache));
  EXPECT_TRUE(srv.Recebidas().at(0).SujeitoCliente.empty());  // no client certificate for the download

  // A fresh cache is used without downloading again.
  ssl.CarregarCertificado();
  EXPECT_EQ(srv.QuantidadeRecebida(), 1u);

  struct Caso {
    const char* caminho;
    std::string mensagem;
  } casos[] = {
      {"/faltando", "Http erro 404, baixando Certificado de " + srv.Url("/faltando")},
      {"/vazio", "Certificado obtido de " + srv.Url("/vazio") + " é inválido"},
  };
  for (const auto& c : casos) {
    TDFeSSL s;
    s.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    s.SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
    s.SetURLPFX(srv.Url(c.caminho));
    EXPECT_EQ(Erro([&] { s.CarregarCertificado(); }), c.mensagem);
  }
}

// The configuration tree forwards into a real facade.
class Dono : public IConfiguracoesOwner {
 public:
  explicit Dono(TDFeSSL& s) : FSsl(s) {}
  ISSLForwarding* SSLForwarding() override { return &FSsl; }
  std::string GetNomeModeloDFe() const override { return "GNRE"; }
  std::string CertCNPJ() override { return FSsl.CertCNPJ(); }

 private:
  TDFeSSL& FSsl;
};

TEST_F(EnvioTest, ConfiguracaoChegaAFachada) {
  TDFeSSL ssl;
  Dono dono(ssl);
  TConfiguracoes conf(&dono);
  conf.Geral().SetSSLLib(TSSLLib::libWinCrypt);
  conf.WebServices().SetProxyHost("proxy.local");
  conf.WebServices().SetTimeOut(7000);
  conf.Certificados().SetArquivoPFX(Arquivo("c.pfx", P().Pfx(P().Cliente)));
  conf.Certificados().SetSenha(kSenha);
  EXPECT_EQ(ssl.SSLCryptLib(), TSSLCryptLib::cryWinCrypt);
  EXPECT_EQ(ssl.SSLHttpLib(), TSSLHttpLib::httpWinHttp);
  EXPECT_EQ(ssl.SSLXmlSignLib(), TSSLXmlSignLib::xsLibXml2);
  EXPECT_EQ(ssl.ProxyHost(), "proxy.local");
  EXPECT_EQ(ssl.TimeOut(), 7000);
  EXPECT_EQ(ssl.CertCNPJ(), kCnpj);
  // A refused library reaches the caller and leaves the tree as it was.
  EXPECT_NE(Erro([&] { conf.Geral().SetSSLCryptLib(TSSLCryptLib::cryCapicom); }), "");
  EXPECT_EQ(conf.Geral().SSLCryptLib(), TSSLCryptLib::cryWinCrypt);
}

}  // namespace
}  // namespace zelt::testing
