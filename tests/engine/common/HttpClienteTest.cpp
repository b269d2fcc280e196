// The shared HTTP client against the local test server: TLS with and without
// a client certificate, server verification, headers in order, redirects,
// compressed bodies, time-outs and proxies.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "PkiTeste.h"
#include "ServidorTeste.h"
#include "common/HttpCliente.h"

using namespace quarvo::teste;
using zelt::ExecutarHttp;
using zelt::THttpRequisicao;

namespace {

std::string Gzip(const std::string& texto) {
  z_stream z{};
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  std::string saida(compressBound(texto.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(texto.data()));
  z.avail_in = static_cast<uInt>(texto.size());
  z.next_out = reinterpret_cast<Bytef*>(saida.data());
  z.avail_out = static_cast<uInt>(saida.size());
  deflate(&z, Z_FINISH);
  saida.resize(z.total_out);
  deflateEnd(&z);
  return saida;
}

// Reads the request, then waits that long before an empty 200.
TManipulador ResponderDepois(int ms) {
  return [ms](const TRequisicaoRecebida&) {
    TRespostaTeste r;
    r.AtrasoMs = ms;
    return r;
  };
}

class HttpClienteTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pki = new TPkiTeste;
    servidor = new TCertificadoTeste(pki->EmitirServidor());
    cliente = new TCertificadoTeste(pki->EmitirCliente("EMPRESA TESTE LTDA", "11222333000181"));
    pastaCa = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                        ("ca_teste_" + std::to_string(getpid())));
    std::filesystem::create_directories(*pastaCa);
    GravarArquivoTeste((*pastaCa / "ac.pem").string(), pki->CaPem());
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*pastaCa);
    delete pastaCa;
    delete cliente;
    delete servidor;
    delete pki;
  }
  static TOpcoesServidor Tls(bool exigirCliente) {
    TOpcoesServidor o;
    o.CertPem = servidor->CadeiaPem;
    o.ChavePem = servidor->ChavePem;
    if (exigirCliente) o.CaClientePem = pki->CaPem();
    return o;
  }
  static THttpRequisicao Req(const std::string& url) {
    THttpRequisicao r;
    r.Url = url;
    r.PastasCA = {pastaCa->string()};
    return r;
  }
  static inline TPkiTeste* pki;
  static inline TCertificadoTeste* servidor;
  static inline TCertificadoTeste* cliente;
  static inline std::filesystem::path* pastaCa;
};

}  // namespace

TEST_F(HttpClienteTest, PostComCertificadoDoClienteLevaCabecalhosNaOrdem) {
  TServidorTeste srv(Tls(true), [](const TRequisicaoRecebida&) {
    return TRespostaTeste{200, "", {{"Content-Type", "text/xml"}}, "<ok/>"};
  });
  THttpRequisicao r = Req(srv.Url("/ws/servico?x=1"));
  r.Metodo = "POST";
  r.Corpo = "<envelope/>";
  r.Cabecalhos = {"Content-Type: application/soap+xml; charset=utf-8", "SOAPAction: \"urn:acao\""};
  r.CertificadoPem = cliente->CadeiaPem;
  r.ChavePem = cliente->ChavePem;
  auto resp = ExecutarHttp(r);
  ASSERT_FALSE(resp.Falhou()) << resp.DescErro;
  EXPECT_EQ(resp.Status, 200);
  EXPECT_EQ(resp.Corpo, "<ok/>");
  EXPECT_EQ(resp.Cabecalho("content-type"), "text/xml");

  auto recebidas = srv.Recebidas();
  ASSERT_EQ(recebidas.size(), 1u);
  const auto& q = recebidas[0];
  EXPECT_EQ(q.Metodo, "POST");
  EXPECT_EQ(q.Caminho, "/ws/servico?x=1");
  EXPECT_EQ(q.Corpo, "<envelope/>");
  EXPECT_NE(q.SujeitoCliente.find("11222333000181"), std::string::npos);
  // The caller's headers keep their order.
  std::vector<std::string> nossos;
  for (const auto& l : q.LinhasCabecalho)
    if (l.rfind("Content-Type", 0) == 0 || l.rfind("SOAPAction", 0) == 0) nossos.push_back(l);
  EXPECT_EQ(nossos, (std::vector<std::string>{"Content-Type: application/soap+xml; charset=utf-8",
                                               "SOAPAction: \"urn:acao\""}));
  EXPECT_TRUE(q.Cabecalho("Expect").empty());
}

