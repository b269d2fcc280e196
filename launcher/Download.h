#pragma once
// The "download" step: an HTTPS GET saved to a file.
#include <functional>
#include <string>
#include <vector>

namespace quarvo::launcher {

struct TOpcoesDownload {
  // Folders of extra certificate authorities trusted besides the system's.
  std::vector<std::string> PastasCA;
};

// Empty when `url` may be downloaded from; otherwise why not. Only HTTPS is
// accepted, plain HTTP just to a loopback address (tests).
std::string MotivoEnderecoRecusado(const std::string& url);

// Downloads `url` into `caminho`. The body goes to a temporary file beside
// `caminho` that replaces it only after the whole body arrived with a status
// below 400 and `verificar` (when given) accepted the temporary file, so a
// failed, half or refused download leaves any old file untouched and no
// temporary file behind. A file that is replaced keeps its permission bits.
// The server certificate is always verified. Throws ELauncherErro.
void BaixarArquivo(const std::string& url, const std::string& caminho, const TOpcoesDownload& opcoes = {},
                   const std::function<void(const std::string& caminhoTemp)>& verificar = {});

// Downloads a small body (at most `limite` bytes) into memory. Throws ELauncherErro.
std::string BaixarTexto(const std::string& url, size_t limite, const TOpcoesDownload& opcoes = {});

}  // namespace quarvo::launcher
