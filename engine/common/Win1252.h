#pragma once
// Windows-1252 <-> UTF-8. Engine text is UTF-8; the tax formats work on the
// 8-bit Windows-1252 set, so filters convert down, work on bytes, and back.
#include <cstdint>
#include <string>
#include <string_view>

namespace zelt {

// Characters Windows-1252 cannot hold (and malformed UTF-8) become '?'.
std::string Utf8ToWin1252(std::string_view utf8);
// Every byte maps to a character; the five undefined bytes map to U+FFFD.
std::string Win1252ToUtf8(std::string_view win1252);
// Appends the UTF-8 form of one Unicode code point.
void AppendUtf8(std::string& out, uint32_t codePoint);
// True when the text is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

}  // namespace zelt
