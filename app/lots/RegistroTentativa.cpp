#include "RegistroTentativa.h"

#include <QCryptographicHash>
#include <QSysInfo>
#include <algorithm>

#include "core/QtClock.h"

namespace quarvo {

TRegistroTentativa::TRegistroTentativa(ITentativasEnvio& tentativas, std::vector<int> idsNotas,
                                       QString servico, QString ambiente)
    : FTentativas(tentativas),
      FIdsNotas(std::move(idsNotas)),
      FServico(std::move(servico)),
      FAmbiente(std::move(ambiente)) {}

QString TRegistroTentativa::Estacao() {
  QString usuario = qEnvironmentVariable("USER");
  if (usuario.isEmpty()) usuario = qEnvironmentVariable("USERNAME");
  return QSysInfo::machineHostName() + (usuario.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(usuario));
}

void TRegistroTentativa::DeixarDeFora(const std::vector<std::size_t>& posicoes) {
  std::vector<int> ficam;
  for (std::size_t i = 0; i < FIdsNotas.size(); ++i)
    if (std::find(posicoes.begin(), posicoes.end(), i) == posicoes.end()) ficam.push_back(FIdsNotas[i]);
  FIdsNotas = std::move(ficam);
}

void TRegistroTentativa::Iniciar(const QByteArray& corpo) {
  TNovaTentativa nova;
  nova.DataHora = QtClock::Now();
  nova.Ambiente = FAmbiente;
  nova.Servico = FServico;
  nova.ResumoCorpo = QString::fromLatin1(QCryptographicHash::hash(corpo, QCryptographicHash::Sha256).toHex());
  nova.Estacao = Estacao();
  nova.Notas = FIdsNotas;
  FId = FTentativas.Registrar(nova);
  FEstado = TEstadoTentativa::Enviando;
}

void TRegistroTentativa::Concluir(TEstadoTentativa estado, std::optional<int> idLote, const QString& obs) {
  if (!Iniciada()) return;
  FTentativas.Concluir(FId, estado, idLote, obs, QtClock::Now());
  FEstado = estado;
}

}  // namespace quarvo
