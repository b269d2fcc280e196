/*
 * Encodes and decodes Base64 with OpenSSL's block routines, which neither wrap lines nor accept
 * whitespace or missing padding. The decoder therefore removes whitespace, restores the padding,
 * checks that "=" appears only at the end, and trims the zero bytes the padding adds.
 */
#include "Base64.h"

#include <openssl/evp.h>

namespace zelt {

std::string EncodeBase64(std::string_view data) {
  if (data.empty()) return {};
  // Four characters for each started group of three bytes, plus one for the NUL that
  // EVP_EncodeBlock writes; the resize drops it.
  std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
  const int n =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

std::optional<std::string> DecodeBase64(std::string_view text) {
  std::string clean;
  clean.reserve(text.size() + 2);
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') clean += c;
  if (clean.empty()) return std::string();
  // A length of 4k+1 cannot be completed by padding, since one extra character carries only six
  // bits.
  if (clean.size() % 4 == 1) return std::nullopt;
  while (clean.size() % 4 != 0) clean += '=';
  // '=' may appear only as the last one or two characters.
  const size_t firstPad = clean.find('=');
  if (firstPad != std::string::npos &&
      (firstPad < clean.size() - 2 || clean.find_first_not_of('=', firstPad) != std::string::npos))
    return std::nullopt;
  // padding counts the trailing "=", 0 to 2: "TWE=" has its first pad at index 3, so padding is 1,
  // and EVP's 3 bytes are cut to 2, "Ma".
  const size_t padding = firstPad == std::string::npos ? 0 : clean.size() - firstPad;

  std::string out(clean.size() / 4 * 3 + 1, '\0');
  const int n =
      EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock counts the bytes behind the padding as zero bytes.
  out.resize(static_cast<size_t>(n) - padding);
  return out;
}

}  // namespace zelt
