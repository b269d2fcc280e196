#include "Download.h"

#include <curl/curl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>

#include "Arquivos.h"
#include "LauncherErro.h"

namespace quarvo::launcher {

namespace {

struct TDestino {
  int Fd = -1;
  int Erro = 0;  // errno of a failed write; ends the transfer
};

size_t GravarBloco(char* dados, size_t tamanho, size_t quantidade, void* usuario) {
  auto* destino = static_cast<TDestino*>(usuario);
  size_t total = tamanho * quantidade;
  size_t feito = 0;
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

void IniciarCurl() {
  static std::once_flag uma;
  std::call_once(uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Mode of the file being replaced, or the usual mode of a new file.
mode_t ModoDoArquivoFinal(const std::string& caminho) {
  struct stat info {};
  if (stat(caminho.c_str(), &info) == 0) return info.st_mode & 07777;
  mode_t mascara = umask(0);
  umask(mascara);
  return 0666 & ~mascara;
}

}  // namespace

void BaixarArquivo(const std::string& url, const std::string& caminho) {
  IniciarCurl();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) throw ELauncherErro("não foi possível iniciar o cliente HTTP");

  std::string caminhoTemp;
  TDestino destino;
  destino.Fd = CriarTemporarioAoLado(caminho, "download", caminhoTemp);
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
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &GravarBloco);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &destino);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erroCurl);
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
#if LIBCURL_VERSION_NUM >= 0x075500
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
  curl_easy_setopt(c, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 20L);
  // A stalled transfer ends instead of hanging the update forever.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "QuarvoLauncher");

  CURLcode resultado = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (resultado != CURLE_OK) {
    std::string motivo = destino.Erro  ? "falha ao gravar o arquivo temporário: " + TextoErro(destino.Erro)
                         : erroCurl[0] ? erroCurl
                                       : curl_easy_strerror(resultado);
    throw ELauncherErro("falha ao baixar \"" + url + "\": " + motivo);
  }
  if (status >= 400) throw ELauncherErro("falha ao baixar \"" + url + "\": HTTP " + std::to_string(status));

  if (fchmod(destino.Fd, ModoDoArquivoFinal(caminho)) != 0 || fsync(destino.Fd) != 0)
    throw ELauncherErro("falha ao gravar \"" + caminho + "\": " + TextoErro(errno));
  close(destino.Fd);
  destino.Fd = -1;
  if (rename(caminhoTemp.c_str(), caminho.c_str()) != 0)
    throw ELauncherErro("não foi possível gravar \"" + caminho + "\": " + TextoErro(errno));
  limpeza.entregue = true;
}

}  // namespace quarvo::launcher
