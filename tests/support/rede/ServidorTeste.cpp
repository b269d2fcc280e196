/*
 * Runs an HTTP or HTTPS server on a free loopback port for tests. The constructor prepares the TLS
 * context when asked, binds and listens, then runs Aceitar on its own thread, which starts one
 * Atender thread per connection. Atender completes the handshake, reads one request, records it
 * under FMutex, asks the handler for a response and writes it, possibly delayed or in timed
 * pieces, then closes. FParar ends the accept loop and cuts waits short; the destructor joins
 * every thread.
 */
#include "ServidorTeste.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>

namespace quarvo::teste {

namespace {

// Header names from clients may use any case; sizes are compared first, which also keeps
// std::equal within b.
bool IgualSemCaixa(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

const char* MotivoPadrao(int status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

// Reads and writes over a plain socket or a TLS session.
class TCanal {
 public:
  TCanal(int fd, SSL* ssl) : FFd(fd), FSsl(ssl) {}
  ~TCanal() {
    if (FSsl) {
      SSL_shutdown(FSsl);
      SSL_free(FSsl);
    }
    close(FFd);
  }
  long Ler(char* buf, size_t n) {
    if (FSsl) return SSL_read(FSsl, buf, static_cast<int>(n));
    return ::recv(FFd, buf, n, 0);
  }
  // Loops because send and SSL_write may take only part of the data; MSG_NOSIGNAL turns a closed
  // peer into an error instead of SIGPIPE. Returns false at the first failed write.
  bool Escrever(const std::string& s) {
    size_t feito = 0;
    while (feito < s.size()) {
      long n = FSsl ? SSL_write(FSsl, s.data() + feito, static_cast<int>(s.size() - feito))
                    : ::send(FFd, s.data() + feito, s.size() - feito, MSG_NOSIGNAL);
      if (n <= 0) return false;
      feito += static_cast<size_t>(n);
    }
    return true;
  }

 private:
  int FFd;
  SSL* FSsl;
};

bool LerRequisicao(TCanal& canal, TRequisicaoRecebida& req) {
  std::string dados;
  char buf[16384];
  size_t fimCabecalho;
  // Reads until the blank line that ends the headers; bytes already read past it belong to the
  // body and are kept in resto. A closed or failed read gives false.
  while ((fimCabecalho = dados.find("\r\n\r\n")) == std::string::npos) {
    long n = canal.Ler(buf, sizeof buf);
    if (n <= 0) return false;
    dados.append(buf, static_cast<size_t>(n));
  }
  std::string cabecalho = dados.substr(0, fimCabecalho);
  std::string resto = dados.substr(fimCabecalho + 4);
  size_t pos = cabecalho.find("\r\n");
  std::string primeira = cabecalho.substr(0, pos);
  // Method and path sit before and between the first and last spaces: "POST /lote HTTP/1.1" gives
  // "POST", "/lote" and "HTTP/1.1"; a line with fewer than two spaces is refused.
  size_t a = primeira.find(' '), b = primeira.rfind(' ');
  if (a == std::string::npos || b == a) return false;
  req.Metodo = primeira.substr(0, a);
  req.Caminho = primeira.substr(a + 1, b - a - 1);
  req.Versao = primeira.substr(b + 1);
  // Each line after the request line becomes one header line; the last one has no CRLF after it,
  // so npos takes the rest of the text.
  while (pos != std::string::npos) {
    size_t inicio = pos + 2;
    pos = cabecalho.find("\r\n", inicio);
    req.LinhasCabecalho.push_back(cabecalho.substr(inicio, pos == std::string::npos ? std::string::npos : pos - inicio));
  }
  size_t tamanho = 0;
  std::string cl = req.Cabecalho("Content-Length");
  if (!cl.empty()) tamanho = std::stoul(cl);
  // Without Content-Length the body is empty; otherwise reading goes on until that many bytes are
  // in, and anything beyond them is dropped.
  while (resto.size() < tamanho) {
    long n = canal.Ler(buf, sizeof buf);
    if (n <= 0) return false;
    resto.append(buf, static_cast<size_t>(n));
  }
  req.Corpo = resto.substr(0, tamanho);
  return true;
}

void Exigir(bool ok, const char* oque) {
  if (!ok) throw std::runtime_error(std::string("servidor de teste: falha em ") + oque);
}

}  // namespace

// The first header whose name matches wins; spaces after the colon are skipped, and a missing
// header gives an empty string.
std::string TRequisicaoRecebida::Cabecalho(const std::string& nome) const {
  for (const auto& linha : LinhasCabecalho) {
    size_t p = linha.find(':');
    if (p == std::string::npos || !IgualSemCaixa(linha.substr(0, p), nome)) continue;
    size_t i = p + 1;
    while (i < linha.size() && linha[i] == ' ') ++i;
    return linha.substr(i);
  }
  return {};
}

struct TServidorTeste::TImpl {
  SSL_CTX* Ctx = nullptr;
  ~TImpl() {
    if (Ctx) SSL_CTX_free(Ctx);
  }
};

TServidorTeste::TServidorTeste(TOpcoesServidor opcoes, TManipulador manipulador)
    : FOpcoes(std::move(opcoes)), FManipulador(std::move(manipulador)), FImpl(std::make_unique<TImpl>()) {
  if (FOpcoes.Tls) {
    FImpl->Ctx = SSL_CTX_new(TLS_server_method());
    Exigir(FImpl->Ctx != nullptr, "SSL_CTX_new");
    // The certificate PEM may carry a chain: the first certificate is the server's, and each
    // further one is handed to the context, which then owns it, as an extra chain certificate.
    BIO* bio = BIO_new_mem_buf(FOpcoes.CertPem.data(), static_cast<int>(FOpcoes.CertPem.size()));
    X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    Exigir(cert && SSL_CTX_use_certificate(FImpl->Ctx, cert) == 1, "certificado do servidor");
    X509_free(cert);
    while (X509* extra = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr))
      SSL_CTX_add_extra_chain_cert(FImpl->Ctx, extra);
    BIO_free(bio);
    bio = BIO_new_mem_buf(FOpcoes.ChavePem.data(), static_cast<int>(FOpcoes.ChavePem.size()));
    EVP_PKEY* chave = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    Exigir(chave && SSL_CTX_use_PrivateKey(FImpl->Ctx, chave) == 1, "chave do servidor");
    EVP_PKEY_free(chave);
    // With a client CA, its certificates are trusted for client verification, and a handshake
    // without an acceptable client certificate fails.
    if (!FOpcoes.CaClientePem.empty()) {
      bio = BIO_new_mem_buf(FOpcoes.CaClientePem.data(), static_cast<int>(FOpcoes.CaClientePem.size()));
      X509_STORE* store = SSL_CTX_get_cert_store(FImpl->Ctx);
      while (X509* ca = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
        X509_STORE_add_cert(store, ca);
        X509_free(ca);
      }
      BIO_free(bio);
      SSL_CTX_set_verify(FImpl->Ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
    }
  }

  FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
  Exigir(FSocket >= 0, "socket");
  int um = 1;
  setsockopt(FSocket, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
  sockaddr_in end{};
  end.sin_family = AF_INET;
  end.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  end.sin_port = 0;
  Exigir(::bind(FSocket, reinterpret_cast<sockaddr*>(&end), sizeof end) == 0, "bind");
  Exigir(::listen(FSocket, 64) == 0, "listen");
  socklen_t tam = sizeof end;
  getsockname(FSocket, reinterpret_cast<sockaddr*>(&end), &tam);
  FPorta = ntohs(end.sin_port);
  FThread = std::thread([this] { Aceitar(); });
}

TServidorTeste::~TServidorTeste() {
  // FParar is set first so the accept loop and pending waits end. Connection threads are swapped
  // out under the lock and joined outside it, since Atender takes FMutex to record requests.
  FParar = true;
  if (FThread.joinable()) FThread.join();
  std::vector<std::thread> conexoes;
  {
    std::lock_guard<std::mutex> trava(FMutex);
    conexoes.swap(FConexoes);
  }
  for (auto& t : conexoes) t.join();
  close(FSocket);
}

std::string TServidorTeste::Url(const std::string& caminho) const {
  return std::string(FOpcoes.Tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(FPorta) + caminho;
}

std::vector<TRequisicaoRecebida> TServidorTeste::Recebidas() const {
  std::lock_guard<std::mutex> trava(FMutex);
  return FRecebidas;
}

size_t TServidorTeste::QuantidadeRecebida() const {
  std::lock_guard<std::mutex> trava(FMutex);
  return FRecebidas.size();
}

void TServidorTeste::Aceitar() {
  while (!FParar) {
    pollfd p{FSocket, POLLIN, 0};
    // A 50 ms poll timeout lets the loop see FParar at least that often instead of blocking in
    // accept.
    if (::poll(&p, 1, 50) <= 0) continue;
    int cliente = ::accept(FSocket, nullptr, nullptr);
    if (cliente < 0) continue;
    std::lock_guard<std::mutex> trava(FMutex);
    FConexoes.emplace_back([this, cliente] { Atender(cliente); });
  }
}

void TServidorTeste::Atender(int socket) {
  SSL* ssl = nullptr;
  std::string sujeito;
  if (FImpl->Ctx) {
    ssl = SSL_new(FImpl->Ctx);
    SSL_set_fd(ssl, socket);
    // A failed handshake is counted and the connection dropped with no request recorded;
    // ERR_clear_error keeps its errors from showing up in later OpenSSL calls on this thread.
    if (SSL_accept(ssl) != 1) {
      ++FFalhasHandshake;
      ERR_clear_error();
      SSL_free(ssl);
      close(socket);
      return;
    }
    if (X509* par = SSL_get_peer_certificate(ssl)) {
      char* linha = X509_NAME_oneline(X509_get_subject_name(par), nullptr, 0);
      sujeito = linha;
      OPENSSL_free(linha);
      X509_free(par);
    }
  }
  TCanal canal(socket, ssl);
  TRequisicaoRecebida req;
  // A request that cannot be read or parsed is neither recorded nor answered; TCanal closes the
  // connection on return.
  if (!LerRequisicao(canal, req)) return;
  req.SujeitoCliente = sujeito;
  {
    std::lock_guard<std::mutex> trava(FMutex);
    FRecebidas.push_back(req);
  }
  TRespostaTeste resp = FManipulador(req);
  // Waits stay interruptible so a test that ends early does not wait for them.
  const auto esperar = [this](int ms) {
    auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!FParar && std::chrono::steady_clock::now() < fim)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  };
  esperar(resp.AtrasoMs);
  // Fechar closes the connection without writing anything.
  if (resp.Fechar || FParar) return;

  std::string saida = "HTTP/1.1 " + std::to_string(resp.Status) + " " +
                      (resp.Motivo.empty() ? MotivoPadrao(resp.Status) : resp.Motivo) + "\r\n";
  for (const auto& [n, v] : resp.Cabecalhos) saida += n + ": " + v + "\r\n";
  saida += "Content-Length: " + std::to_string(resp.Corpo.size()) + "\r\nConnection: close\r\n\r\n";
  saida += resp.Corpo;
  if (resp.Pedacos <= 1) {
    canal.Escrever(saida);
    return;
  }
  // The piece size rounds up so everything goes out in at most Pedacos writes: 1000 bytes in 3
  // pieces gives 334, 334 and 332, with IntervaloMs between them.
  const size_t pedaco =
      (saida.size() + static_cast<size_t>(resp.Pedacos) - 1) / static_cast<size_t>(resp.Pedacos);
  for (size_t i = 0; i < saida.size() && !FParar; i += pedaco) {
    if (i > 0) esperar(resp.IntervaloMs);
    if (!canal.Escrever(saida.substr(i, pedaco))) return;
  }
}

}  // namespace quarvo::teste
