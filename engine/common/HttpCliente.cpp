#include "HttpCliente.h"

#include <curl/curl.h>
#include <dirent.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "common/Aparar.h"

namespace zelt {

namespace {

void IniciarCurl() {
  static std::once_flag uma;
  std::call_once(uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool IgualSemCaixa(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

using TRelogio = std::chrono::steady_clock;

// Everything one exchange needs from the callbacks.
struct TContexto {
  const THttpRequisicao* Req = nullptr;
  THttpResposta* Resp = nullptr;
  std::string ErroSsl;  // why the SSL set-up failed, reported instead of libcurl's text
  bool EnvioIniciado = false;              // a request started being written on an established connection
  bool Parado = false;                     // ended by TimeoutInatividadeMs
  bool RecusouCertificado = false;         // the server refused the handshake with a fatal alert
  curl_off_t Enviados = 0, Recebidos = 0;  // counts last seen by Acompanhar
  TRelogio::time_point UltimaAtividade = TRelogio::now();
};

size_t ReceberCorpo(char* dados, size_t tamanho, size_t qtde, void* usuario) {
  auto* ctx = static_cast<TContexto*>(usuario);
  ctx->UltimaAtividade = TRelogio::now();
  ctx->Resp->Corpo.append(dados, tamanho * qtde);
  return tamanho * qtde;
}

size_t ReceberCabecalho(char* dados, size_t tamanho, size_t qtde, void* usuario) {
  auto* ctx = static_cast<TContexto*>(usuario);
  ctx->UltimaAtividade = TRelogio::now();
  std::string linha(dados, tamanho * qtde);
  // A status line starts a new response (redirects, 100-continue): keep only
  // the headers of the last one.
  if (linha.rfind("HTTP/", 0) == 0) {
    ctx->Resp->Cabecalhos.clear();
  } else if (auto p = linha.find(':'); p != std::string::npos) {
    ctx->Resp->Cabecalhos.emplace_back(Aparar(linha.substr(0, p)), Aparar(linha.substr(p + 1)));
  }
  return tamanho * qtde;
}

// Right before each request is written, once the connection (proxy tunnel
// and TLS included) is up.
int AntesDoPedido(void* usuario, char*, char*, int, int) {
  auto* ctx = static_cast<TContexto*>(usuario);
  if (ctx->Req->Cancelamento && !ctx->Req->Cancelamento->IniciarEnvio()) return CURL_PREREQFUNC_ABORT;
  ctx->EnvioIniciado = true;
  ctx->UltimaAtividade = TRelogio::now();
  return CURL_PREREQFUNC_OK;
}

// Called often while the exchange runs: ends it when cancelled or when
// neither count has moved for longer than the stall limit.
int Acompanhar(void* usuario, curl_off_t, curl_off_t recebidos, curl_off_t, curl_off_t enviados) {
  auto* ctx = static_cast<TContexto*>(usuario);
  const THttpRequisicao& req = *ctx->Req;
  if (req.Cancelamento && req.Cancelamento->Cancelado()) return 1;
  if (!ctx->EnvioIniciado || req.TimeoutInatividadeMs <= 0) return 0;
  const auto agora = TRelogio::now();
  if (recebidos != ctx->Recebidos || enviados != ctx->Enviados) {
    ctx->Recebidos = recebidos;
    ctx->Enviados = enviados;
    ctx->UltimaAtividade = agora;
    return 0;
  }
  if (agora - ctx->UltimaAtividade >= std::chrono::milliseconds(req.TimeoutInatividadeMs)) {
    ctx->Parado = true;
    return 1;
  }
  return 0;
}

// Runs the transfer through a multi handle so the callbacks above are called
// at least every esperaMs even when nothing moves.
CURLcode Transferir(CURL* c, int esperaMs) {
  std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(curl_multi_init(), &curl_multi_cleanup);
  if (!multi) return CURLE_OUT_OF_MEMORY;
  CURLM* m = multi.get();
  if (curl_multi_add_handle(m, c) != CURLM_OK) return CURLE_FAILED_INIT;
  CURLcode rc = CURLE_OK;
  for (;;) {
    int ativos = 0;
    if (curl_multi_perform(m, &ativos) != CURLM_OK) {
      rc = CURLE_FAILED_INIT;
      break;
    }
    if (ativos == 0) {
      int restantes = 0;
      while (CURLMsg* msg = curl_multi_info_read(m, &restantes))
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == c) rc = msg->data.result;
      break;
    }
    if (curl_multi_poll(m, nullptr, 0, esperaMs, nullptr) != CURLM_OK) {
      rc = CURLE_FAILED_INIT;
      break;
    }
  }
  curl_multi_remove_handle(m, c);
  return rc;
}

// Adds every certificate file of a folder to the verification store.
void AdicionarPastaCA(X509_STORE* store, const std::string& pasta) {
  DIR* dir = opendir(pasta.c_str());
  if (!dir) return;
  struct Fechar {
    DIR* d;
    ~Fechar() { closedir(d); }
  } fechar{dir};
  while (dirent* e = readdir(dir)) {
    std::string nome = e->d_name;
    if (nome == "." || nome == "..") continue;
    std::string caminho = pasta + "/" + nome;
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_file(caminho.c_str(), "rb"), &BIO_free);
    if (!bio) continue;
    bool algum = false;
    while (X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
      X509_STORE_add_cert(store, cert);
      X509_free(cert);
      algum = true;
    }
    if (!algum) {  // not PEM: try DER
      BIO_reset(bio.get());
      if (X509* cert = d2i_X509_bio(bio.get(), nullptr)) {
        X509_STORE_add_cert(store, cert);
        X509_free(cert);
      }
    }
  }
}

// Where each SSL_CTX keeps the exchange it belongs to.
int IndiceContexto() {
  static const int indice = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return indice;
}

// With TLS 1.3 the client finishes its side of the handshake, and libcurl
// writes the request, before the server has judged the client certificate;
// a refusal then arrives as one of these alerts, and the server never read
// the request.
void ObservarAlerta(const SSL* ssl, int onde, int valor) {
  if (!(onde & SSL_CB_READ_ALERT) || (valor >> 8) != SSL3_AL_FATAL) return;
  switch (valor & 0xff) {
    case SSL_AD_HANDSHAKE_FAILURE:
    case SSL_AD_BAD_CERTIFICATE:
    case SSL_AD_UNSUPPORTED_CERTIFICATE:
    case SSL_AD_CERTIFICATE_REVOKED:
    case SSL_AD_CERTIFICATE_EXPIRED:
    case SSL_AD_CERTIFICATE_UNKNOWN:
    case SSL_AD_UNKNOWN_CA:
    case SSL_AD_ACCESS_DENIED:
    case SSL_AD_DECRYPT_ERROR:
    case SSL_AD_CERTIFICATE_REQUIRED:
      if (auto* ctx = static_cast<TContexto*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), IndiceContexto())))
        ctx->RecusouCertificado = true;
      break;
    default:
      break;
  }
}

