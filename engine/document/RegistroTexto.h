#pragma once
// One fixed-width record of the text-form lot result, cut by characters.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "GNRERetorno.h"
#include "common/Currency.h"

namespace zelt::leitor {

// Engine text is UTF-8, and a name with accents must not shift the fields
// after it; a line that is not UTF-8 is taken as Windows-1252.
class TRegistroTexto {
 public:
  explicit TRegistroTexto(std::string_view linha);

  const std::string& Texto() const { return FTexto; }
  // Characters inicio..inicio+tam-1 (1-based); missing positions read empty.
  std::string Copia(std::size_t inicio, std::size_t tam) const;
  // The same, trimmed.
  std::string Aparado(std::size_t inicio, std::size_t tam) const;
  // An optional sign and digits; anything else (an empty position too)
  // raises std::invalid_argument.
  int64_t Numero(std::size_t inicio, std::size_t tam) const;
  int Inteiro(std::size_t inicio, std::size_t tam) const;
  // A whole number of cents.
  Currency Centavos(std::size_t inicio, std::size_t tam) const;

 private:
  std::string FTexto;
  std::vector<std::size_t> FInicio;  // byte offset of each character, then the end
};

// Header record "0".
void LerCabecalhoTexto(const TRegistroTexto& l, TInfoCabec& c);
// Guide record "1": the one reader of the record, for the lot result and the
// printable guide list. The issuer's and recipient's documents are read by
// their kind (CPF, CNPJ, other); code fields (document of origin, typeable
// line, bar code, control number, guide identifier) keep their padding;
// names stay codes until a look-up replaces them.
void LerGuiaTexto(const TRegistroTexto& l, TGNRERetorno& g);

// Calls f(kind, line) for each non-empty line of a text-form result. Replies
// may indent their lines inside the element; a record never starts with a
// blank, so blanks and tabs at the start are skipped before the kind is read.
template <class F>
void ParaCadaRegistro(std::string_view texto, F&& f) {
  while (!texto.empty()) {
    const std::size_t fim = texto.find_first_of("\r\n");
    std::string_view linha = texto.substr(0, fim);
    texto.remove_prefix(fim == std::string_view::npos ? texto.size() : fim + 1);  // CR LF leaves an empty line
    while (!linha.empty() && (linha.front() == ' ' || linha.front() == '\t')) linha.remove_prefix(1);
    if (!linha.empty()) f(linha.front(), linha);
  }
}

}  // namespace zelt::leitor
