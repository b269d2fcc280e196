/*
 * Trims blanks from the start, the end or both ends of a byte view and returns a copy of what
 * remains; Aparar strips the start itself and hands the shortened view to ApararDireita for the
 * end.
 */
#include "Aparar.h"

namespace zelt {
namespace {

// The cast makes bytes 128 and up, as in UTF-8 sequences, count as non-blank; read as signed char
// they would be negative and taken for blanks.
bool Branco(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

std::string ApararEsquerda(std::string_view texto) {
  while (!texto.empty() && Branco(texto.front())) texto.remove_prefix(1);
  return std::string(texto);
}

std::string ApararDireita(std::string_view texto) {
  while (!texto.empty() && Branco(texto.back())) texto.remove_suffix(1);
  return std::string(texto);
}

std::string Aparar(std::string_view texto) {
  while (!texto.empty() && Branco(texto.front())) texto.remove_prefix(1);
  return ApararDireita(texto);
}

}  // namespace zelt
