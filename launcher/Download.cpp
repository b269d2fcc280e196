/*
 * Fetches URLs with libcurl either into memory or into a temporary file, and refuses any address
 * other than HTTPS or HTTP to a loopback host. NovoCurl checks the address and makes a handle.
 * Configurar ties GravarBloco to a TDestino and sets the protocol, certificate and time limits.
 * Executar runs the transfer and turns curl errors, write errors and HTTP statuses of 400 or more
 * into ELauncherErro. BaixarArquivo streams into a temporary file, runs the optional check, then
 * sets the mode, syncs and renames it; a scope guard closes and unlinks that file on any throw.
 */
#include "Download.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <dirent.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <memory>
#include <mutex>

#include "Arquivos.h"
#include "LauncherErro.h"

namespace quarvo::launcher {

namespace {

// Shared by reference between curl's write callback, which fills it, and Executar, which reads
// Erro to explain a failed transfer.
struct TDestino {
  int Fd = -1;          // the file, or -1 to collect into Memoria
  std::string Memoria;
  // Only checked in memory mode. With Limite 4096, Memoria at 4000 bytes and a 200-byte block
  // gives 4200, so the block is refused.
  size_t Limite = 0;    // most bytes Memoria may take
  int Erro = 0;         // errno of a failed write; ends the transfer
};

// libcurl write callback. Returning anything other than `total` makes curl abort the transfer, and
// that is how both the size limit and a failed write stop it.
size_t GravarBloco(char* dados, size_t tamanho, size_t quantidade, void* usuario) {
  auto* destino = static_cast<TDestino*>(usuario);
  size_t total = tamanho * quantidade;
  if (destino->Fd < 0) {
    // The whole block is checked before appending, so Memoria never grows past Limite.
    if (destino->Memoria.size() + total > destino->Limite) {
      destino->Erro = EFBIG;
      return 0;
    }
    destino->Memoria.append(dados, total);
    return total;
  }
  size_t feito = 0;
  // write may store fewer bytes than asked, so the loop goes on until the block is done; EINTR is
  // retried instead of failing.
  while (feito < total) {
    ssize_t n = write(destino->Fd, dados + feito, total - feito);
    if (n < 0) {
      if (errno == EINTR) continue;
      destino->Erro = errno;
      return 0;
    }
    feito += static_cast<size_t>(n);
  }
  return total;
}

// curl_global_init must run once per process; call_once makes that hold even with concurrent
// downloads.
void IniciarCurl() {
  static std::once_flag uma;
  std::call_once(uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Mode of the file being replaced, or the usual mode of a new file.
mode_t ModoDoArquivoFinal(const std::string& caminho) {
  struct stat info {};
  // An existing file keeps its permission bits; the 07777 mask drops the file-type bits from
  // st_mode.
  if (stat(caminho.c_str(), &info) == 0) return info.st_mode & 07777;
  // umask can only be read by setting it, so it is set to 0 and restored at once. With umask 022
  // the result is 0644.
  mode_t mascara = umask(0);
  umask(mascara);
  return 0666 & ~mascara;
}

// Adds every certificate (PEM or DER) of a folder to the verification store.
void AdicionarPastaCA(X509_STORE* store, const std::string& pasta) {
  // A missing or unreadable folder adds nothing and is not an error.
  DIR* dir = opendir(pasta.c_str());
  if (!dir) return;
  struct TFechar {
    DIR* d;
    ~TFechar() { closedir(d); }
  } fechar{dir};
  while (dirent* e = readdir(dir)) {
    std::string nome = e->d_name;
    if (nome == "." || nome == "..") continue;
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_file((pasta + "/" + nome).c_str(), "rb"), &BIO_free);
    if (!bio) continue;
    bool algum = false;
    // One file may hold several PEM certificates; reading goes on until none is left.
    while (X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
      X509_STORE_add_cert(store, cert);
      X509_free(cert);
      algum = true;
    }
    // A failed PEM read leaves entries on OpenSSL's error queue; they are cleared so they do not
    // linger.
    ERR_clear_error();
    // Only when no PEM certificate was found is the file rewound and read as a single DER
    // certificate.
    if (!algum && BIO_reset(bio.get()) == 0) {
      if (X509* cert = d2i_X509_bio(bio.get(), nullptr)) {
        X509_STORE_add_cert(store, cert);
        X509_free(cert);
      }
      ERR_clear_error();
    }
  }
}

// curl calls this with the TLS context before connecting. The folders are added to the context's
// store on top of what it already trusts.
CURLcode ConfigurarContextoSsl(CURL*, void* sslCtx, void* usuario) {
  const auto* opcoes = static_cast<const TOpcoesDownload*>(usuario);
  if (X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslCtx)))
    for (const auto& pasta : opcoes->PastasCA) AdicionarPastaCA(store, pasta);
  return CURLE_OK;
}

struct TEndereco {
  std::string Esquema;
  std::string Host;
};

TEndereco LerEndereco(const std::string& url) {
  TEndereco e;
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), &curl_url_cleanup);
  if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return e;
  char* parte = nullptr;
  if (curl_url_get(u.get(), CURLUPART_SCHEME, &parte, 0) == CURLUE_OK) e.Esquema = parte;
  curl_free(parte);
  parte = nullptr;
  if (curl_url_get(u.get(), CURLUPART_HOST, &parte, 0) == CURLUE_OK) e.Host = parte;
  curl_free(parte);
  std::transform(e.Esquema.begin(), e.Esquema.end(), e.Esquema.begin(), [](unsigned char c) { return std::tolower(c); });
  std::transform(e.Host.begin(), e.Host.end(), e.Host.begin(), [](unsigned char c) { return std::tolower(c); });
  return e;
}