TEST_F(HttpClienteTest, RecusaServidorDesconhecidoESemCertificadoDoCliente) {
  TServidorTeste srv(Tls(true), [](const TRequisicaoRecebida&) { return TRespostaTeste{}; });
  // No extra authority: the test CA is unknown to the system store.
  THttpRequisicao semCa;
  semCa.Url = srv.Url("/");
  auto resp = ExecutarHttp(semCa);
  EXPECT_TRUE(resp.Falhou());
  EXPECT_TRUE(zelt::ErroDeCertificadoServidor(resp.CodigoErro)) << resp.DescErro;

  // Known authority, but the server wants a client certificate we do not have.
  auto resp2 = ExecutarHttp(Req(srv.Url("/")));
  EXPECT_TRUE(resp2.Falhou());
  EXPECT_EQ(srv.QuantidadeRecebida(), 0u);
}

TEST_F(HttpClienteTest, SegueRedirecionamentoEDescomprimeGzip) {
  const std::string texto(5000, 'x');
  TServidorTeste srv(Tls(false), [&](const TRequisicaoRecebida& q) {
    if (q.Caminho == "/antigo") return TRespostaTeste{301, "", {{"Location", "/novo"}}, ""};
    return TRespostaTeste{200, "", {{"Content-Encoding", "gzip"}}, Gzip(texto)};
  });
  THttpRequisicao r = Req(srv.Url("/antigo"));
  r.SeguirRedirecionamentos = true;
  r.AceitarCompressao = true;
  auto resp = ExecutarHttp(r);
  ASSERT_FALSE(resp.Falhou()) << resp.DescErro;
  EXPECT_EQ(resp.Corpo, texto);
  EXPECT_EQ(resp.UrlFinal, srv.Url("/novo"));

  r.SeguirRedirecionamentos = false;
  EXPECT_EQ(ExecutarHttp(r).Status, 301);
}

TEST_F(HttpClienteTest, TempoEsgotadoEConexaoRecusada) {
  TServidorTeste srv(TOpcoesServidor{false, "", "", ""}, ResponderDepois(3000));
  THttpRequisicao r = Req(srv.Url("/lento"));
  r.TimeoutMs = 300;
  auto inicio = std::chrono::steady_clock::now();
  auto resp = ExecutarHttp(r);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count();
  EXPECT_TRUE(zelt::ErroDeTimeout(resp.CodigoErro)) << resp.DescErro;
  EXPECT_LT(ms, 2000);

  THttpRequisicao fechado = Req("http://127.0.0.1:1/");
  EXPECT_TRUE(zelt::ErroDeConexao(ExecutarHttp(fechado).CodigoErro));
}

TEST_F(HttpClienteTest, ProxyComUsuarioChegaAoProxy) {
  // A plain-HTTP request through a proxy reaches the proxy with the absolute
  // address and the credentials.
  TServidorTeste proxy(TOpcoesServidor{false, "", "", ""}, [](const TRequisicaoRecebida&) {
    return TRespostaTeste{200, "", {}, "via proxy"};
  });
  THttpRequisicao r = Req("http://servico.exemplo/recurso");
  r.Proxy = "127.0.0.1:" + std::to_string(proxy.Porta());
  r.ProxyUsuario = "usuario";
  r.ProxySenha = "senha";
  auto resp = ExecutarHttp(r);
  ASSERT_FALSE(resp.Falhou()) << resp.DescErro;
  EXPECT_EQ(resp.Corpo, "via proxy");
  auto q = proxy.Recebidas().at(0);
  EXPECT_EQ(q.Caminho, "http://servico.exemplo/recurso");
  EXPECT_EQ(q.Cabecalho("Proxy-Authorization"), "Basic dXN1YXJpbzpzZW5oYQ==");
}

