#pragma once
// The 27 Brazilian federative units (26 states and the Federal District) with
// their IBGE codes: the one UF list of the engine and the application.
#include <string>
#include <string_view>
#include <vector>

namespace zelt {

// IBGE code of an upper-case abbreviation ("PE" -> 26); 0 when unknown.
int UFparaCodigo(std::string_view uf);
// Abbreviation of an IBGE code (26 -> "PE"); empty when unknown.
std::string CodigoParaUF(int codigo);
// The 27 abbreviations in the order of the units' names (as lists show them).
const std::vector<std::string>& SiglasUF();

}  // namespace zelt