CURLcode ConfigurarContextoSsl(CURL*, void* sslCtx, void* usuario) {
  auto* ctx = static_cast<TContexto*>(usuario);
  auto* ssl = static_cast<SSL_CTX*>(sslCtx);
  const THttpRequisicao& req = *ctx->Req;
  SSL_CTX_set_ex_data(ssl, IndiceContexto(), ctx);
  SSL_CTX_set_info_callback(ssl, &ObservarAlerta);
  if (req.PermitirRenegociacaoLegada) SSL_CTX_set_options(ssl, SSL_OP_LEGACY_SERVER_CONNECT);
  if (X509_STORE* store = SSL_CTX_get_cert_store(ssl)) {
    for (const auto& pasta : req.PastasCA) AdicionarPastaCA(store, pasta);
  }
  if (req.ConfigurarSsl && !req.ConfigurarSsl(sslCtx)) {
    ctx->ErroSsl = "a configuração do certificado do cliente falhou";
    return CURLE_SSL_CERTPROBLEM;
  }
  return CURLE_OK;
}

long VersaoMinimaCurl(TVersaoTls v) {
  switch (v) {
    case TVersaoTls::TLSv1_0: return CURL_SSLVERSION_TLSv1_0;
    case TVersaoTls::TLSv1_1: return CURL_SSLVERSION_TLSv1_1;
    case TVersaoTls::TLSv1_2: return CURL_SSLVERSION_TLSv1_2;
    case TVersaoTls::TLSv1_3: return CURL_SSLVERSION_TLSv1_3;
    case TVersaoTls::Padrao: break;
  }
  return CURL_SSLVERSION_DEFAULT;
}

