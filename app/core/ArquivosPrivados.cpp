/*
 * Sets the process umask to 007 for Grupo and 077 otherwise.
 */
#include "core/ArquivosPrivados.h"

#include <sys/stat.h>

namespace quarvo {

void AplicarAcessoArquivos(TAcessoArquivos acesso) { ::umask(acesso == TAcessoArquivos::Grupo ? 007 : 077); }

}  // namespace quarvo
