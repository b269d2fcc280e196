#pragma once
// One send attempt of a lot, on record before its request leaves this
// machine: started with the body about to go, then concluded with what came
// of it. Left unconcluded (a crash), it stays "enviando" and the next start
// puts it in doubt.
#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "data/TentativasEnvio.h"

namespace quarvo {

class TRegistroTentativa {
 public:
  TRegistroTentativa(ITentativasEnvio& tentativas, std::vector<int> idsNotas, QString servico,
                     QString ambiente);

  // Leaves out of the attempt the notes at these positions of its notes
  // (guides held back before the lot leaves), releasing their reservation;
  // only before Iniciar.
  void DeixarDeFora(const std::vector<std::size_t>& posicoes);
  // Reserves the notes before the lot is composed (one transaction; see
  // ITentativasEnvio::Reservar): the notes another attempt holds are left
  // out of this attempt and returned.
  std::vector<TNotaReservada> Reservar();
  // Commits the attempt in state "enviando" with the SHA-256 of `corpo`
  // (writes the digest into the reserved attempt); throws (and nothing must
  // be sent) when it cannot be written.
  void Iniciar(const QByteArray& corpo);
  // Commits the attempt's final state; no-op when it was never started.
  void Concluir(TEstadoTentativa estado, std::optional<int> idLote = std::nullopt, const QString& obs = {});

  bool Iniciada() const { return FId > 0; }
  // Reserved and the body never recorded: nothing left this machine.
  bool SoReservada() const { return FId > 0 && !FCorpoGravado; }
  const std::vector<int>& Notas() const { return FIdsNotas; }
  int Id() const { return FId; }
  std::optional<TEstadoTentativa> Estado() const { return FEstado; }

  // The host name and the user that send, as other clerks read it.
  static QString Estacao();

 private:
  ITentativasEnvio& FTentativas;
  std::vector<int> FIdsNotas;
  QString FServico;
  QString FAmbiente;
  int FId = 0;
  bool FCorpoGravado = false;
  std::optional<TEstadoTentativa> FEstado;
};

}  // namespace quarvo
