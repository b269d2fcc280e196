#pragma once
// Passwords are never kept in plain in memory: they are scrambled with a key
// taken from the clock at each assignment.
#include <string>
#include <string_view>

namespace zelt {

// Combines the n-th byte of `data` with key character ((n-1) mod key length)+1:
// a byte equal to its key character stays, any other becomes their XOR.
// Empty data or key give the data unchanged. Applying it twice with the same
// key gives the data back (except for NUL bytes, which come back as the key
// character).
std::string EmbaralharTexto(std::string_view data, std::string_view key);

class TSenhaEmbaralhada {
 public:
  // Stores a new password under a fresh key ("hhnnsszzz" of the clock's now);
  // false, with nothing changed, when it equals the current one.
  bool Definir(std::string_view senha);
  std::string Texto() const { return EmbaralharTexto(FEmbaralhada, FChave); }

 private:
  std::string FEmbaralhada;
  std::string FChave;
};

}  // namespace zelt
