/*
 * Keeps a password only in scrambled form, through EmbaralharTexto, under a key taken from the
 * clock that is stored beside the scrambled bytes.
 */
#include "SenhaEmbaralhada.h"

#include "common/Clock.h"

namespace zelt {

std::string EmbaralharTexto(std::string_view data, std::string_view key) {
  std::string out(data);
  if (key.empty()) return out;
  for (size_t i = 0; i < out.size(); ++i) {
    const char k = key[i % key.size()];
    if (out[i] != k) out[i] = static_cast<char>(out[i] ^ k);
  }
  return out;
}

bool TSenhaEmbaralhada::Definir(std::string_view senha) {
  // Scrambling the candidate with the current key and comparing the result detects an unchanged
  // password without unscrambling it. The first call always stores.
  if (!FChave.empty() && EmbaralharTexto(senha, FChave) == FEmbaralhada) return false;
  FChave = Clock::Now().Format("hhnnsszzz");
  FEmbaralhada = EmbaralharTexto(senha, FChave);
  return true;
}

}  // namespace zelt
