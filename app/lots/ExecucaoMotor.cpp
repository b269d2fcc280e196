/*
 * Bridges the engine to the user-interface thread. The constructor hooks the engine's log and
 * receipt events, and NaThreadDeOrigem runs each handler on the creating thread while the engine
 * waits. Executar runs one engine call at a time on a fresh worker thread while a local event loop
 * keeps the caller's thread responsive.
 */
#include "ExecucaoMotor.h"

#include <QEventLoop>
#include <QThread>
#include <exception>
#include <stdexcept>

#include "services/GNREWebServices.h"
#include "services/ZeltGNRE.h"

namespace quarvo {

TExecucaoMotor::TExecucaoMotor(zelt::TZeltGNRE& motor, std::function<void(const QString&)> aoLog)
    : FMotor(motor), FAoLog(std::move(aoLog)) {
  FMotor.OnGerarLog = [this](const std::string& linha, bool&) {
    if (!FAoLog) return;
    const QString texto = QString::fromStdString(linha);
    // Capturing `texto` by reference works only because the blocking call waits until the handler
    // has run.
    NaThreadDeOrigem([this, &texto] { FAoLog(texto); });
  };
  FMotor.OnReciboLote = [this](const zelt::TReciboLote& recibo) {
    if (!AoReciboLote) return;
    NaThreadDeOrigem([this, &recibo] { AoReciboLote(recibo); });
  };
}

TExecucaoMotor::~TExecucaoMotor() {
  FMotor.OnGerarLog = nullptr;
  FMotor.OnReciboLote = nullptr;
}

void TExecucaoMotor::NaThreadDeOrigem(const std::function<void()>& tratar) {
  if (QThread::currentThread() == FContexto.thread()) {
    // Called on the creating thread itself, the handler runs directly; a blocking queued call
    // there would wait on itself forever.
    tratar();
    return;
  }
  // The engine waits until the event is handled (a receipt is recorded before polling starts).
  QMetaObject::invokeMethod(&FContexto, tratar, Qt::BlockingQueuedConnection);
}

void TExecucaoMotor::Executar(const std::function<void()>& chamada) {
  if (FOcupado) throw std::logic_error("O componente GNRE já está em uso.");
  FOcupado = true;
  if (AoMudarOcupado) AoMudarOcupado(true);
  std::exception_ptr erro;
  QEventLoop laco;
  QThread* trabalho = QThread::create([&] {
    try {
      chamada();
    } catch (...) {
      erro = std::current_exception();
    }
  });
  // The queued quit is processed once exec runs, so a worker that finishes before the loop starts
  // does not leave it waiting.
  QObject::connect(trabalho, &QThread::finished, &laco, &QEventLoop::quit, Qt::QueuedConnection);
  trabalho->start();
  // Ignores user input only through the callers' disabled controls; painting
  // and the queued log lines go on.
  laco.exec();
  trabalho->wait();
  delete trabalho;
  FOcupado = false;
  if (AoMudarOcupado) AoMudarOcupado(false);
  if (erro) std::rethrow_exception(erro);
}

}  // namespace quarvo