TEST_F(HttpClienteTest, InatividadeLimitaParadasNaoARespostaQueContinuaChegando) {
  TServidorTeste srv(TOpcoesServidor{false, "", "", ""}, [](const TRequisicaoRecebida& q) {
    TRespostaTeste r{200, "", {}, std::string(400, 'r')};
    if (q.Caminho == "/parado") r.AtrasoMs = 3000;
    if (q.Caminho == "/constante") {
      r.Pedacos = 8;  // about 1 s in all, never 400 ms without a byte
      r.IntervaloMs = 150;
    }
    return r;
  });
  THttpRequisicao r = Req(srv.Url("/constante"));
  r.Metodo = "POST";
  r.Corpo = "<lote/>";
  r.TimeoutInatividadeMs = 400;
  auto inicio = std::chrono::steady_clock::now();
  auto resp = ExecutarHttp(r);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio)
                .count();
  ASSERT_FALSE(resp.Falhou()) << resp.DescErro;
  EXPECT_EQ(resp.Corpo, std::string(400, 'r'));
  EXPECT_GE(ms, 1000);
  EXPECT_TRUE(resp.CorpoEnviado);
  EXPECT_TRUE(resp.RespostaCompleta);

  // The server reads the whole request, then stops.
  r.Url = srv.Url("/parado");
  r.TimeoutInatividadeMs = 300;
  inicio = std::chrono::steady_clock::now();
  resp = ExecutarHttp(r);
  ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio)
           .count();
  EXPECT_TRUE(zelt::ErroDeTimeout(resp.CodigoErro)) << resp.DescErro;
  EXPECT_GE(ms, 300);
  EXPECT_LT(ms, 800);
  EXPECT_TRUE(resp.CorpoEnviado);
  EXPECT_FALSE(resp.RespostaCompleta);
  EXPECT_EQ(srv.Recebidas().at(1).Corpo, "<lote/>");
}

TEST_F(HttpClienteTest, CorpoNaoSaiQuandoConexaoOuTlsFalham) {
  TServidorTeste srv(Tls(true), [](const TRequisicaoRecebida&) { return TRespostaTeste{}; });
  int fechada;
  {
    TServidorTeste temporario(TOpcoesServidor{false, "", "", ""},
                              [](const TRequisicaoRecebida&) { return TRespostaTeste{}; });
    fechada = temporario.Porta();
  }
  struct Caso {
    const char* nome;
    std::string url;
    bool comCa;
    zelt::TVersaoTls tls;
  } casos[] = {
      {"conexão recusada", "http://127.0.0.1:" + std::to_string(fechada) + "/", true,
       zelt::TVersaoTls::Padrao},
      {"servidor desconhecido", srv.Url("/"), false, zelt::TVersaoTls::Padrao},
      // The refusal comes inside the handshake...
      {"sem certificado do cliente, TLS 1.2", srv.Url("/"), true, zelt::TVersaoTls::TLSv1_2},
      // ...or, with TLS 1.3, after libcurl already wrote the request.
      {"sem certificado do cliente, TLS 1.3", srv.Url("/"), true, zelt::TVersaoTls::TLSv1_3},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    THttpRequisicao r = Req(c.url);
    if (!c.comCa) r.PastasCA.clear();
    r.TlsMinima = r.TlsMaxima = c.tls;
    r.Metodo = "POST";
    r.Corpo = "<lote/>";
    r.TimeoutInatividadeMs = 2000;
    auto resp = ExecutarHttp(r);
    EXPECT_TRUE(resp.Falhou());
    EXPECT_FALSE(resp.CorpoEnviado) << resp.DescErro;
    EXPECT_FALSE(resp.RespostaCompleta);
  }
  EXPECT_EQ(srv.QuantidadeRecebida(), 0u);
}

TEST_F(HttpClienteTest, CancelamentoDizSeOPedidoJaSaiu) {
  TServidorTeste srv(TOpcoesServidor{false, "", "", ""}, ResponderDepois(3000));
  THttpRequisicao r = Req(srv.Url("/"));
  r.Metodo = "POST";
  r.Corpo = "<lote/>";

  // Cancelled before: nothing leaves.
  r.Cancelamento = std::make_shared<zelt::THttpCancelamento>();
  EXPECT_FALSE(r.Cancelamento->Cancelar());
  auto resp = ExecutarHttp(r);
  EXPECT_TRUE(zelt::ErroDeCancelamento(resp.CodigoErro)) << resp.DescErro;
  EXPECT_FALSE(resp.CorpoEnviado);
  EXPECT_EQ(srv.QuantidadeRecebida(), 0u);

  // Cancelled while the server works on it: the request had left.
  r.Cancelamento = std::make_shared<zelt::THttpCancelamento>();
  bool jaSaira = false;
  std::thread cancelar([&] {
    while (srv.QuantidadeRecebida() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    jaSaira = r.Cancelamento->Cancelar();
  });
  auto inicio = std::chrono::steady_clock::now();
  resp = ExecutarHttp(r);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio)
                .count();
  cancelar.join();
  EXPECT_TRUE(zelt::ErroDeCancelamento(resp.CodigoErro)) << resp.DescErro;
  EXPECT_TRUE(jaSaira);
  EXPECT_TRUE(resp.CorpoEnviado);
  EXPECT_LT(ms, 1000);
}
