#pragma once
// Runs an engine call on a worker thread while the calling (user-interface)
// thread keeps its event loop turning, so the window paints and the log box
// fills while the engine sends and waits. Every log line and every lot
// receipt of the engine is handed to the calling thread and handled there
// before the engine goes on, so database work stays on the thread that
// opened the connection and the order of effects is the engine's own.
#include <QObject>
#include <QString>
#include <functional>

namespace zelt {
class TZeltGNRE;
struct TReciboLote;
}

namespace quarvo {

class TExecucaoMotor {
 public:
  // `aoLog` receives every engine log line on the thread that created this object.
  TExecucaoMotor(zelt::TZeltGNRE& motor, std::function<void(const QString&)> aoLog);
  ~TExecucaoMotor();
  TExecucaoMotor(const TExecucaoMotor&) = delete;
  TExecucaoMotor& operator=(const TExecucaoMotor&) = delete;

  // Runs `chamada` on a worker thread and returns when it ends; its
  // exception, if any, is raised again here. Refuses to start while another
  // call runs (std::logic_error).
  void Executar(const std::function<void()>& chamada);
  bool Ocupado() const { return FOcupado; }
  // Told when a call starts (true) and when it ends (false), on the calling
  // thread; windows disable what would start another engine call.
  std::function<void(bool)> AoMudarOcupado;
  // Told of a submitted lot's receipt, on the calling thread, before the
  // engine polls the lot's result.
  std::function<void(const zelt::TReciboLote&)> AoReciboLote;

 private:
  // Runs `tratar` on the thread that created this object and waits for it.
  void NaThreadDeOrigem(const std::function<void()>& tratar);

  zelt::TZeltGNRE& FMotor;
  std::function<void(const QString&)> FAoLog;
  QObject FContexto;  // lives on the creating thread; log lines are delivered through it
  bool FOcupado = false;
};

}  // namespace quarvo
