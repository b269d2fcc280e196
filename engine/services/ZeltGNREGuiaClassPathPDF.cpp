/*
 * Builds the PDF folder from PathPDF, trimmed, or the program folder, and creates it.
 */
#include <filesystem>

#include "common/PastaExecutavel.h"
#include "services/ZeltGNREGuiaClass.h"

namespace zelt {

std::string TZeltGNREGuiaClass::GetPathPDF() const {
  const auto a = PathPDF.find_first_not_of(" \t\r\n");
  std::string pasta = a == std::string::npos ? std::string()
                                             : PathPDF.substr(a, PathPDF.find_last_not_of(" \t\r\n") - a + 1);
  if (pasta.empty()) pasta = PastaDoExecutavel() + "pdf";
  // "C:\pdf" becomes "C:\pdf/"; a trailing backslash is kept.
  if (pasta.back() != '/' && pasta.back() != '\\') pasta += '/';
  std::error_code erro;
  // Errors are ignored, so an uncreatable folder is still returned.
  std::filesystem::create_directories(pasta, erro);
  return pasta;
}

}  // namespace zelt
