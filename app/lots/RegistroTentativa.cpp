/*
 * Keeps one send attempt in step with ITentativasEnvio. Reservar stores the attempt and keeps only
 * the notes the store granted. DeixarDeFora drops notes by position. Iniciar writes the body's
 * SHA-256, or registers the whole attempt when nothing was reserved. Concluir writes the final
 * state. FId stays 0 until the store hands back a positive id, and every later write is keyed on
 * it.
 */
#include "RegistroTentativa.h"

#include <QCryptographicHash>
#include <algorithm>

#include "core/QtClock.h"

namespace quarvo {

TRegistroTentativa::TRegistroTentativa(ITentativasEnvio& tentativas, std::vector<int> idsNotas,
                                       QString servico, QString ambiente)
    : FTentativas(tentativas),
      FIdsNotas(std::move(idsNotas)),
      FServico(std::move(servico)),
      FAmbiente(std::move(ambiente)) {}

QString TRegistroTentativa::Estacao() { return EstacaoAtual(); }

// Positions refer to the current FIdsNotas. Kept notes stay in their order, and positions outside
// the list are ignored. Before any reservation (FId 0), the notes are only dropped locally.
void TRegistroTentativa::DeixarDeFora(const std::vector<std::size_t>& posicoes) {
  std::vector<int> ficam, fora;
  for (std::size_t i = 0; i < FIdsNotas.size(); ++i)
    (std::find(posicoes.begin(), posicoes.end(), i) == posicoes.end() ? ficam : fora).push_back(FIdsNotas[i]);
  // Reserved notes that will not leave are free again at once.
  if (FId > 0 && !fora.empty()) FTentativas.DeixarDeFora(FId, fora);
  FIdsNotas = std::move(ficam);
}

std::vector<TNotaReservada> TRegistroTentativa::Reservar() {
  TNovaTentativa nova;
  nova.DataHora = QtClock::Now();
  nova.Ambiente = FAmbiente;
  nova.Servico = FServico;
  nova.Estacao = Estacao();
  nova.Notas = FIdsNotas;
  // The store's granted notes replace FIdsNotas, so later positions in DeixarDeFora refer to this
  // reduced list. The state becomes Enviando only when a positive id came back.
  TReserva reserva = FTentativas.Reservar(nova);
  FId = reserva.Id;
  FIdsNotas = std::move(reserva.Notas);
  if (FId > 0) FEstado = TEstadoTentativa::Enviando;
  return std::move(reserva.Recusadas);
}

void TRegistroTentativa::Iniciar(const QByteArray& corpo) {
  // The digest is recorded as 64 hex characters; the body itself is not passed to the store.
  const QString resumo =
      QString::fromLatin1(QCryptographicHash::hash(corpo, QCryptographicHash::Sha256).toHex());
  // With a reservation, only the digest and the time are written onto it. Without one, a full
  // attempt is registered now with the current notes.
  if (FId > 0) {
    FTentativas.GravarCorpo(FId, resumo, QtClock::Now());
  } else {
    TNovaTentativa nova;
    nova.DataHora = QtClock::Now();
    nova.Ambiente = FAmbiente;
    nova.Servico = FServico;
    nova.ResumoCorpo = resumo;
    nova.Estacao = Estacao();
    nova.Notas = FIdsNotas;
    FId = FTentativas.Registrar(nova);
  }
  // Marks the body as recorded, so SoReservada turns false from here on.
  FCorpoGravado = true;
  FEstado = TEstadoTentativa::Enviando;
}

void TRegistroTentativa::Concluir(TEstadoTentativa estado, std::optional<int> idLote, const QString& obs) {
  // An attempt that never got an id writes nothing and keeps its state.
  if (!Iniciada()) return;
  FTentativas.Concluir(FId, estado, idLote, obs, QtClock::Now());
  FEstado = estado;
}

}  // namespace quarvo
