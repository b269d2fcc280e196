#pragma once
// File steps of the command list. Every failure throws ELauncherErro.
#include <string>

namespace quarvo::launcher {

// Removes a file; a file that is already absent is not an error.
void ExcluirArquivo(const std::string& caminho);

// Moves a file over `destino`, replacing it. Across file systems the file is
// copied (keeping its permission bits) and the source removed afterwards.
void MoverArquivo(const std::string& origem, const std::string& destino);

// Copies a file over `destino` through a temporary file in the destination
// folder, so `destino` is either the old file or the whole copy, never a part.
// The copy keeps the permission bits of `origem`.
void CopiarSubstituindo(const std::string& origem, const std::string& destino);

// Creates a temporary file beside `destino` ("<folder>/.<name>.<sufixo>-XXXXXX")
// and returns its descriptor (close-on-exec) and path.
int CriarTemporarioAoLado(const std::string& destino, const char* sufixo, std::string& caminhoTemp);

// strerror text of an errno value.
std::string TextoErro(int codigo);

}  // namespace quarvo::launcher