bool HostLocal(std::string host) {
  if (host == "localhost") return true;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

// Sets up a transfer of `url` into `destino`: protocol rules, server
// verification with the extra authorities, time limits.
void Configurar(CURL* c, const std::string& url, const TOpcoesDownload& opcoes, TDestino& destino, char* erroCurl) {
  // The scheme chooses both the redirect policy and the allowed protocol below.
  const bool https = LerEndereco(url).Esquema == "https";
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &GravarBloco);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &destino);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erroCurl);
  // A redirect may never leave HTTPS; plain HTTP (loopback only) is not redirected at all.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, https ? 1L : 0L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  // The first request may use only its own scheme, and any redirect only https.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, https ? "https" : "http");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, &ConfigurarContextoSsl);
  // curl keeps this pointer until the transfer ends; `opcoes` is the caller's reference and
  // outlives Executar.
  curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &opcoes);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 20L);
  // A stalled transfer ends instead of hanging the update forever.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  // A transfer slower than 1 byte per second for 60 seconds is aborted.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
  // Keeps curl from using signals for its timeouts, which matters when other threads are running.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_PROXY, "");  // never a proxy from the environment
  curl_easy_setopt(c, CURLOPT_USERAGENT, "QuarvoLauncher");
}

// Runs a configured transfer; throws with the reason when it did not complete
// with a status below 400.
void Executar(CURL* c, const std::string& url, const TDestino& destino, const char* erroCurl) {
  CURLcode resultado = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (resultado != CURLE_OK) {
    // The reason is chosen in this order: the memory limit, then a file write errno, then curl's
    // message buffer, then curl's generic text for the code.
    std::string motivo = destino.Erro == EFBIG && destino.Fd < 0 ? "resposta grande demais"
                         : destino.Erro ? "falha ao gravar o arquivo temporário: " + TextoErro(destino.Erro)
                         : erroCurl[0]  ? erroCurl
                                        : curl_easy_strerror(resultado);
    throw ELauncherErro("falha ao baixar \"" + url + "\": " + motivo);
  }
  // A completed transfer still fails on an HTTP error status.
  if (status >= 400) throw ELauncherErro("falha ao baixar \"" + url + "\": HTTP " + std::to_string(status));
}

std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> NovoCurl(const std::string& url) {
  // The address is refused before any handle exists, so nothing reaches the network.
  if (std::string motivo = MotivoEnderecoRecusado(url); !motivo.empty())
    throw ELauncherErro("falha ao baixar \"" + url + "\": " + motivo);
  IniciarCurl();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) throw ELauncherErro("não foi possível iniciar o cliente HTTP");
  return curl;
}

}  // namespace

// https needs a non-empty host; http passes only for loopback hosts. Anything else, including an
// unparsable URL, gets the refusal text.
std::string MotivoEnderecoRecusado(const std::string& url) {
  TEndereco e = LerEndereco(url);
  if (e.Esquema == "https" && !e.Host.empty()) return {};
  if (e.Esquema == "http" && HostLocal(e.Host)) return {};
  return "endereço recusado: somente HTTPS é aceito";
}

std::string BaixarTexto(const std::string& url, size_t limite, const TOpcoesDownload& opcoes) {
  auto curl = NovoCurl(url);
  TDestino destino;
  destino.Limite = limite;
  char erroCurl[CURL_ERROR_SIZE] = "";
  Configurar(curl.get(), url, opcoes, destino, erroCurl);
  Executar(curl.get(), url, destino, erroCurl);
  // Memoria holds at most `limite` bytes because GravarBloco refuses more.
  return destino.Memoria;
}

void BaixarArquivo(const std::string& url, const std::string& caminho, const TOpcoesDownload& opcoes,
                   const std::function<void(const std::string& caminhoTemp)>& verificar) {
  auto curl = NovoCurl(url);

  std::string caminhoTemp;
  TDestino destino;
  // Creating the file beside `caminho` keeps the final rename within one folder.
  destino.Fd = CriarTemporarioAoLado(caminho, "download", caminhoTemp);
  // Declared after destino and caminhoTemp, so it is destroyed before them and its references stay
  // valid. It closes any still-open fd and unlinks the temporary file unless entregue is set.
  struct TLimpeza {
    TDestino& destino;
    std::string& temp;
    bool entregue = false;
    ~TLimpeza() {
      if (destino.Fd >= 0) close(destino.Fd);
      if (!entregue) unlink(temp.c_str());
    }
  } limpeza{destino, caminhoTemp};

  char erroCurl[CURL_ERROR_SIZE] = "";
  Configurar(curl.get(), url, opcoes, destino, erroCurl);
  Executar(curl.get(), url, destino, erroCurl);
  // The check sees the complete body before any mode change or rename. A throw from it leaves the
  // old file alone, and the guard deletes the temporary file.
  if (verificar) verificar(caminhoTemp);

  // fsync runs before the rename so the data is on disk before the final name points to it.
  if (fchmod(destino.Fd, ModoDoArquivoFinal(caminho)) != 0 || fsync(destino.Fd) != 0)
    throw ELauncherErro("falha ao gravar \"" + caminho + "\": " + TextoErro(errno));
  close(destino.Fd);
  // Cleared so the guard does not close the descriptor a second time.
  destino.Fd = -1;
  if (rename(caminhoTemp.c_str(), caminho.c_str()) != 0)
    throw ELauncherErro("não foi possível gravar \"" + caminho + "\": " + TextoErro(errno));
  // Only now is the guard told to skip the unlink.
  limpeza.entregue = true;
}

}  // namespace quarvo::launcher
