// Transport timing and what the facade tells about the last request: TimeOut
// bounds connecting and stalls, never a reply that keeps arriving, and
// UltimoEnvio() says whether the body may have reached the server — on the
// caller's thread and with the worker-thread deadline.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "AmbienteSeguranca.h"

namespace zelt::testing {
namespace {

using quarvo::teste::TRequisicaoRecebida;
using quarvo::teste::TRespostaTeste;
using quarvo::teste::TServidorTeste;

constexpr const char* kLote = "<soap12:Envelope><soap12:Body><TLote_GNRE/></soap12:Body></soap12:Envelope>";

double Segundos(std::chrono::steady_clock::time_point desde) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - desde).count();
}

// A port that takes connections (the system completes them) but never
// answers: the TLS handshake waits forever.
class TPortaMuda {
 public:
  TPortaMuda() {
    FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in end{};
    end.sin_family = AF_INET;
    end.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(FSocket, reinterpret_cast<sockaddr*>(&end), sizeof end);
    ::listen(FSocket, 4);
    socklen_t tam = sizeof end;
    ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&end), &tam);
    FPorta = ntohs(end.sin_port);
  }
  ~TPortaMuda() { ::close(FSocket); }
  TPortaMuda(const TPortaMuda&) = delete;
  TPortaMuda& operator=(const TPortaMuda&) = delete;
  std::string Url() const { return "https://127.0.0.1:" + std::to_string(FPorta) + "/"; }

 private:
  int FSocket = -1;
  int FPorta = 0;
};

class UltimoEnvioTest : public SegurancaTest {
 protected:
  void SetUp() override {
    SegurancaTest::SetUp();
    Ssl->SetDadosPFX(P().Pfx(P().Cliente));
    Ssl->SetSenha(kSenha);
  }
  std::string Enviar(const std::string& url) {
    std::string lote = kLote;
    return Erro([&] { Ssl->Enviar(lote, url, "acao"); });
  }
};

TEST_F(UltimoEnvioTest, RespostaLentaMasConstanteELidaInteira) {
  // About 8 s in all, a piece every 500 ms: longer than TimeOut, never idle that long.
  const std::string retorno = "<retorno>" + std::string(3000, 'x') + "</retorno>";
  TServidorTeste srv(Tls(true), [&](const TRequisicaoRecebida&) {
    TRespostaTeste r{200, "", {}, retorno};
    r.Pedacos = 17;
    r.IntervaloMs = 500;
    return r;
  });
  Ssl->SetTimeOut(5000);
  std::string lote = kLote;
  const auto inicio = std::chrono::steady_clock::now();
  EXPECT_EQ(Ssl->Enviar(lote, srv.Url("/gnreWS/services/GnreLoteRecepcao"), "acao"), retorno);
  EXPECT_GE(Segundos(inicio), 7.5);
  const TResultadoEnvio& e = Ssl->UltimoEnvio();
  EXPECT_TRUE(e.CorpoEnviado);
  EXPECT_TRUE(e.RespostaCompleta);
  EXPECT_EQ(e.CodigoErro, 0);
  EXPECT_EQ(e.DescErro, "");
}

TEST_F(UltimoEnvioTest, ServidorParadoDepoisDeLerOLoteEsgotaOTempo) {
  TServidorTeste srv(Tls(true), [](const TRequisicaoRecebida&) {
    TRespostaTeste r{200, "", {}, "<tarde/>"};
    r.AtrasoMs = 4000;
    return r;
  });
  Ssl->SetTimeOut(1000);
  const auto inicio = std::chrono::steady_clock::now();
  const std::string erro = Enviar(srv.Url("/"));
  EXPECT_LT(Segundos(inicio), 2.0);
  // The same code and texts as any other time-out of the transport.
  EXPECT_EQ(erro.rfind("Erro Interno: 12002\r\nErro HTTP: 0\r\n", 0), 0u) << erro;
  EXPECT_NE(erro.find("\r\nErro: 12002 - TimeOut de Requisição\r\n"), std::string::npos) << erro;
  EXPECT_EQ(Ssl->InternalErrorCode(), 12002);
  const TResultadoEnvio& e = Ssl->UltimoEnvio();
  EXPECT_TRUE(e.CorpoEnviado);
  EXPECT_FALSE(e.RespostaCompleta);
  EXPECT_EQ(e.CodigoErro, 12002);
  EXPECT_EQ(e.DescErro, "Erro: 12002 - TimeOut de Requisição");
  ASSERT_EQ(srv.QuantidadeRecebida(), 1u);
  EXPECT_EQ(srv.Recebidas().at(0).Corpo, kLote);
}

