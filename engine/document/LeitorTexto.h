#pragma once
// Small text helpers shared by the reply readers. Case rules are ASCII only:
// accented letters never change case, so byte positions stay aligned.
#include <string>
#include <string_view>

namespace zelt {
namespace leitor {

// Aparar (common/Aparar.h) under the names the readers use.
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
std::string UpperCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);
// Every occurrence of `from` replaced by `to`, left to right, no rescanning.
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to);

}  // namespace leitor

// Position (1-based) of the last occurrence of SubStr in S; 0 when none.
size_t PosLast(std::string_view SubStr, std::string_view S);

}  // namespace zelt