long VersaoMaximaCurl(TVersaoTls v) {
  switch (v) {
    case TVersaoTls::TLSv1_0: return CURL_SSLVERSION_MAX_TLSv1_0;
    case TVersaoTls::TLSv1_1: return CURL_SSLVERSION_MAX_TLSv1_1;
    case TVersaoTls::TLSv1_2: return CURL_SSLVERSION_MAX_TLSv1_2;
    case TVersaoTls::TLSv1_3: return CURL_SSLVERSION_MAX_TLSv1_3;
    case TVersaoTls::Padrao: break;
  }
  return CURL_SSLVERSION_MAX_DEFAULT;
}

}  // namespace

std::string THttpResposta::Cabecalho(const std::string& nome) const {
  for (const auto& [n, v] : Cabecalhos)
    if (IgualSemCaixa(n, nome)) return v;
  return {};
}

bool THttpCancelamento::Cancelar() {
  std::lock_guard trava(FMutex);
  FCancelado = true;
  return FEnvioIniciado;
}

bool THttpCancelamento::Cancelado() const {
  std::lock_guard trava(FMutex);
  return FCancelado;
}

bool THttpCancelamento::IniciarEnvio() {
  std::lock_guard trava(FMutex);
  if (FCancelado) return false;
  FEnvioIniciado = true;
  return true;
}

bool ErroDeCancelamento(int codigoErro) { return codigoErro == CURLE_ABORTED_BY_CALLBACK; }

bool ErroDeTimeout(int codigoErro) { return codigoErro == CURLE_OPERATION_TIMEDOUT; }

bool ErroDeCertificadoServidor(int codigoErro) {
  return codigoErro == CURLE_PEER_FAILED_VERIFICATION || codigoErro == CURLE_SSL_CACERT_BADFILE;
}

bool ErroDeConexao(int codigoErro) {
  return codigoErro == CURLE_COULDNT_CONNECT || codigoErro == CURLE_COULDNT_RESOLVE_HOST ||
         codigoErro == CURLE_COULDNT_RESOLVE_PROXY;
}

