#include "ExecucaoMotor.h"

#include <QEventLoop>
#include <QThread>
#include <exception>
#include <stdexcept>

#include "services/ZeltGNRE.h"

namespace quarvo {

TExecucaoMotor::TExecucaoMotor(zelt::TZeltGNRE& motor, std::function<void(const QString&)> aoLog)
    : FMotor(motor), FAoLog(std::move(aoLog)) {
  FMotor.OnGerarLog = [this](const std::string& linha, bool&) { RelayLog(linha); };
}

TExecucaoMotor::~TExecucaoMotor() { FMotor.OnGerarLog = nullptr; }

void TExecucaoMotor::RelayLog(const std::string& linha) {
  const QString texto = QString::fromStdString(linha);
  if (!FAoLog) return;
  if (QThread::currentThread() == FContexto.thread()) {
    FAoLog(texto);
    return;
  }
  // The engine waits until the line is handled (a receipt is recorded before polling starts).
  QMetaObject::invokeMethod(&FContexto, [this, texto] { FAoLog(texto); }, Qt::BlockingQueuedConnection);
}

void TExecucaoMotor::Executar(const std::function<void()>& chamada) {
  if (FOcupado) throw std::logic_error("O componente GNRE já está em uso.");
  FOcupado = true;
  std::exception_ptr erro;
  QEventLoop laco;
  QThread* trabalho = QThread::create([&] {
    try {
      chamada();
    } catch (...) {
      erro = std::current_exception();
    }
  });
  QObject::connect(trabalho, &QThread::finished, &laco, &QEventLoop::quit, Qt::QueuedConnection);
  trabalho->start();
  // Ignores user input only through the callers' disabled controls; painting
  // and the queued log lines go on.
  laco.exec();
  trabalho->wait();
  delete trabalho;
  FOcupado = false;
  if (erro) std::rethrow_exception(erro);
}

}  // namespace quarvo