TEST_F(UltimoEnvioTest, FalhasAntesDoPedidoNaoEnviamOCorpo) {
  int fechada;
  {
    TServidorTeste temporario(Tls(false), [](const TRequisicaoRecebida&) { return TRespostaTeste{}; });
    fechada = temporario.Porta();
  }
  quarvo::teste::TPkiTeste outraPki("AC Desconhecida");
  const auto impostor = outraPki.EmitirServidor();
  quarvo::teste::TOpcoesServidor opcoesImpostor;
  opcoesImpostor.CertPem = impostor.CadeiaPem;
  opcoesImpostor.ChavePem = impostor.ChavePem;
  TServidorTeste desconhecido(opcoesImpostor, [](const TRequisicaoRecebida&) { return TRespostaTeste{}; });
  TServidorTeste exigente(Tls(true), [](const TRequisicaoRecebida&) { return TRespostaTeste{}; });

  struct Caso {
    const char* nome;
    std::string url;
    bool semCertificado;
    TSSLType tls;
    int codigo;  // 0: not checked
  } casos[] = {
      {"conexão recusada", "https://127.0.0.1:" + std::to_string(fechada) + "/", false, TSSLType::LT_TLSv1_2,
       12029},
      {"servidor não confiável", desconhecido.Url("/"), false, TSSLType::LT_TLSv1_2, 12045},
      {"certificado do cliente recusado", exigente.Url("/"), true, TSSLType::LT_TLSv1_2, 12157},
      {"certificado do cliente recusado, TLS 1.3", exigente.Url("/"), true, TSSLType::LT_TLSv1_3, 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Ssl->SetUseCertificateHTTP(!c.semCertificado);
    Ssl->SetSSLType(c.tls);
    const std::string erro = Enviar(c.url);
    EXPECT_NE(erro, "");
    const TResultadoEnvio& e = Ssl->UltimoEnvio();
    EXPECT_FALSE(e.CorpoEnviado) << erro;
    EXPECT_FALSE(e.RespostaCompleta);
    EXPECT_NE(e.CodigoErro, 0);
    if (c.codigo) {
      EXPECT_EQ(e.CodigoErro, c.codigo) << erro;
    }
  }
  EXPECT_EQ(desconhecido.QuantidadeRecebida(), 0u);
  EXPECT_EQ(exigente.QuantidadeRecebida(), 0u);
}

TEST_F(UltimoEnvioTest, PrazoDaThreadSabeSeOLoteSaiu) {
  // TimeOut 1500: the caller gives up after 1 s, before the transport's own limits.
  Ssl->SetTimeOutPorThread(true);
  Ssl->SetTimeOut(1500);
  const std::string kPrazo = "Timeout - Não foi possível obter a resposta do servidor";

  TServidorTeste lento(Tls(true), [](const TRequisicaoRecebida&) {
    TRespostaTeste r{200, "", {}, "<tarde/>"};
    r.AtrasoMs = 4000;
    return r;
  });
  EXPECT_EQ(Enviar(lento.Url("/")), kPrazo);
  EXPECT_TRUE(Ssl->UltimoEnvio().CorpoEnviado);
  EXPECT_FALSE(Ssl->UltimoEnvio().RespostaCompleta);
  EXPECT_EQ(Ssl->UltimoEnvio().CodigoErro, 12002);

  // Still in the TLS handshake at the deadline: the request never leaves.
  TPortaMuda muda;
  const auto inicio = std::chrono::steady_clock::now();
  EXPECT_EQ(Enviar(muda.Url()), kPrazo);
  EXPECT_LT(Segundos(inicio), 1.4);
  EXPECT_FALSE(Ssl->UltimoEnvio().CorpoEnviado);
  EXPECT_FALSE(Ssl->UltimoEnvio().RespostaCompleta);

  // A completed exchange on the thread reports what its transport saw.
  TServidorTeste rapido(Tls(true), [](const TRequisicaoRecebida&) {
    return TRespostaTeste{200, "", {}, "<ok/>"};
  });
  std::string lote = kLote;
  EXPECT_EQ(Ssl->Enviar(lote, rapido.Url("/"), "acao"), "<ok/>");
  EXPECT_TRUE(Ssl->UltimoEnvio().CorpoEnviado);
  EXPECT_TRUE(Ssl->UltimoEnvio().RespostaCompleta);
}

}  // namespace
}  // namespace zelt::testing
