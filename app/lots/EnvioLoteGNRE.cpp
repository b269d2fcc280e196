/*
 * Sends one GNRE lot and records how it ended. EnviarLoteGNRE resets the per-send state, applies
 * the settings and composes one guide per note into the engine's guide list. It then checks the
 * lot against the schema files and the optional rule check, and runs the engine's send on
 * TExecucaoMotor's worker thread. A receipt can be recorded twice: by ReciboRecebido, which the
 * constructor hooks to the relayed receipt event, and from the web service's answer after Enviar
 * returns. FIdLoteEnvio, FReciboLido and the engine's count of sent bodies then decide the outcome
 * and the attempt's final state.
 */
#include "EnvioLoteGNRE.h"

#include <QStringList>

#include "DadosLote.h"
#include "ExecucaoMotor.h"
#include "RegistroTentativa.h"
#include "ValidacaoLote.h"
#include "common/Clock.h"
#include "common/Exceptions.h"
#include "core/DialogService.h"
#include "core/QtClock.h"
#include "document/Guias.h"
#include "security/DFeSSL.h"
#include "services/GNREWebServices.h"
#include "services/ZeltGNRE.h"

namespace quarvo {
namespace {

// Production maps to "1"; any other environment maps to "2".
QString CodAmbiente(zelt::TTipoAmbiente a) { return a == zelt::TTipoAmbiente::taProducao ? "1" : "2"; }

// Leaves the engine's guide list empty, the sending flag down and no attempt
// attached, however the send ends.
struct FimEnvio {
  zelt::TZeltGNRE& motor;
  bool& enviando;
  TRegistroTentativa*& tentativa;
  // Runs on every exit from EnviarLoteGNRE, exceptions included. Because the attempt pointer is
  // cleared, a later receipt cannot conclude an attempt that has already ended.
  ~FimEnvio() {
    motor.Guias().Clear();
    enviando = false;
    tentativa = nullptr;
  }
};

}  // namespace

TEnvioLoteGNRE::TEnvioLoteGNRE(IDadosLote& dados, zelt::TZeltGNRE& motor, TExecucaoMotor& execucao,
                               IDialogService& dialogos, std::function<void(const QString&)> aoLog,
                               std::function<void()> configurar)
    : FDados(dados),
      FMotor(motor),
      FExecucao(execucao),
      FDialogos(dialogos),
      FAoLog(std::move(aoLog)),
      FConfigurar(std::move(configurar)) {
  // The hook captures this; the destructor clears it, so the relay never calls a destroyed sender.
  FExecucao.AoReciboLote = [this](const zelt::TReciboLote& r) { ReciboRecebido(r); };
}

TEnvioLoteGNRE::~TEnvioLoteGNRE() { FExecucao.AoReciboLote = nullptr; }

void TEnvioLoteGNRE::LinhaDoMotor(const QString& linha) {
  if (FAoLog) FAoLog(linha);
  FDados.GravarLog(linha);
}

void TEnvioLoteGNRE::ReciboRecebido(const zelt::TReciboLote& recibo) {
  FReciboLido = true;
  const QString numRecibo = QString::fromStdString(recibo.NumeroRecibo).trimmed();
  // Outside a send, or with a blank number, only FReciboLido changes. An answer without a number
  // therefore ends as a refusal, not an environment failure.
  if (FEnviandoLote && !numRecibo.isEmpty()) {
    QDateTime agora = QtClock::Now();
    // `agora` is passed by reference; for a receipt already on record, GravarLoteEnvio replaces it
    // with the stored date.
    FIdLoteEnvio = FDados.GravarLoteEnvio(agora, CodAmbiente(recibo.Ambiente),
                                          QString::number(recibo.CodigoStatus), numRecibo);
    // The attempt follows its receipt at once, so a crash after this leaves nothing in doubt.
    if (FTentativa && FIdLoteEnvio > 0) FTentativa->Concluir(TEstadoTentativa::Recebido, FIdLoteEnvio);
  }
}

std::string TEnvioLoteGNRE::XmlLoteComposto() const {
  const auto& conf = FMotor.Configuracoes();
  std::vector<const zelt::TGNRE*> guias;
  // Holds pointers into the engine's guide list; they stay valid only because the list is not
  // changed before GerarXmlLote returns.
  for (std::size_t i = 0; i < FMotor.Guias().Count(); ++i) guias.push_back(&FMotor.Guias().Items(i).GNRE());
  return GerarXmlLote(
      guias, {conf.Geral().VersaoDF(), conf.Geral().RetirarAcentos(), conf.Geral().RetirarEspacos()});
}

bool TEnvioLoteGNRE::LoteValido(const std::vector<TNotaGuia>& notas) {
  // With validation off in the parameters, every lot passes unchecked.
  if (!FDados.ValidarLote()) return true;
  const auto& conf = FMotor.Configuracoes();
  const TOpcoesXmlLote opcoes{conf.Geral().VersaoDF(), conf.Geral().RetirarAcentos(), conf.Geral().RetirarEspacos()};
  QString msg;
  try {
    const auto erros = ValidarXmlLote(XmlLoteComposto(), opcoes.Versao,
                                      QString::fromStdString(conf.Arquivos().PathSchemas()));
    if (erros.empty()) return true;
    std::vector<TIdentNota> ident;
    // The notes are identified in the same order their guides were composed.
    for (const TNotaGuia& n : notas) ident.push_back({n.NumeroNf, n.SerieNf, n.DestUf});
    msg = MensagemLoteInvalido(erros, ident, opcoes.Versao);
  } catch (const std::exception& e) {
    // A failure of the check itself also refuses the lot and shows its text to the user.
    msg = QString::fromUtf8(e.what());
  }
  // The log box gets one line per message line; the log file gets the whole message on a single
  // line.
  for (const QString& linha : msg.split(u'\n')) FAoLog(linha);
  FDados.GravarLog(QStringLiteral("Lote não enviado: ") + QString(msg).replace(u'\n', u' '));
  FDialogos.Aviso(msg);
  return false;
}

int TEnvioLoteGNRE::EnviarLoteGNRE(const std::vector<TNotaGuia>& notas, TDadosEmitente& emitente,
                                   TRegistroTentativa* tentativa) {
  FEnviandoLote = true;
  FReciboLido = false;
  FIdLoteEnvio = -1;
  // FalhaAmbiente is preset, so an exception that escapes from here on (from FConfigurar,
  // composition or a non-engine error in the send) leaves that outcome.
  FDesfecho = TDesfechoEnvio::FalhaAmbiente;
  FRetidasPorRegras.clear();
  // Declared after the resets, so its destructor undoes them on every later exit.
  FimEnvio fim{FMotor, FEnviandoLote, FTentativa};

  FConfigurar();
  FMotor.Guias().Clear();
  TComposicaoGuia composicao(FDados, emitente);
  // Add() appends an empty guide and composition fills it in place: one guide per note, in note
  // order.
  for (const TNotaGuia& nota : notas) composicao.AdicionarGuiaLote(nota, FMotor.Guias().Add().GNRE());

  if (!LoteValido(notas)) {
    FDesfecho = TDesfechoEnvio::Recusado;
    return -1;
  }
  // The optional rule check removes held-back guides from the list itself. The sent lot and the
  // attempt's stored text both exclude them.
  if (VerificarRegras) {
    const auto retidas = VerificarRegras(FMotor.Guias(), notas);
    if (!retidas) {
      FDesfecho = TDesfechoEnvio::Recusado;
      return -1;
    }
    FRetidasPorRegras = *retidas;
    if (tentativa) tentativa->DeixarDeFora(FRetidasPorRegras);
  }

  // On record before anything leaves; a failure to write it sends nothing.
  if (tentativa) tentativa->Iniciar(QByteArray::fromStdString(XmlLoteComposto()));
  // Attached only after Iniciar, so the receipt handler concludes only an attempt that is on
  // record.
  FTentativa = tentativa;
  // Comparing this count after the send tells whether any request body left the machine.
  const int corposAntes = FMotor.SSL().CorposEnviados();

  QString erro;
  bool enviado = false;
  try {
    // Only engine exceptions are caught here; their text drives the log and the attempt's reason
    // below.
    FExecucao.Executar([&] { enviado = FMotor.Enviar(false); });
  } catch (const zelt::EZeltDFeException& e) {
    erro = QString::fromUtf8(e.what());
  }
  const auto& retorno = FMotor.WebServices().Retorno();
  // When the receipt event already recorded the lot, this records the same receipt again.
  // GravarLoteEnvio then returns the existing id.
  if (enviado) {
    QDateTime agora = QtClock::Now();
    const QString numRecibo = QString::fromStdString(retorno.numeroRecibo).trimmed();
    const QString codStatus = QString::number(retorno.codigo);
    if (!numRecibo.isEmpty() && !codStatus.isEmpty())
      FIdLoteEnvio = FDados.GravarLoteEnvio(agora, CodAmbiente(retorno.Ambiente), codStatus, numRecibo);
  }
  // The error details are logged only when no lot was recorded.
  if (FIdLoteEnvio < 0 && !erro.isEmpty()) {
    FAoLog(QStringLiteral("*** ERRRO ***"));
    FAoLog(erro);
    FAoLog(QStringLiteral("ambiente: ") + CodAmbiente(retorno.Ambiente));
    FAoLog(QStringLiteral("codigo: ") + QString::number(retorno.codigo));
    FAoLog(QStringLiteral("descricao: ") + QString::fromStdString(retorno.descricao));
    FAoLog(QStringLiteral("Recibo: ") + QString::fromStdString(retorno.numeroRecibo));
  }
  // A portal that answered the lot without recording it refused it.
  FDesfecho = FIdLoteEnvio > 0 ? TDesfechoEnvio::Gravado
              : FReciboLido    ? TDesfechoEnvio::Recusado
                               : TDesfechoEnvio::FalhaAmbiente;
  // Only an attempt still Enviando is concluded here, since ReciboRecebido may already have marked
  // it Recebido. Examples: a recorded id gives Recebido; an answer without a number gives Recusado
  // with the portal's description cut to 400 characters; an engine error after a body was sent
  // gives EmDuvida; an error before any body was sent gives FalhouAntes.
  if (tentativa && tentativa->Estado() == TEstadoTentativa::Enviando) {
    if (FIdLoteEnvio > 0)
      tentativa->Concluir(TEstadoTentativa::Recebido, FIdLoteEnvio);
    else if (FReciboLido)
      tentativa->Concluir(TEstadoTentativa::Recusado, std::nullopt,
                          QString::fromStdString(retorno.descricao).left(400));
    else if (FMotor.SSL().CorposEnviados() > corposAntes)
      // The body may have been delivered and no receipt was read: the portal may hold the lot.
      tentativa->Concluir(TEstadoTentativa::EmDuvida, std::nullopt, erro.left(400));
    else
      tentativa->Concluir(TEstadoTentativa::FalhouAntes, std::nullopt, erro.left(400));
  }
  // -1 unless a receipt with a number was recorded.
  return FIdLoteEnvio;
}

}  // namespace quarvo
