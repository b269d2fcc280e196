/*
 * Text helpers for the reply readers: ASCII-only case mapping and comparison, trimming wrappers, a
 * left-to-right replace-all and a 1-based last-match search; none of them keeps state.
 */
#include "LeitorTexto.h"

#include "common/Aparar.h"

namespace zelt {
namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

namespace leitor {

std::string Trim(std::string_view s) { return Aparar(s); }
std::string TrimLeft(std::string_view s) { return ApararEsquerda(s); }
std::string TrimRight(std::string_view s) { return ApararDireita(s); }

std::string UpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Upper(c);
  return out;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
  // An empty pattern would match at every position and never advance, so the text is returned
  // unchanged.
  if (from.empty()) return std::string(s);
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  for (size_t p = s.find(from); p != std::string_view::npos; p = s.find(from, i)) {
    out.append(s.substr(i, p - i)).append(to);
    i = p + from.size();
  }
  out.append(s.substr(i));
  return out;
}

}  // namespace leitor

size_t PosLast(std::string_view SubStr, std::string_view S) {
  if (SubStr.empty()) return 0;
  const size_t p = S.rfind(SubStr);
  // rfind counts from 0, so one is added: "b" in "abcb" gives 4, which leaves 0 free to mean none.
  return p == std::string_view::npos ? 0 : p + 1;
}

}  // namespace zelt