THttpResposta ExecutarHttp(const THttpRequisicao& req) {
  IniciarCurl();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) throw std::runtime_error("Não foi possível iniciar o cliente HTTP.");
  CURL* c = curl.get();

  THttpResposta resp;
  TContexto ctx;
  ctx.Req = &req;
  ctx.Resp = &resp;
  char erro[CURL_ERROR_SIZE] = {0};

  curl_easy_setopt(c, CURLOPT_URL, req.Url.c_str());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &ReceberCorpo);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &ctx);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &ReceberCabecalho);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &ctx);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, req.TimeoutConexaoMs);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, req.TimeoutMs);
  curl_easy_setopt(c, CURLOPT_PREREQFUNCTION, &AntesDoPedido);
  curl_easy_setopt(c, CURLOPT_PREREQDATA, &ctx);
  const bool acompanhar = req.TimeoutInatividadeMs > 0 || req.Cancelamento;
  if (acompanhar) {
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Acompanhar);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &ctx);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  }

  const bool comCorpo = !req.Corpo.empty() || req.Metodo == "POST" || req.Metodo == "PUT";
  if (req.Metodo == "GET" && !comCorpo) {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  } else if (req.Metodo == "HEAD") {
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  } else {
    if (comCorpo) {
      curl_easy_setopt(c, CURLOPT_POSTFIELDS, req.Corpo.data());
      curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.Corpo.size()));
    }
    if (req.Metodo != "POST") curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, req.Metodo.c_str());
  }

  // Headers in the caller's order; an empty Expect keeps libcurl from waiting
  // for a 100-continue that SOAP servers rarely send.
  curl_slist* lista = nullptr;
  for (const auto& h : req.Cabecalhos) lista = curl_slist_append(lista, h.c_str());
  if (comCorpo) lista = curl_slist_append(lista, "Expect:");
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> cabecalhos(lista, &curl_slist_free_all);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, lista);

  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, req.SeguirRedirecionamentos ? 1L : 0L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, req.MaxRedirecionamentos);
  if (req.AceitarCompressao) curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");

  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, req.VerificarServidor ? 1L : 0L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, req.VerificarServidor ? 2L : 0L);
  curl_easy_setopt(c, CURLOPT_SSLVERSION,
                   VersaoMinimaCurl(req.TlsMinima) | VersaoMaximaCurl(req.TlsMaxima));
  curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, &ConfigurarContextoSsl);
  curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &ctx);

  if (!req.CertificadoPem.empty()) {
    curl_blob cert{const_cast<char*>(req.CertificadoPem.data()), req.CertificadoPem.size(), CURL_BLOB_NOCOPY};
    curl_easy_setopt(c, CURLOPT_SSLCERTTYPE, "PEM");
    curl_easy_setopt(c, CURLOPT_SSLCERT_BLOB, &cert);
  }
  if (!req.ChavePem.empty()) {
    // Not copied: the caller's text is the only copy, and the caller wipes it.
    curl_blob chave{const_cast<char*>(req.ChavePem.data()), req.ChavePem.size(), CURL_BLOB_NOCOPY};
    curl_easy_setopt(c, CURLOPT_SSLKEYTYPE, "PEM");
    curl_easy_setopt(c, CURLOPT_SSLKEY_BLOB, &chave);
  }

  // Proxies come only from the request, never from the environment.
  curl_easy_setopt(c, CURLOPT_PROXY, req.Proxy.c_str());
  if (!req.Proxy.empty() && !req.ProxyUsuario.empty()) {
    curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, req.ProxyUsuario.c_str());
    curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, req.ProxySenha.c_str());
  }

  // Checked often enough to end a stall within a few milliseconds of its limit.
  const int espera = !acompanhar ? 1000
                     : req.TimeoutInatividadeMs > 0
                         ? static_cast<int>(std::clamp(req.TimeoutInatividadeMs / 20, 5L, 50L))
                         : 50;
  CURLcode rc = Transferir(c, espera);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  resp.Status = status;
  char* urlFinal = nullptr;
  if (curl_easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &urlFinal) == CURLE_OK && urlFinal)
    resp.UrlFinal = urlFinal;
  // A handshake the server refused, with nothing received, never let the
  // request reach the server's application.
  const bool nadaRecebido = resp.Status == 0 && resp.Corpo.empty() && resp.Cabecalhos.empty();
  resp.CorpoEnviado = ctx.EnvioIniciado && !(ctx.RecusouCertificado && nadaRecebido && rc != CURLE_OK);
  resp.RespostaCompleta = rc == CURLE_OK;
  if (rc == CURLE_ABORTED_BY_CALLBACK && ctx.Parado) {
    resp.CodigoErro = CURLE_OPERATION_TIMEDOUT;
    resp.DescErro = "Tempo esgotado: nenhum byte enviado ou recebido em " +
                    std::to_string(req.TimeoutInatividadeMs) + " ms";
  } else if (rc != CURLE_OK) {
    resp.CodigoErro = rc;
    resp.DescErro = !ctx.ErroSsl.empty() ? ctx.ErroSsl : (erro[0] ? erro : curl_easy_strerror(rc));
  }
  return resp;
}

}  // namespace zelt
