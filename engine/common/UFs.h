#pragma once
// The 27 Brazilian federative units (26 states and the Federal District) with
// their IBGE codes.
#include <string>
#include <string_view>

namespace zelt {

// IBGE code of an upper-case abbreviation ("PE" -> 26); 0 when unknown.
int UFparaCodigo(std::string_view uf);
// Abbreviation of an IBGE code (26 -> "PE"); empty when unknown.
std::string CodigoParaUF(int codigo);

}  // namespace zelt
