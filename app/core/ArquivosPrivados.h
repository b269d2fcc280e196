#pragma once
// Who may read what the program creates. In the user's own folders only the
// user: folders 0700, files 0600 (database, log, saved exchanges, PDFs,
// caches). In a machine-wide data folder named by the administrator its group
// keeps access: 0770 / 0660. Set once at start-up as the process's umask, so
// every creation point (ours, the engine's, the database's) follows it.
namespace quarvo {

enum class TAcessoArquivos { Usuario, Grupo };

void AplicarAcessoArquivos(TAcessoArquivos acesso);

}  // namespace quarvo
