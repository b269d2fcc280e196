/*
 * Sends a chosen set of notes as one lot, to the DARE-SP service or the GNRE portal, and queries
 * GNRE lots, over one engine shared by every workflow. A send first filters out notes an earlier
 * attempt may have delivered, then reserves the rest through a TRegistroTentativa so another
 * station cannot post them too, and only then hands them to the DARE or GNRE workflow. Any
 * reservation that never turned into a request is released as failed-before-sending. The engine
 * settings are reapplied by Configurar before rule updates, queries and (through the GNRE
 * workflow's callback) sends.
 */
#include "ServicoLotes.h"

#include <algorithm>

#include "core/QtClock.h"
#include "data/ArmazemRegrasUF.h"
#include "data/Parametros.h"
#include "data/TNotasModel.h"
#include "data/TdmPrinc.h"
#include "lots/ConfigurarComponente.h"
#include "lots/DadosLoteDm.h"
#include "lots/EnvioLoteGNRE.h"
#include "lots/ExecucaoMotor.h"
#include "lots/GerarGuias.h"
#include "lots/GuiasRetModel.h"
#include "lots/RegistroTentativa.h"
#include "lots/ResultadoLote.h"
#include "lots/dare/LoteDareSP.h"
#include "lots/regras/RegrasLote.h"
#include "print/ZeltGNREGuiaFR.h"
#include "security/DFeSSL.h"
#include "services/ZeltGNRE.h"

