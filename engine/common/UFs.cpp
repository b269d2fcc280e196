/*
 * Maps between UF abbreviations and IBGE codes through one fixed table, searched linearly in both
 * directions. A separate alphabetical list serves display.
 */
#include "UFs.h"

#include <array>
#include <utility>

namespace zelt {
namespace {

constexpr std::array<std::pair<std::string_view, int>, 27> kUFs{{
    {"RO", 11}, {"AC", 12}, {"AM", 13}, {"RR", 14}, {"PA", 15}, {"AP", 16}, {"TO", 17},
    {"MA", 21}, {"PI", 22}, {"CE", 23}, {"RN", 24}, {"PB", 25}, {"PE", 26}, {"AL", 27},
    {"SE", 28}, {"BA", 29}, {"MG", 31}, {"ES", 32}, {"RJ", 33}, {"SP", 35}, {"PR", 41},
    {"SC", 42}, {"RS", 43}, {"MS", 50}, {"MT", 51}, {"GO", 52}, {"DF", 53},
}};

}  // namespace

int UFparaCodigo(std::string_view uf) {
  for (const auto& [sigla, codigo] : kUFs)
    if (sigla == uf) return codigo;
  return 0;
}

// The list is built once, on the first call, and the returned reference stays valid for the life
// of the program.
const std::vector<std::string>& SiglasUF() {
  static const std::vector<std::string> siglas{"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO",
                                               "MA", "MT", "MS", "MG", "PA", "PB", "PR", "PE", "PI",
                                               "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};
  return siglas;
}

std::string CodigoParaUF(int codigo) {
  for (const auto& [sigla, c] : kUFs)
    if (c == codigo) return std::string(sigla);
  // Code 0 and any other code not in the table give an empty string.
  return {};
}

}  // namespace zelt
