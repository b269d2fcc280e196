#pragma once
// Ends the event loop cleanly on SIGTERM and SIGINT (logout, service manager,
// the launcher's "closeapp", Ctrl+C). The handlers only write one byte to a
// pipe; a notifier on the other end quits the loop on the main thread, so the
// program then unwinds as after closing its window.
//
// The Firebird client installs handlers for both signals when it attaches the
// first database and swallows them, so this must be installed after the
// connection opens: ours then replace its handlers.
#include <QObject>

class QSocketNotifier;

namespace quarvo {

class TEncerramentoSinais : public QObject {
  Q_OBJECT
 public:
  explicit TEncerramentoSinais(QObject* parent = nullptr);
  // Puts the default actions back.
  ~TEncerramentoSinais() override;
  TEncerramentoSinais(const TEncerramentoSinais&) = delete;
  TEncerramentoSinais& operator=(const TEncerramentoSinais&) = delete;

  // The last signal received, 0 when none.
  static int UltimoSinal();

 signals:
  // Emitted on the main thread before the event loop is asked to quit.
  void Recebido(int sinal);

 private:
  void Ler();
  QSocketNotifier* FNotificador = nullptr;
};

}  // namespace quarvo