namespace quarvo {

bool EnvioPorDareSP(const QString& ufs) { return ufs == kUfDareSP; }

TServicoLotes::TServicoLotes(TdmPrinc& dm, IDialogService& dialogos, TSaidasLote saidas)
    : FDm(dm), FSaidas(std::move(saidas)), FMotor(std::make_unique<zelt::TZeltGNRE>()) {
  // The printer is built over the engine before any workflow, and its program and PDF folders come
  // from the stored folders with a trailing slash added.
  FImpressora = CriarImpressoraGuias(*FMotor, FDm.Pastas().Programa().toStdString() + "/");
  FImpressora->PathPDF = FDm.Pastas().Pdf().toStdString() + "/";
  const auto log = [this](const QString& l) {
    if (FSaidas.Log) FSaidas.Log(l);
  };
  const auto detalhes = [this](const QString& l) {
    if (FSaidas.Detalhes) FSaidas.Detalhes(l);
  };
  FDados = std::make_unique<TDadosLoteDm>(FDm);
  FGuiasRet =
      std::make_unique<TGuiasRetModel>([this](const QString& c) { return FDm.getDescSituacaoGuia(c); });
  // This callback reads FEnvio only when the engine emits a line, so FEnvio must be created, as it
  // is on the next step, before the engine runs.
  FExecucao =
      std::make_unique<TExecucaoMotor>(*FMotor, [this](const QString& l) { FEnvio->LinhaDoMotor(l); });
  FEnvio =
      std::make_unique<TEnvioLoteGNRE>(*FDados, *FMotor, *FExecucao, dialogos, log, [this] { Configurar(); });
  FResultado =
      std::make_unique<TResultadoLote>(*FDados, *FMotor, *FExecucao, dialogos, *FGuiasRet, log, detalhes);
  FDare = std::make_unique<TLoteDareSP>(FDm, dialogos, log);
  FRegras = std::make_unique<TRegrasLote>(
      FDm.RegrasUF(), *FDados, *FMotor, *FExecucao, dialogos, [this] { return FDm.Parametros().RegrasUF(); },
      log);
  // The GNRE workflow checks each lot against the stored UF rules, for the layout version read
  // from the engine's settings at that moment.
  FEnvio->VerificarRegras = [this](zelt::TGuias& guias, const std::vector<TNotaGuia>& notas) {
    return FRegras->VerificarLote(guias, notas, FMotor->Configuracoes().Geral().VersaoDF());
  };
}

TServicoLotes::~TServicoLotes() {
  // The workflows refer to the engine; the printer and the engine unlink each other.
  FRegras.reset();
  FDare.reset();
  // FGuiasRet and FDados are not reset here, so member destruction frees them after this body,
  // once the engine is already gone.
  FResultado.reset();
  FEnvio.reset();
  FExecucao.reset();
  FImpressora.reset();
  FMotor.reset();
}

// Each call rebuilds the engine settings; ConfigurarComponente receives hooks to unload the
// certificate and change the SSL type, plus a sink that routes its lines through the engine's own
// log.
void TServicoLotes::Configurar() {
  zelt::TZeltGNRE& motor = *FMotor;
  ConfigurarComponente(FDm, motor.Configuracoes(),
                       {[&motor] { motor.SSL().DescarregarCertificado(); },
                        [&motor](zelt::TSSLType t) { motor.SSL().SetSSLType(t); }},
                       [&motor](const std::string& linha) {
                         bool tratado = false;
                         motor.FazerLog(linha, tratado);
                       });
  // Set after ConfigurarComponente, so the CA folder comes from the stored folders on every call.
  motor.SSL().SetPastasCA({FDm.Pastas().CertificadosAC().toStdString()});
}

namespace {

TNotaSemResposta SemResposta(const TNota& n) {
  return {n.Id, n.NumeroNf, n.SerieNf, n.DestUf, n.EnvioSemResposta};
}

}  // namespace

// Only notes whose EnvioSemResposta is set are listed, in the order NotasPorId returns them.
std::vector<TNotaSemResposta> TServicoLotes::NotasSemResposta(const std::vector<int>& idsNotas) {
  std::vector<TNotaSemResposta> lista;
  for (const TNota& n : FDm.Notas().NotasPorId(idsNotas))
    if (!n.EnvioSemResposta.isNull()) lista.push_back(SemResposta(n));
  return lista;
}

std::vector<TTentativa> TServicoLotes::TentativasSemResposta() {
  return FDm.Tentativas().TentativasEmDuvida();
}

bool TServicoLotes::MarcarNaoChegouAoPortal(int id) {
  const std::optional<TTentativa> t = FDm.Tentativas().Tentativa(id);
  // Only an attempt in doubt or still marked as sending can be closed; an unknown id or any other
  // state returns false with nothing written.
  if (!t || (t->Estado != TEstadoTentativa::EmDuvida && t->Estado != TEstadoTentativa::Enviando))
    return false;
  const QDateTime agora = QtClock::Now();
  const QString obs = QStringLiteral("Não chegou ao portal: conferido pelo usuário em %1.")
                          .arg(agora.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
  // Closing it as failed-before-sending records the user's confirmation time in the note text.
  FDm.Tentativas().Concluir(id, TEstadoTentativa::FalhouAntes, std::nullopt, obs, agora);
  FDm.GravarLog(QStringLiteral("Envio %1 de %2 marcado como não recebido pelo portal (%3 nota(s)).")
                    .arg(id)
                    .arg(t->DataHora.toString(QStringLiteral("dd/MM/yyyy HH:mm")))
                    .arg(t->Notas.size()));
  return true;
}

// Header line, one line per note, a blank line and the advice, joined by newlines; an empty list
// still yields the header and the advice.
QString MensagemNotasSemResposta(const std::vector<TNotaSemResposta>& notas) {
  QStringList linhas{QStringLiteral("Estas notas já foram enviadas ao portal sem que a resposta chegasse:")};
  for (const TNotaSemResposta& n : notas)
    linhas << QStringLiteral("Nota %1 série %2 (%3): %4")
                  .arg(n.NumeroNf, n.SerieNf, n.DestUf, TextoEnvioSemResposta(n.EnvioSemResposta));
  linhas << QString()
         << QStringLiteral(
                "O portal pode ter recebido esse lote. Consulte o portal antes de enviar de novo, para "
                "não pagar a mesma guia duas vezes.");
  return linhas.join(u'\n');
}

TEnvioLote TServicoLotes::Enviar(const std::vector<int>& idsNotas, const TDadosEmitente& emitente,
                                 const QString& ufs, bool reenviarSemResposta) {
  TEnvioLote envio;
  envio.DareSP = EnvioPorDareSP(ufs);
  std::vector<TNota> notas = FDm.Notas().NotasPorId(idsNotas);
  // Erasing advances the iterator, so each branch either increments it or takes erase's result.
  for (auto it = notas.begin(); it != notas.end();) {
    // A note another send holds right now is left to the reservation, which
    // names who sends it.
    if (it->EnvioSemResposta.isNull() ||
        it->EstadoEnvioSemResposta == TextoEstado(TEstadoTentativa::Enviando)) {
      ++it;
      continue;
    }
    const QString nota = QStringLiteral("Nota %1 série %2 (%3)").arg(it->NumeroNf, it->SerieNf, it->DestUf);
    const QString envioAnterior = TextoEnvioSemResposta(it->EnvioSemResposta).toLower();
    if (reenviarSemResposta) {
      // With the user's consent the note stays in the lot and only a log line records the earlier
      // attempt.
      FDm.GravarLog(QStringLiteral("%1 enviada de novo a pedido do usuário (%2).").arg(nota, envioAnterior));
      ++it;
      continue;
    }
    envio.Retidas.push_back(SemResposta(*it));
    const QString linha = QStringLiteral("%1 deixada fora do lote: %2.").arg(nota, envioAnterior);
    if (FSaidas.Log) FSaidas.Log(linha);
    FDm.GravarLog(linha);
    it = notas.erase(it);
  }
  // Everything was held back: the result is refused before any attempt is recorded, so IdTentativa
  // stays 0.
  if (notas.empty()) {
    envio.Desfecho = TDesfechoEnvio::Recusado;
    return envio;
  }
  std::vector<int> ids;
  for (const TNota& n : notas) ids.push_back(n.Id);
  // The attempt is labelled with the DARE-SP send code or "GNRE" and the configured environment
  // code.
  TRegistroTentativa tentativa(FDm.Tentativas(), ids, envio.DareSP ? kCodEnvioDareSP : QStringLiteral("GNRE"),
                               FDm.Parametros().CodAmbiente());
  // The notes are reserved before the lot is composed: a note another clerk
  // is sending is left out here, never posted twice.
  for (const TNotaReservada& r : tentativa.Reservar()) {
    const auto it =
        std::find_if(notas.begin(), notas.end(), [&](const TNota& n) { return n.Id == r.IdNota; });
    // A reservation for an id no longer in the list is ignored.
    if (it == notas.end()) continue;
    const QString linha = MensagemNotaEmOutroEnvio(it->NumeroNf, it->SerieNf, r);
    if (FSaidas.Log) FSaidas.Log(linha);
    FDm.GravarLog(linha);
    envio.EmOutroEnvio.push_back(r);
    notas.erase(it);
  }
  // Every remaining note belonged to another send; the attempt is left to LiberarSeNaoEnviou only
  // on the path below, so here it simply returns refused.
  if (notas.empty()) {
    envio.Desfecho = TDesfechoEnvio::Recusado;
    return envio;
  }
  // On any exception the reservation is released first and the exception is passed on unchanged.
  try {
    EnviarReservadas(envio, tentativa, notas, emitente);
  } catch (...) {
    LiberarSeNaoEnviou(tentativa);
    throw;
  }
  // Also runs after a normal return, releasing the notes when the workflow refused the lot before
  // any request left.
  LiberarSeNaoEnviou(tentativa);
  envio.IdTentativa = tentativa.Id();
  return envio;
}

void TServicoLotes::LiberarSeNaoEnviou(TRegistroTentativa& tentativa) {
  // Reserved but no body left this machine: the notes are free again.
  if (tentativa.SoReservada())
    tentativa.Concluir(TEstadoTentativa::FalhouAntes, std::nullopt,
                       QStringLiteral("O lote não foi enviado."));
}

void TServicoLotes::EnviarReservadas(TEnvioLote& envio, TRegistroTentativa& tentativa,
                                     const std::vector<TNota>& notas, const TDadosEmitente& emitente) {
  if (envio.DareSP) {
    // A negative result from the workflow becomes 0, which TEnvioLote reads as no lot recorded;
    // for example -1 gives IdLote 0.
    envio.IdLote = std::max(0, FDare->EnviarLoteDareSP(emitente, notas, &tentativa));
    envio.Desfecho = FDare->Desfecho();
  } else {
    std::vector<TNotaGuia> guias;
    for (const TNota& n : notas) guias.push_back(NotaGuia(n));
    // A copy, since the GNRE workflow takes the issuer data as mutable.
    TDadosEmitente dadosEmitente = emitente;
    envio.IdLote = std::max(0, FEnvio->EnviarLoteGNRE(guias, dadosEmitente, &tentativa));
    envio.Desfecho = FEnvio->Desfecho();
    // RetidasPorRegras returns positions into the guide list, which was built one guide per note
    // in the same order, so each position maps back to notas and its id.
    for (std::size_t pos : FEnvio->RetidasPorRegras()) envio.ForaDasRegras.push_back(notas[pos].Id);
  }
}

QString MensagemNotaEmOutroEnvio(const QString& numeroNf, const QString& serieNf,
                                 const TNotaReservada& reserva) {
  // Three wordings: a lot already received by the portal (station with full date and time), an
  // unknown station, or a station sending since a time of day.
  if (reserva.Estado == TEstadoTentativa::Recebido)
    return QStringLiteral(
               "A nota %1 série %2 está num lote recebido pelo portal (%3, %4) ainda sem resultado: "
               "consulte o lote antes de enviá-la de novo.")
        .arg(numeroNf, serieNf, reserva.Estacao,
             reserva.DataHora.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
  if (reserva.Estacao.isEmpty())
    return QStringLiteral("A nota %1 série %2 já está sendo enviada por outra estação.")
        .arg(numeroNf, serieNf);
  return QStringLiteral("A nota %1 série %2 já está sendo enviada por %3 desde %4")
      .arg(numeroNf, serieNf, reserva.Estacao, reserva.DataHora.toString(QStringLiteral("HH:mm")));
}

QStringList TServicoLotes::UfsDasNotas() {
  QStringList ufs;
  // The stored UF list is split on CRLF and trimmed; only UFs known to GNRE are kept, each once,
  // in first-seen order.
  for (const QString& uf : FDm.Notas().getListaUfsNotas().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
    if (UfsGNRE().contains(uf.trimmed()) && !ufs.contains(uf.trimmed())) ufs << uf.trimmed();
  return ufs.isEmpty() ? UfsGNRE() : ufs;
}

std::vector<TRegrasObtidas> TServicoLotes::AtualizarRegras(const QStringList& ufs) {
  Configurar();
  // The engine is configured first; an empty list falls back to UfsDasNotas.
  return FRegras->Atualizar(ufs.isEmpty() ? UfsDasNotas() : ufs);
}

bool TServicoLotes::ConsultarLote(int id) {
  const std::optional<TLoteAtual> lote = FDados->LocalizarLote(id);
  // An unknown lot returns false before the engine is configured.
  if (!lote) return false;
  Configurar();
  FResultado->ConsultarLote(*lote);
  return true;
}

}  // namespace quarvo
