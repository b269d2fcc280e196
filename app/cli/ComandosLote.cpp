// "enviar" and "consultar": the lot workflow of the guide and lot tabs without a window.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <set>

#include "Comandos.h"
#include "DialogosCli.h"
#include "SaidaCli.h"
#include "SessaoCli.h"
#include "TabelaTexto.h"
#include "core/QtClock.h"
#include "data/TListasModel.h"
#include "data/TNotasModel.h"
#include "data/TdmPrinc.h"
#include "lots/ConfigurarComponente.h"
#include "lots/GuiasRetModel.h"
#include "lots/SelecaoNotas.h"
#include "lots/ServicoLotes.h"
#include "lots/dare/LoteDareSP.h"

namespace quarvo::cli {
namespace {

// The code a lot's result gives: processed with every guide in situation 0
// is done, anything else a refusal the office has to look at.
struct TRelatoLote {
  // Starts as csConcluido; the report functions set it. Json is the lot's object in the command's
  // output.
  int Codigo = csConcluido;
  QJsonObject Json;
};

// The lot row of the current environment with id `id` (the lot list reopened on it).
std::optional<TLoteEnvio> LocalizarLoteEnvio(TdmPrinc& dm, int id) {
  // This leaves the shared lot list opened on this one id.
  dm.Lotes().AbrirLoteEnvio(QDate(), dm.Parametros().CodAmbiente(), QString::number(id));
  TLoteEnvioModel& lotes = *dm.Lotes().Lista();
  const auto linha = lotes.Localizar([id](const TLoteEnvio& l) { return l.Id == id; });
  if (!linha) return std::nullopt;
  return lotes.Linha(*linha);
}

int LerNumeroLote(const QString& texto) {
  bool ok = false;
  const int id = texto.trimmed().toInt(&ok);
  if (!ok || id <= 0) throw EFimComando(csUso, QStringLiteral("Número de lote inválido: \"%1\".").arg(texto));
  return id;
}

// The fields shared by GNRE and DARE guide rows.
QJsonObject GuiaJson(const QString& numero, const QString& serie, const QString& uf, const QString& situacao,
                     const QString& situacaoTexto, double valor) {
  QJsonObject g;
  g[QStringLiteral("numero")] = numero;
  g[QStringLiteral("serie")] = serie;
  g[QStringLiteral("uf")] = uf;
  g[QStringLiteral("situacao")] = situacao;
  g[QStringLiteral("situacaoTexto")] = situacaoTexto;
  g[QStringLiteral("valor")] = valor;
  return g;
}

QJsonObject NotaJson(const TNota& n) {
  QJsonObject o;
  o[QStringLiteral("id")] = n.Id;
  o[QStringLiteral("numero")] = n.NumeroNf;
  o[QStringLiteral("serie")] = n.SerieNf;
  o[QStringLiteral("uf")] = n.DestUf;
  return o;
}

// Receipt, result and returned guides of a GNRE lot as processed last.
TRelatoLote RelatarLoteGNRE(TSessaoCli& s, int id, bool json) {
  TdmPrinc& dm = s.Dm();
  TRelatoLote r;
  const std::optional<TLoteEnvio> lote = LocalizarLoteEnvio(dm, id);
  // The lot's return row is read after the lot row. codRetorno stays empty when there is no
  // return. Both callers run ConsultarLote just before this, and the guide rows read here come
  // from the lot service.
  dm.Lotes().AbrirLoteEnvioRet(id);
  const QString codRetorno = dm.Lotes().LoteRet() ? dm.Lotes().LoteRet()->CodRetorno : QString();
  const auto& guias = s.Lotes().GuiasRet().Linhas();
  r.Json[QStringLiteral("id")] = id;
  r.Json[QStringLiteral("tipo")] = QStringLiteral("GNRE");
  r.Json[QStringLiteral("recibo")] = lote ? lote->NumRecibo : QString();
  r.Json[QStringLiteral("codEnvio")] = lote ? lote->CodEnvio : QString();
  r.Json[QStringLiteral("codRetorno")] = codRetorno;
  QJsonArray lista;
  // In JSON mode nothing is printed here; the caller writes the object.
  if (!json) {
    Resultado(QStringLiteral("Lote %1: recibo %2, código de envio %3")
                  .arg(id)
                  .arg(lote ? lote->NumRecibo : QString(), lote ? lote->CodEnvio : QString()));
    Resultado(codRetorno.isEmpty() ? QStringLiteral("Resultado: lote sem retorno processado")
                                   : QStringLiteral("Resultado: %1").arg(codRetorno));
  }
  TTabelaTexto tabela({"Sit. Guia", "UF", "Núm. NF", "Série", "Valor", "Identif. Guia", "Observação"}, {4});
  // Starts false for an empty guide list, so a GNRE lot with no guides never counts as done.
  // Otherwise every guide must have situation "0".
  bool todasProcessadas = !guias.empty();
  for (const TGuiaRet& g : guias) {
    const QString sit = dm.getDescSituacaoGuia(g.SIT_GUIA);
    todasProcessadas = todasProcessadas && g.SIT_GUIA == QLatin1String("0");
    tabela.Linha({sit, g.UF_FAV, g.NUM_NF, g.SER_NF, FormatarValor(g.VALOR.ToDouble()), g.IDENTIF_GUIA, g.OBS});
    QJsonObject o = GuiaJson(g.NUM_NF, g.SER_NF, g.UF_FAV, g.SIT_GUIA, sit, g.VALOR.ToDouble());
    o[QStringLiteral("identificador")] = g.IDENTIF_GUIA;
    o[QStringLiteral("observacao")] = LinhasTerminal(g.OBS);
    lista.append(o);
  }
  r.Json[QStringLiteral("guias")] = lista;
  if (!json && !guias.empty()) tabela.Escrever();

  // The outcomes are: an empty code gives csAmbiente; "400" or "401" gives csRecusa with a retry
  // hint; "402" with every guide at "0" keeps csConcluido; anything else gives csRecusa. Example:
  // "402" with guides "0" and "1" gives csRecusa.
  if (codRetorno.isEmpty()) {
    // The result could not be fetched (the service or the network failed after the receipt).
    r.Codigo = csAmbiente;
    Progresso(QStringLiteral("O resultado do lote %1 não foi obtido; consulte mais tarde com \"Quarvo_GNRE "
                             "consultar %1\".").arg(id));
  } else if (codRetorno == QLatin1String("401") || codRetorno == QLatin1String("400")) {
    r.Codigo = csRecusa;
    Progresso(QStringLiteral("O lote %1 ainda está em processamento no portal; consulte mais tarde com "
                             "\"Quarvo_GNRE consultar %1\".").arg(id));
  } else if (codRetorno != QLatin1String("402") || !todasProcessadas) {
    r.Codigo = csRecusa;
  }
  r.Json[QStringLiteral("codigoSaida")] = r.Codigo;
  return r;
}

// Nothing is queried from the portal here: the return code comes from the lot row and the guides
// from the stored DARE data.
TRelatoLote RelatarLoteDare(TSessaoCli& s, TLoteDareSP& dare, int id, bool json) {
  TdmPrinc& dm = s.Dm();
  TRelatoLote r;
  const std::optional<TLoteEnvio> lote = LocalizarLoteEnvio(dm, id);
  r.Json[QStringLiteral("id")] = id;
  r.Json[QStringLiteral("tipo")] = kCodEnvioDareSP;
  r.Json[QStringLiteral("recibo")] = lote ? lote->NumRecibo : QString();
  r.Json[QStringLiteral("codRetorno")] = lote ? lote->CodRetorno : QString();
  if (!json) Resultado(QStringLiteral("Lote %1 (DARE-SP): recibo %2").arg(id).arg(lote ? lote->NumRecibo : QString()));
  TTabelaTexto tabela({"Sit. Guia", "UF", "Núm. NF", "Série", "Valor"}, {4});
  QJsonArray lista;
  // Starts true, so a DARE lot with no guides listed gives csConcluido.
  bool todasProcessadas = true;
  for (const TGuiaDareExibida& g : dare.ExibirGuiasDareSP(id)) {
    const QString sit = dm.getDescSituacaoGuia(g.SituacaoGuia);
    todasProcessadas = todasProcessadas && g.SituacaoGuia == QLatin1String("0");
    tabela.Linha({sit, g.DestUf, g.NumeroNf, g.SerieNf, FormatarValor(g.Valor.ToDouble())});
    lista.append(GuiaJson(g.NumeroNf, g.SerieNf, g.DestUf, g.SituacaoGuia, sit, g.Valor.ToDouble()));
  }
  r.Json[QStringLiteral("guias")] = lista;
  if (!json && !lista.isEmpty()) tabela.Escrever();
  r.Codigo = todasProcessadas ? csConcluido : csRecusa;
  r.Json[QStringLiteral("codigoSaida")] = r.Codigo;
  return r;
}

// A lot that was not recorded: our own check or the service refused it
// (business), or the certificate, network or service failed before an answer
// (environment).
int CodigoSaida(TDesfechoEnvio desfecho) {
  // Only FalhaAmbiente maps to csAmbiente; every other outcome maps to csRecusa.
  return desfecho == TDesfechoEnvio::FalhaAmbiente ? csAmbiente : csRecusa;
}

// Runs a lot service call; a malformed stored setting ends the command as an environment fault.
template <typename F>
auto ComConfiguracao(F chamada) {
  // It returns whatever the call returns. Only EConversaoParametro is converted; other exceptions
  // pass on.
  try {
    return chamada();
  } catch (const EConversaoParametro& e) {
    throw EFimComando(csAmbiente, QStringLiteral("Configuração inválida: ") + QString::fromUtf8(e.what()));
  }
}

}  // namespace

int ComandoEnviar(const TArgumentos& a, TSessaoCli& s) {
  const TFiltroNotas f = LerFiltroNotas(a);
  const bool json = a.Tem(QStringLiteral("json"));
  const bool reenviar = a.Tem(QStringLiteral("reenviar-sem-resposta"));
  int retidas = 0;
  TdmPrinc& dm = s.Dm();
  TSelecaoNotas selecao(dm, s.Dialogos());
  QString ufs;
  // This first opening only collects the pending ids. `ufs` receives the UF text used by every lot
  // below.
  const int abertas = AbrirNotasFiltro(s, selecao, f, &ufs);

  // The notes are fixed once: a note the portal refuses stays unprocessed
  // and must not come back in a later lot of the same run.
  std::vector<int> pendentes;
  const TNotasModel& notas = *dm.Notas().Lista();
  // When nothing was opened the model is not read at all. Notes whose guide is already at "0" are
  // skipped.
  for (int i = 0; i < (abertas > 0 ? notas.rowCount() : 0); ++i)
    if (notas.Linha(i).SituacaoGuia != QLatin1String("0")) pendentes.push_back(notas.Linha(i).Id);
  if (pendentes.empty()) {
    if (json) EscreverJson(QJsonArray());
    else Resultado(QStringLiteral("Nenhuma nota a enviar."));
    return csConcluido;
  }

  const int tamanho = TNotasModel::kMaxNotasLote;
  // Ceiling division: if the lot size were 50, 120 pending notes would give 3 lots of 50, 50 and
  // 20.
  const int qtdeLotes = int((pendentes.size() + tamanho - 1) / tamanho);
  int codigo = csConcluido;
  QJsonArray lotes;
  TServicoLotes& servico = s.Lotes();
  for (int k = 0; k < qtdeLotes; ++k) {
    // A lot takes the notes of its share that are still listed as the filter opens now.
    AbrirNotasFiltro(s, selecao, f);
    const auto fim = pendentes.begin() + std::min<std::size_t>(pendentes.size(), (k + 1) * tamanho);
    // Share k covers pendentes from k*tamanho up to the smaller of the end and (k+1)*tamanho. The
    // ids keep the model's order, not the order in pendentes.
    const std::set<int> parte(pendentes.begin() + k * tamanho, fim);
    std::vector<int> ids;
    for (int i = 0; i < notas.rowCount(); ++i)
      if (parte.count(notas.Linha(i).Id)) ids.push_back(notas.Linha(i).Id);
    // A share whose notes all dropped out is skipped with no output and no lot entry.
    if (ids.empty()) continue;
    // An interruption is checked between lots only, never during a send.
    TSessaoCli::VerificarInterrupcao();
    Progresso(
        QStringLiteral("Enviando lote %1 de %2 (%3 notas)...").arg(k + 1).arg(qtdeLotes).arg(ids.size()));
    // Both are cleared so the "erro" text below holds only this lot's log.
    s.Dialogos().LimparMensagens();
    s.LimparLogLotes();
    const TDadosEmitente emitente = selecao.DadosEmitente();
    // A GNRE lot is recorded in the lot list of today.
    if (!EnvioPorDareSP(ufs))
      dm.Lotes().AbrirLoteEnvio(QtClock::Today(), dm.Parametros().CodAmbiente(), QString());
    const TEnvioLote envio = ComConfiguracao([&] { return servico.Enviar(ids, emitente, ufs, reenviar); });
    TRelatoLote relato;
    // There are four cases: nothing posted because every note was held back; a DARE lot recorded,
    // reported from stored data; a GNRE lot recorded, queried and then reported; or no lot
    // recorded, with the exit code taken from the outcome and the log given as "erro".
    if (envio.IdTentativa == 0 && !envio.Retidas.empty()) {
      // Every note of this share is held back: nothing was posted.
      relato.Codigo = csRecusa;
      relato.Json[QStringLiteral("tipo")] = envio.DareSP ? kCodEnvioDareSP : QStringLiteral("GNRE");
    } else if (envio.IdLote > 0 && envio.DareSP) {
      relato = RelatarLoteDare(s, servico.Dare(), envio.IdLote, json);
    } else if (envio.IdLote > 0) {
      ComConfiguracao([&] { return servico.ConsultarLote(envio.IdLote); });
      relato = RelatarLoteGNRE(s, envio.IdLote, json);
    } else {
      relato.Codigo = CodigoSaida(envio.Desfecho);
      relato.Json[QStringLiteral("tipo")] = envio.DareSP ? kCodEnvioDareSP : QStringLiteral("GNRE");
      relato.Json[QStringLiteral("erro")] = s.LogLotes().join(QLatin1Char('\n'));
    }
    // A share without a lot id gets a "não enviado" line in text mode.
    if (!relato.Json.contains(QStringLiteral("id")) && !json)
      Resultado(QStringLiteral("Lote %1 de %2 não enviado.").arg(k + 1).arg(qtdeLotes));
    if (!envio.Retidas.empty()) {
      QJsonArray lista;
      for (const TNotaSemResposta& n : envio.Retidas) {
        QJsonObject o;
        o[QStringLiteral("id")] = n.Id;
        o[QStringLiteral("numero")] = n.NumeroNf;
        o[QStringLiteral("serie")] = n.SerieNf;
        o[QStringLiteral("uf")] = n.DestUf;
        o[QStringLiteral("envioSemResposta")] = n.EnvioSemResposta.toString(Qt::ISODate);
        lista.append(o);
      }
      relato.Json[QStringLiteral("notasRetidas")] = lista;
      retidas += int(envio.Retidas.size());
      // Held-back notes raise this lot's code to at least csRecusa without lowering a higher one.
      relato.Codigo = std::max(relato.Codigo, int(csRecusa));
    }
    if (!envio.ForaDasRegras.empty()) {
      // Guides that broke a rule of their UF: not sent, the notes free for another lot.
      QJsonArray lista;
      for (const TNota& n : dm.Notas().NotasPorId(envio.ForaDasRegras)) lista.append(NotaJson(n));
      relato.Json[QStringLiteral("notasForaDasRegras")] = lista;
      relato.Codigo = std::max(relato.Codigo, int(csRecusa));
    }
    relato.Json[QStringLiteral("codigoSaida")] = relato.Codigo;
    lotes.append(relato.Json);
    // The command's code is the highest code of all lots.
    codigo = std::max(codigo, relato.Codigo);
    // Without database, certificate or network the next lots would fail alike.
    if (relato.Codigo == csAmbiente && !relato.Json.contains(QStringLiteral("id"))) break;
  }
  // The hint is given once at the end, with the total over all lots.
  if (retidas > 0)
    Progresso(QStringLiteral(
                  "%1 nota(s) ficaram fora: um envio anterior pode ter chegado ao portal sem resposta. "
                  "Confira no portal; se o lote não estiver lá, use \"Quarvo_GNRE tentativas --nao-chegou "
                  "ID\" ou envie de novo com --reenviar-sem-resposta.")
                  .arg(retidas));
  // One object per lot that reached the reporting step, written only at the end.
  if (json) EscreverJson(lotes);
  return codigo;
}

int ComandoTentativas(const TArgumentos& a, TSessaoCli& s) {
  TServicoLotes& servico = s.Lotes();
  // --nao-chegou marks one attempt and skips the listing. Its id must be a positive integer.
  if (a.Valores.contains(QStringLiteral("nao-chegou"))) {
    const QString texto = a.Valor(QStringLiteral("nao-chegou"));
    bool ok = false;
    const int id = texto.trimmed().toInt(&ok);
    if (!ok || id <= 0)
      throw EFimComando(csUso, QStringLiteral("Número de envio inválido: \"%1\".").arg(texto));
    // When the service does not mark the attempt, the command ends as a refusal.
    if (!servico.MarcarNaoChegouAoPortal(id))
      throw EFimComando(csRecusa, QStringLiteral("O envio %1 não está sem resposta.").arg(id));
    Resultado(QStringLiteral(
                  "Envio %1 marcado como não recebido pelo portal: suas notas podem ser enviadas de novo.")
                  .arg(id));
    return csConcluido;
  }
  const std::vector<TTentativa> lista = servico.TentativasSemResposta();
  if (a.Tem(QStringLiteral("json"))) {
    QJsonArray itens;
    for (const TTentativa& t : lista) {
      QJsonObject o;
      o[QStringLiteral("id")] = t.Id;
      o[QStringLiteral("dataHora")] = t.DataHora.toString(Qt::ISODate);
      o[QStringLiteral("servico")] = t.Servico;
      o[QStringLiteral("ambiente")] = t.Ambiente;
      o[QStringLiteral("estado")] = TextoEstado(t.Estado);
      o[QStringLiteral("estacao")] = t.Estacao;
      o[QStringLiteral("observacao")] = t.Obs;
      QJsonArray notas;
      // Each attempt's note ids are resolved to the notes' number, series and UF.
      for (const TNota& n : s.Dm().Notas().NotasPorId(t.Notas)) notas.append(NotaJson(n));
      o[QStringLiteral("notas")] = notas;
      itens.append(o);
    }
    EscreverJson(itens);
    return csConcluido;
  }
  if (lista.empty()) {
    Resultado(QStringLiteral("Nenhum envio sem resposta."));
    return csConcluido;
  }
  // The text table shows only the number of notes per attempt.
  TTabelaTexto tabela({"Envio", "Data e hora", "Serviço", "Estado", "Notas", "Estação"}, {0, 4});
  for (const TTentativa& t : lista)
    tabela.Linha({QString::number(t.Id), t.DataHora.toString(QStringLiteral("dd/MM/yyyy HH:mm")), t.Servico,
                  TextoEstado(t.Estado), QString::number(t.Notas.size()), t.Estacao});
  tabela.Escrever();
  return csConcluido;
}

int ComandoConsultar(const TArgumentos& a, TSessaoCli& s) {
  const int id = LerNumeroLote(a.Posicionais.at(0));
  const bool json = a.Tem(QStringLiteral("json"));
  TdmPrinc& dm = s.Dm();
  // The lot must exist in the configured environment before anything is queried.
  const std::optional<TLoteEnvio> lote = LocalizarLoteEnvio(dm, id);
  if (!lote)
    throw EFimComando(csRecusa, QStringLiteral("Lote %1 não encontrado no ambiente configurado.").arg(id));
  TRelatoLote relato;
  TServicoLotes& servico = s.Lotes();
  // A DARE lot is reported from stored data only; a GNRE lot is queried at the portal first.
  if (lote->CodEnvio == kCodEnvioDareSP) {
    relato = RelatarLoteDare(s, servico.Dare(), id, json);
  } else {
    ComConfiguracao([&] { return servico.ConsultarLote(id); });
    relato = RelatarLoteGNRE(s, id, json);
  }
  // In text mode the report has already printed everything. The exit code is the report's code.
  if (json) EscreverJson(relato.Json);
  return relato.Codigo;
}

}  // namespace quarvo::cli
