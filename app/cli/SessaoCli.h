#pragma once
// What a command works with: the database lock, the data module of the
// installation folder and, for the lot commands, the lot service built as the
// main window builds it (its lines to standard error, the PIN question
// answered by the command line, no print preview).
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "core/Pastas.h"

namespace quarvo {
class TdmPrinc;
class TTravaBanco;
class TEncerramentoSinais;
class TServicoLotes;
}  // namespace quarvo

namespace quarvo::cli {

class TDialogosCli;

class TSessaoCli {
 public:
  TSessaoCli(TPastas pastas, TDialogosCli& dialogos);
  ~TSessaoCli();

  // Takes the lock and opens the database on first use; a second process or
  // a database that cannot be opened ends the command (csAmbiente).
  TdmPrinc& Dm();
  TServicoLotes& Lotes();
  // Applies the stored settings to the lot service's engine; a malformed
  // stored setting ends the command as an environment fault.
  void ConfigurarLotes();
  // The lot service's log lines since the last LimparLogLotes (the window's log box).
  const QStringList& LogLotes() const { return FLogLotes; }
  void LimparLogLotes() { FLogLotes.clear(); }
  TDialogosCli& Dialogos() { return FDialogos; }
  // Ends the command (csAmbiente) when SIGTERM or SIGINT arrived: the running
  // step was stopped and what it had written stays, nothing more is done.
  static void VerificarInterrupcao();
  const TPastas& Pastas() const { return FPastas; }

 private:
  TPastas FPastas;
  TDialogosCli& FDialogos;
  std::unique_ptr<TTravaBanco> FTrava;
  std::unique_ptr<TdmPrinc> FDm;
  std::unique_ptr<TEncerramentoSinais> FSinais;
  std::unique_ptr<TServicoLotes> FLotes;
  QStringList FLogLotes;
};

}  // namespace quarvo::cli
