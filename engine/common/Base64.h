#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
#include <optional>
#include <string>
#include <string_view>

namespace zelt {

std::string EncodeBase64(std::string_view data);
// Whitespace is ignored and missing padding tolerated; empty on malformed text.
std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace zelt
