/*
 * Cleans and formats CNPJ and CPF text and checks access keys whose characters 7 to 18 may be
 * letters; the check digit itself comes from TZeltCalcDigito.
 */
#include "DocumentoCNPJ.h"

#include "ZeltValidador.h"

namespace zelt {
namespace {

bool Digito(char c) { return c >= '0' && c <= '9'; }
bool Letra(char c) { return c >= 'A' && c <= 'Z'; }

// Characters 7 to 18 are the CNPJ's root and branch (letters allowed); every
// other character of the first 43 is a digit.
bool FormaChave43(std::string_view c) {
  if (c.size() != 43) return false;
  for (size_t i = 0; i < c.size(); ++i) {
    // Zero-based positions 6 to 17 are characters 7 to 18.
    const bool alfanumerico = i >= 6 && i < 18;
    if (!Digito(c[i]) && !(alfanumerico && Letra(c[i]))) return false;
  }
  return true;
}

}  // namespace

std::string LimparCNPJ(std::string_view texto) {
  std::string out;
  out.reserve(texto.size());
  for (char c : texto) {
    // Only ASCII letters are upper-cased; accented and other bytes are dropped by the next test.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (Digito(c) || Letra(c)) out += c;
  }
  return out;
}

std::string FormatarCNPJCPF(std::string_view doc) {
  const std::string d(doc);
  for (char c : d)
    if (!Digito(c) && !Letra(c)) return d;  // already punctuated, or not a document
  if (d.size() == 14)
    return d.substr(0, 2) + '.' + d.substr(2, 3) + '.' + d.substr(5, 3) + '/' + d.substr(8, 4) + '-' + d.substr(12);
  if (d.size() == 11) return d.substr(0, 3) + '.' + d.substr(3, 3) + '.' + d.substr(6, 3) + '-' + d.substr(9);
  return d;
}

int DigitoChaveAcesso(std::string_view chave43) {
  if (!FormaChave43(chave43)) return -1;
  TZeltCalcDigito calc;
  // Standard weights are set first, then the alphanumeric mode, before the 43 characters are
  // given.
  calc.CalculoPadrao();
  calc.Alfanumerico = true;
  calc.Documento = std::string(chave43);
  calc.Calcular();
  return calc.DigitoFinal;
}

bool ChaveAcessoValida(std::string_view chave) {
  // A key whose last character is a letter fails here, before any digit is computed.
  if (chave.size() != 44 || !Digito(chave[43])) return false;
  const int dv = DigitoChaveAcesso(chave.substr(0, 43));
  // A wrong first 43 characters give -1, which never matches.
  return dv >= 0 && dv == chave[43] - '0';
}

}  // namespace zelt
