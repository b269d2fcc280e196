#pragma once
// Small helpers shared by the settings groups.
#include <string>
#include <string_view>

#include "common/Aparar.h"
#include "common/IniFile.h"
#include "common/TiposConfiguracao.h"

namespace zelt::conf {

// Section of the keys shared by every document type.
inline constexpr const char* kSecaoDFe = "DFe";

// A stored ordinal outside the enumeration keeps the current value.
template <typename E>
E LerEnum(const IniFile& ini, std::string_view secao, std::string_view chave, E atual) {
  const int v = ini.ReadInteger(secao, chave, static_cast<int>(atual));
  return (v < 0 || v > UltimoOrdinal<E>()) ? atual : static_cast<E>(v);
}

template <typename E>
void GravarEnum(IniFile& ini, std::string_view secao, std::string_view chave, E valor) {
  ini.WriteInteger(secao, chave, static_cast<int>(valor));
}

// Spaces and control characters dropped from both ends.
inline std::string Trim(std::string_view s) { return Aparar(s); }

inline std::string SoNumeros(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

// Appends '/' when the path is not empty and lacks one.
inline std::string ComSeparador(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

}  // namespace zelt::conf
