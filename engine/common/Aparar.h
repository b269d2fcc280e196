#pragma once
// The one trim of the engine. A blank is the space and every control
// character below it (octets up to ' '); UTF-8 text keeps its other
// characters, accented ones included.
#include <string>
#include <string_view>

namespace zelt {

std::string Aparar(std::string_view texto);          // both ends
std::string ApararEsquerda(std::string_view texto);  // the start only
std::string ApararDireita(std::string_view texto);   // the end only

}  // namespace zelt
