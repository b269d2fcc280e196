#pragma once
// The "download" step: an HTTP(S) GET saved to a file.
#include <string>

namespace quarvo::launcher {

// Downloads `url` into `caminho`. The body goes to a temporary file beside
// `caminho` that replaces it only after the whole body arrived with a status
// below 400, so a failed or half download leaves any old file untouched. A file
// that is replaced keeps its permission bits. Throws ELauncherErro.
void BaixarArquivo(const std::string& url, const std::string& caminho);

}  // namespace quarvo::launcher
