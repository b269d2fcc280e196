#pragma once
// The folder of the running program, with a trailing separator. Files that
// ship beside the program (the service address table) are looked up there.
#include <optional>
#include <string>

namespace zelt {

std::string PastaDoExecutavel();
// Tests point it elsewhere; an empty value goes back to the real folder.
void DefinirPastaDoExecutavel(std::optional<std::string> pasta);

}  // namespace zelt
