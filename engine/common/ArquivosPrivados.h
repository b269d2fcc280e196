#pragma once
// The user's own folders and files: the per-user folders follow
// $XDG_DATA_HOME / $XDG_CONFIG_HOME / $HOME as set in the environment, and
// what the program creates there is its owner's alone (folders 0700, files
// 0600), created without following symbolic links.
#include <string>

namespace zelt {

// $XDG_DATA_HOME/quarvo, else $HOME/.local/share/quarvo; empty with neither.
std::string PastaDadosUsuario();
// $XDG_CONFIG_HOME/quarvo, else $HOME/.config/quarvo; empty with neither.
std::string PastaConfigUsuario();

// Creates the folder (and its parents) and gives the folder itself `modo`;
// refuses a symbolic link in its place. Throws std::runtime_error.
void CriarPastaPrivada(const std::string& pasta, unsigned modo = 0700);
// Writes the whole file through a new temporary file created with `modo`
// (never through a link), synced, then moved into place. Throws std::runtime_error.
void GravarArquivoPrivado(const std::string& caminho, const std::string& conteudo, unsigned modo = 0600);
// As GravarArquivoPrivado, the mode left to the process's umask (0600 for the
// user's own folders, 0660 for a machine-wide one: see quarvo::AplicarAcessoArquivos).
void GravarArquivoNovo(const std::string& caminho, const std::string& conteudo);
// The file's bytes; empty when it cannot be read.
std::string LerArquivoInteiro(const std::string& caminho);

}  // namespace zelt
