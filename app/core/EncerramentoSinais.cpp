/*
 * Turns SIGTERM and SIGINT into a quit of the Qt event loop through a pipe. The handler only
 * writes the signal number as one byte to the write end. A QSocketNotifier on the read end then
 * runs Ler on the main thread, which emits Recebido and quits. The pipe ends and the last signal
 * live in file-scope globals, so only one instance may exist at a time.
 */
#include "EncerramentoSinais.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <stdexcept>

namespace quarvo {
namespace {

// One pair of pipe ends for the process: signals are process-wide.
int gLeitura = -1;
int gEscrita = -1;
volatile sig_atomic_t gUltimo = 0;
constexpr int kSinais[] = {SIGTERM, SIGINT};

extern "C" void AoReceberSinal(int sinal) {
  // errno is saved and restored because write may change it while the interrupted code is still
  // using it.
  const int erroSalvo = errno;
  gUltimo = sinal;
  const unsigned char byte = static_cast<unsigned char>(sinal);
  // Non-blocking: a full pipe already holds a pending request to quit.
  ssize_t n = write(gEscrita, &byte, 1);
  (void)n;
  errno = erroSalvo;
}

}  // namespace

TEncerramentoSinais::TEncerramentoSinais(QObject* parent) : QObject(parent) {
  // gLeitura doubles as the "installed" flag: while an instance holds the pipe, a second
  // construction throws.
  if (gLeitura >= 0) throw std::logic_error("TEncerramentoSinais já instalado");
  int canal[2];
  if (pipe2(canal, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("pipe2 falhou");
  gLeitura = canal[0];
  gEscrita = canal[1];
  FNotificador = new QSocketNotifier(gLeitura, QSocketNotifier::Read, this);
  connect(FNotificador, &QSocketNotifier::activated, this, &TEncerramentoSinais::Ler);

  struct sigaction acao {};
  acao.sa_handler = &AoReceberSinal;
  sigemptyset(&acao.sa_mask);
  acao.sa_flags = SA_RESTART;
  for (int s : kSinais) sigaction(s, &acao, nullptr);
}

// Default actions come back before the pipe closes, so a late signal never writes to a closed
// descriptor.
TEncerramentoSinais::~TEncerramentoSinais() {
  struct sigaction padrao {};
  padrao.sa_handler = SIG_DFL;
  sigemptyset(&padrao.sa_mask);
  for (int s : kSinais) sigaction(s, &padrao, nullptr);
  delete FNotificador;
  close(gLeitura);
  close(gEscrita);
  gLeitura = gEscrita = -1;
}

int TEncerramentoSinais::UltimoSinal() { return gUltimo; }

void TEncerramentoSinais::Ler() {
  unsigned char bytes[16];
  int sinal = 0;
  // Drains every pending byte and keeps only the last signal number read, so two quick signals
  // produce one Recebido.
  for (ssize_t n; (n = read(gLeitura, bytes, sizeof bytes)) > 0;) sinal = bytes[n - 1];
  if (sinal == 0) return;
  emit Recebido(sinal);
  QCoreApplication::quit();
}

}  // namespace quarvo
