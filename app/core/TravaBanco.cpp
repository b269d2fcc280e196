/*
 * Takes DADOS/QUARVO_GNRE.lock in one non-blocking attempt at construction and holds it until
 * destruction. On failure, the QLockFile error is turned into a message for the user: the owner's
 * process ID, no permission, or a generic failure.
 */
#include "TravaBanco.h"

#include <QDir>

namespace quarvo {

QString TTravaBanco::NomeArquivo(const QString& pastaDados) {
  return pastaDados + QStringLiteral("/DADOS/QUARVO_GNRE.lock");
}

TTravaBanco::TTravaBanco(const QString& pastaDados) {
  // DADOS is created first so that the lock file has a folder on a fresh data folder.
  QDir().mkpath(pastaDados + QStringLiteral("/DADOS"));
  FTrava = std::make_unique<QLockFile>(NomeArquivo(pastaDados));
  // A run may last for hours: only a dead owner makes the lock stale, never its age.
  FTrava->setStaleLockTime(0);
  FObtida = FTrava->tryLock(0);
  if (FObtida) return;
  qint64 pid = 0;
  QString maquina, programa;
  switch (FTrava->error()) {
    case QLockFile::LockFailedError:
      // The owner's process ID is read from the lock file; when it cannot be read, pid stays 0 and
      // the message shows 0.
      FTrava->getLockInfo(&pid, &maquina, &programa);
      FMotivo = QStringLiteral("O banco de dados já está em uso por outro processo do Gerador de GNRE (processo %1)."
                               " Aguarde o término da outra execução ou feche o programa e tente novamente.")
                    .arg(pid);
      break;
    case QLockFile::PermissionError:
      FMotivo = QStringLiteral("Sem permissão para criar o arquivo de controle \"%1\".")
                    .arg(QDir::toNativeSeparators(NomeArquivo(pastaDados)));
      break;
    default:
      FMotivo = QStringLiteral("Não foi possível criar o arquivo de controle \"%1\".")
                    .arg(QDir::toNativeSeparators(NomeArquivo(pastaDados)));
      break;
  }
}

TTravaBanco::~TTravaBanco() {
  // Only a lock that was obtained is released, so a refused instance never removes another
  // process's lock.
  if (FObtida) FTrava->unlock();
}

}  // namespace quarvo
