#pragma once
// Text files compiled into the program (the built-in service address table).
#include <optional>
#include <string_view>

namespace zelt {

// The text of the named resource ("ZeltGNREServicos"); empty when there is none.
std::optional<std::string_view> RecursoEmbutido(std::string_view nome);

}  // namespace zelt
