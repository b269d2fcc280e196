#pragma once
// The project's one HTTP client: a single exchange over libcurl (OpenSSL).
// Every caller (engine transport, IBGE downloads, DARE, update check) builds a
// THttpRequisicao and reads a THttpResposta; nothing is kept between calls.
// The server's certificate is always verified unless a caller turns it off.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace zelt {

enum class TVersaoTls { Padrao, TLSv1_0, TLSv1_1, TLSv1_2, TLSv1_3 };

// Shared between the thread running exchanges and another one that may cancel
// them. Once cancelled it stays so: a request not yet written is never sent,
// and an exchange under way ends with ErroDeCancelamento.
class THttpCancelamento {
 public:
  // Cancels; true when a request had already started to be written (once the
  // connection was up), so its body may have reached the server. When false,
  // no body byte ever leaves through this object.
  bool Cancelar();
  bool Cancelado() const;
  // Called right before a request is written: false when cancelled (nothing
  // is sent), otherwise remembers that one started.
  bool IniciarEnvio();

 private:
  mutable std::mutex FMutex;
  bool FCancelado = false;
  bool FEnvioIniciado = false;
};

struct THttpRequisicao {
  std::string Metodo = "GET";  // any verb; a body is sent when not empty or Metodo is POST/PUT
  std::string Url;
  std::vector<std::string> Cabecalhos;  // "Nome: valor", sent in this order
  std::string Corpo;

  long TimeoutConexaoMs = 10000;  // establishing the connection (TCP, proxy, TLS)
  long TimeoutMs = 0;             // whole exchange; 0 = no limit
  // Once the request starts going out: longest stall with no byte sent or
  // received, reported as a time-out (ErroDeTimeout); 0 = no limit. A reply
  // that keeps arriving is read to the end however long it takes.
  long TimeoutInatividadeMs = 0;
  // Optional: lets another thread cancel this exchange (see THttpCancelamento).
  std::shared_ptr<THttpCancelamento> Cancelamento;

  // Redirects are followed only when asked; the final address is reported.
  bool SeguirRedirecionamentos = false;
  long MaxRedirecionamentos = 10;
  // Accept-Encoding with what libcurl can inflate (gzip, deflate); bodies are
  // handed back already inflated.
  bool AceitarCompressao = false;

  // Server verification: system authorities plus every certificate file
  // (PEM or DER) found in the folders listed here.
  bool VerificarServidor = true;
  std::vector<std::string> PastasCA;
  // Some servers lack secure renegotiation; OpenSSL 3 refuses them unless this
  // is set (per request, never globally).
  bool PermitirRenegociacaoLegada = false;

  // Protocol range; Padrao leaves the library's choice.
  TVersaoTls TlsMinima = TVersaoTls::Padrao;
  TVersaoTls TlsMaxima = TVersaoTls::Padrao;

  // Client certificate presented from memory (PEM: certificate plus chain,
  // and its private key), or set up by the caller on the SSL_CTX (OpenSSL's
  // SSL_CTX*, passed as void* so no TLS header leaks out) — for keys that live
  // on a token. The hook returns false to abort the exchange.
  std::string CertificadoPem;
  std::string ChavePem;
  std::function<bool(void* sslCtx)> ConfigurarSsl;

  // Proxy: "host" or "host:porta"; empty = none (environment proxies are
  // never used implicitly).
  std::string Proxy;
  std::string ProxyUsuario;
  std::string ProxySenha;
};

struct THttpResposta {
  long Status = 0;  // HTTP status of the last response; 0 when none arrived
  std::vector<std::pair<std::string, std::string>> Cabecalhos;  // of the last response
  std::string Corpo;
  std::string UrlFinal;  // after redirects
  int CodigoErro = 0;    // libcurl's code; 0 = the exchange completed
  std::string DescErro;  // libcurl's detailed text when CodigoErro != 0
  // The request started going out over an established connection, so its
  // body may have reached the server. Always false when resolving,
  // connecting or the TLS handshake failed (untrusted server, client
  // certificate refused) and when the exchange was cancelled before.
  bool CorpoEnviado = false;
  bool RespostaCompleta = false;  // the last response was read to its end (CodigoErro == 0)

  bool Falhou() const { return CodigoErro != 0; }
  // First header of that name (case-insensitive), or empty.
  std::string Cabecalho(const std::string& nome) const;
};

// Error kinds a caller may want to tell apart without libcurl's headers.
bool ErroDeTimeout(int codigoErro);
bool ErroDeCertificadoServidor(int codigoErro);
bool ErroDeConexao(int codigoErro);
bool ErroDeCancelamento(int codigoErro);  // ended through THttpRequisicao::Cancelamento

// Runs one exchange; never throws for network or HTTP failures (they are in
// the result), only for a request that cannot be set up at all.
THttpResposta ExecutarHttp(const THttpRequisicao& req);

}  // namespace zelt
