/*
 * Runs the issuance of a DARE-SP lot, from the notes to the recorded result. MontarLoteDare builds
 * the request and refills the data module's NotasLoteDare list, whose rows carry NumItem equal to
 * their position. EnviarLoteDareSP posts the request. On success it records the lot, copies each
 * reply item into the row with the same index through AtualizarItemDare, unpacks the PDFs, and
 * writes the notes' situations and the JSON summary through GravarSituacaoDare. The list is shared
 * state, so building must come before updating and writing situations.
 */
#include "LoteDareSP.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

#include "core/DialogService.h"
#include "core/QtClock.h"
#include "data/TNotasModel.h"
#include "data/TdmPrinc.h"
#include "lots/NotaGuia.h"
#include "lots/RegistroTentativa.h"
#include "lots/ServicoLotes.h"
#include "lots/dare/DareJson.h"
#include "lots/dare/DarePastas.h"
#include "lots/dare/DareServico.h"
#include "lots/dare/DareZip.h"
#include "text/Rotinas.h"

namespace quarvo {

namespace {

const QString kErro = QStringLiteral("*** ERRRO ***");

// Copies only the fields the DARE item needs from a grid note.
TNotaGuia NotaDare(const TNota& n) {
  TNotaGuia g;
  g.NumeroNf = n.NumeroNf;
  g.SerieNf = n.SerieNf;
  g.DestUf = n.DestUf;
  g.DataEmissao = n.DataEmissao;
  g.ValorIcmsUfDest = n.ValorIcmsUfDest;
  g.ValorFcp = n.ValorFcp;
  return g;
}

// The due date in the summary is the date part only, followed by a fixed midnight time with offset
// -00:00, whatever time the stored value held.
QString Vencimento(const QDateTime& d) {
  return d.date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00.000-00:00");
}

// Rows whose Selec flag is set, in grid order; an empty vector when none is marked.
std::vector<TNota> NotasMarcadas(const TNotasModel& notas) {
  std::vector<TNota> marcadas;
  for (int i = 0; i < notas.rowCount(); ++i)
    if (notas.Selec(i)) marcadas.push_back(notas.Linha(i));
  return marcadas;
}

}  // namespace

TLoteDareSP::TLoteDareSP(TdmPrinc& dm, IDialogService& dialogos, std::function<void(const QString&)> log)
    : FDm(dm), FDialogos(dialogos), FLog(std::move(log)) {}

QString TLoteDareSP::PastaCA() const { return FDm.Pastas().CertificadosAC(); }

nlohmann::ordered_json TLoteDareSP::MontarLoteDare(const TDadosEmitente& emitente) {
  return MontarLoteDare(emitente, NotasMarcadas(*FDm.Notas().Lista()));
}

nlohmann::ordered_json TLoteDareSP::MontarLoteDare(const TDadosEmitente& emitente,
                                                   const std::vector<TNota>& notas) {
  // The list is cleared first so a lot never carries rows of an earlier build. NumItem takes the
  // size before the push, giving 0, 1, 2… in the same order as the request items.
  auto& lista = FDm.Lotes().NotasLoteDare();
  lista.clear();
  const QDate hoje = QtClock::Now().date();
  nlohmann::ordered_json itens = nlohmann::ordered_json::array();
  for (const TNota& n : notas) {
    itens.push_back(MontarItemDare(emitente, NotaDare(n), hoje));
    TNFEnvioLote linha;
    linha.NumItem = static_cast<int>(lista.size());
    linha.Id = n.Id;
    // Number and series are normalized with ZerosEsquerda to widths 9 and 3. These values are the
    // keys GravarSituacaoDare later hands to GravarStatusNotas.
    linha.Numero = ZerosEsquerda(n.NumeroNf, 9);
    linha.Serie = ZerosEsquerda(n.SerieNf, 3);
    linha.DestUf = n.DestUf;
    lista.push_back(linha);
  }
  return MontarCorpoDare(std::move(itens));
}

void TLoteDareSP::AtualizarItemDare(int indice, const nlohmann::json& item) {
  auto& lista = FDm.Lotes().NotasLoteDare();
  // Reply items are matched to rows by position only. An index with no row, as when the reply
  // holds more items than the request, is ignored.
  auto it = std::find_if(lista.begin(), lista.end(), [&](const TNFEnvioLote& l) { return l.NumItem == indice; });
  if (it == lista.end()) return;
  // If any of these members is missing, TextoMembroDare throws. That leaves the row partly updated
  // and ends the issuance in the caller's catch.
  it->DareValor = StrToCurrPonto(TextoMembroDare(item, "valorTotal"));
  it->DareVencto = QtClock::ToQDateTime(StrISOToDateTime(TextoMembroDare(item, "dataVencimento")));
  it->DareCodBarras = TextoMembroDare(item, "codigoBarra44");
  it->DareLinhaDig = TextoMembroDare(item, "codigoBarra48");
  it->DareNumControle = TextoMembroDare(item, "numeroControleDarePrincipal");
}

QString TLoteDareSP::GravarSituacaoDare(int idLote, const QString& situacao) {
  // A copy is sorted by NumItem, so the summary follows request order without reordering the
  // shared list.
  auto lista = FDm.Lotes().NotasLoteDare();
  std::sort(lista.begin(), lista.end(), [](const auto& a, const auto& b) { return a.NumItem < b.NumItem; });
  nlohmann::ordered_json resumo = nlohmann::ordered_json::array();
  for (const TNFEnvioLote& l : lista) {
    FDm.Notas().GravarStatusNotas(l.Numero, l.Serie, l.DestUf, situacao, idLote);
    // Only situation "0" builds summary objects. Any other situation updates the notes and returns
    // an empty string without writing a file.
    if (situacao != QStringLiteral("0")) continue;
    nlohmann::ordered_json o;
    o["numNF"] = l.Numero.toStdString();
    o["serieNF"] = l.Serie.toStdString();
    o["destUF"] = l.DestUf.toStdString();
    o["idLoteEnvio"] = std::to_string(idLote);
    o["valorDare"] = l.DareValor.ToDouble();
    o["dataVencimentoDare"] = Vencimento(l.DareVencto).toStdString();
    o["codBarrasDare"] = l.DareCodBarras.toStdString();
    o["linhaDigitavelDare"] = l.DareLinhaDig.toStdString();
    o["numControleDare"] = l.DareNumControle.toStdString();
    resumo.push_back(std::move(o));
  }
  if (resumo.empty()) return {};
  const QString texto = QString::fromStdString(resumo.dump());
  SalvarJsonDareSP(texto, idLote);
  return texto;
}

void TLoteDareSP::SalvarJsonDareSP(const QString& texto, int idLote) {
  // The file goes to the current month's folder, not the lot's, named "<idLote>-pro-rec.json". It
  // replaces any existing file, and a CRLF ends the text.
  const QString nome = getDirJsonDareSP(FDm.Pastas().Dados(), QtClock::Now().date()) + QLatin1Char('/') +
                       QString::number(idLote) + QStringLiteral("-pro-rec.json");
  QFile f(nome);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write((texto + QStringLiteral("\r\n")).toUtf8()) < 0)
    throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                                 .arg(QDir::toNativeSeparators(nome), f.errorString())
                                 .toStdString());
}

int TLoteDareSP::EnviarLoteDareSP(const TDadosEmitente& emitente) {
  return EnviarLoteDareSP(emitente, NotasMarcadas(*FDm.Notas().Lista()));
}

int TLoteDareSP::EnviarLoteDareSP(const TDadosEmitente& emitente, const std::vector<TNota>& notas,
                                  TRegistroTentativa* tentativa) {
  // resultado stays 0 until the lot row exists. The final catch uses that to tell a failure before
  // recording from one after it.
  int resultado = 0;
  FDesfecho = TDesfechoEnvio::Recusado;
  // The environment is read once and used both for the endpoint and for the recorded lot.
  FCodAmbiente = FDm.Parametros().CodAmbiente();
  const nlohmann::ordered_json corpo = MontarLoteDare(emitente, notas);
  const QString texto = QString::fromStdString(corpo.dump());
  // On record before anything leaves; a failure to write it sends nothing.
  if (tentativa) tentativa->Iniciar(texto.toUtf8());
  // Once the body may have been delivered, an unread or unexpected reply leaves the attempt in doubt.
  TEstadoTentativa estado = TEstadoTentativa::FalhouAntes;
  QString obs;
  Log(QStringLiteral("Enviando Lote Dare - SP..."));
  try {
    THttpResp resp;
    try {
      resp = EnviarRequisicaoDare(EnderecoServicoDare(FDm, FCodAmbiente), texto, PastaCA());
    } catch (const EComunicacaoDare& e) {
      // Only a failure after the body may have left turns the attempt into doubt; otherwise it
      // stays FalhouAntes. The rethrow reaches the outer catch, which marks an environment
      // failure.
      if (e.CorpoEnviado) estado = TEstadoTentativa::EmDuvida;
      throw;
    }
    estado = TEstadoTentativa::EmDuvida;
    if (resp.StatusCode != 200) {
      // The service answered with an error status: nothing was issued.
      estado = TEstadoTentativa::Recusado;
      obs = QStringLiteral("Cód. Status: ") + QString::number(resp.StatusCode);
      Log(kErro);
      Log(QStringLiteral("Cód. Status: ") + QString::number(resp.StatusCode));
      // Status 500 is the only error status counted as the environment's; every other non-200
      // status leaves FDesfecho at Recusado.
      if (resp.StatusCode == 500) {
        Log(QStringLiteral("Erro 500 é falha de conexão tente novamente."));
        FDesfecho = TDesfechoEnvio::FalhaAmbiente;
      }
      if (tentativa) tentativa->Concluir(estado, std::nullopt, obs);
      return 0;
    }
    Log(QStringLiteral("Processando retorno do Lote Dare - SP..."));
    // Parsing without exceptions yields a discarded value on bad text, which becomes the message
    // below. Both throws end in the catch with the attempt still in doubt.
    const nlohmann::json retorno = nlohmann::json::parse(resp.RespStr.toStdString(), nullptr, false);
    if (retorno.is_discarded() || !retorno.is_object())
      throw std::runtime_error("a resposta do serviço DARE-SP não pôde ser lida.");
    if (!retorno.contains("erro")) throw std::runtime_error("Value 'erro' not found");
    const nlohmann::json& erro = retorno.at("erro");
    // The lot counts as accepted only when erro.estaOk is a true boolean. A missing member,
    // another type or false all count as a refusal.
    const bool ok = erro.is_object() && erro.contains("estaOk") && erro.at("estaOk").is_boolean() &&
                    erro.at("estaOk").get<bool>();
    if (!ok) {
      const nlohmann::json mensagens =
          erro.is_object() && erro.contains("mensagens") ? erro.at("mensagens") : nlohmann::json::array();
      estado = TEstadoTentativa::Recusado;
      Log(kErro);
      if (mensagens.empty()) {
        // A refusal that names no reason says so, and the notes stay as they were.
        obs = QStringLiteral("O serviço DARE-SP recusou o lote sem informar o motivo.");
        Log(obs);
        if (tentativa) tentativa->Concluir(estado, std::nullopt, obs);
        return 0;
      }
      for (const auto& m : mensagens) {
        const QString linha =
            m.is_string() ? QString::fromStdString(m.get<std::string>()) : QString::fromStdString(m.dump());
        Log(linha);
        if (obs.isEmpty()) obs = linha;
      }
      if (tentativa) tentativa->Concluir(estado, std::nullopt, obs.left(400));
      // The notes built for this request get situation "1" with lot id 0. No summary file is
      // written for this situation.
      GravarSituacaoDare(0, QStringLiteral("1"));
      return 0;
    }
    // Without the items the service issued, nothing can be recorded: the notes stay as they were.
    if (!retorno.contains("itensParaGeracao") || !retorno.at("itensParaGeracao").is_array())
      throw std::runtime_error("a resposta do serviço DARE-SP não traz \"itensParaGeracao\".");

    QDateTime agora = QtClock::Now();
    // The lot row is recorded only after the reply has proved usable, with the receipt number from
    // getNumReciboDareSP. From here on, a failure keeps resultado and the Gravado outcome.
    const int idLote =
        FDm.Lotes().GravarLoteEnvio(agora, FCodAmbiente, kCodEnvioDareSP, FDm.Lotes().getNumReciboDareSP());
    resultado = idLote;
    FDesfecho = TDesfechoEnvio::Gravado;
    estado = TEstadoTentativa::Recebido;
    // The attempt is concluded as received at once, so a later failure while unpacking or writing
    // is only logged and does not change it.
    if (tentativa) tentativa->Concluir(estado, idLote);
    const nlohmann::json& itens = retorno.at("itensParaGeracao");
    int n = 0;
    for (const auto& item : itens) {
      // n counts reply items from 0, matching the NumItem given when the request was built. Each
      // item is also stored whole as its JSON text, keyed by its main control number.
      AtualizarItemDare(n++, item);
      FDm.Lotes().GravarLoteItens(idLote, TextoMembroDare(item, "numeroControleDarePrincipal"),
                                  kCodEnvioDareSP, kCodEnvioDareSP, QString(),
                                  QString::fromStdString(item.dump()));
    }
    const QString pasta = getDirPdfDareSP(FDm.Pastas().Dados(), idLote);
    // A missing zipDownload member or a corrupt zip throws after the lot is recorded; the function
    // still returns the lot id.
    const QStringList recusadas = ExtrairZipDareSP(TextoMembroDare(retorno, "zipDownload"), pasta, idLote);
    for (const QString& nome : recusadas)
      Log(QStringLiteral("Arquivo \"%1\" do ZIP do Lote Dare SP recusado: o nome aponta para fora da pasta do lote.").arg(nome));
    // The returned summary is also stored with the lot's return row, along with the PDF folder.
    const QString resumo = GravarSituacaoDare(idLote, QStringLiteral("0"));
    FDm.Lotes().GravarLoteRet(idLote, QStringLiteral("200"), QString(), resumo, pasta);
    Log(QStringLiteral("Lote Dare SP: %1 gerado com sucesso.").arg(idLote));
  } catch (const std::exception& e) {
    // An exception after the lot was recorded keeps the Gravado outcome. Before that point, any
    // exception counts as the environment's failure.
    if (resultado == 0) FDesfecho = TDesfechoEnvio::FalhaAmbiente;
    Log(kErro);
    Log(QStringLiteral("Erro: ") + QString::fromUtf8(e.what()));
    obs = QString::fromUtf8(e.what()).left(400);
  }
  // An attempt that no branch above concluded ends here, with the state reached so far and the
  // exception's text cut to 400 characters.
  if (tentativa && tentativa->Estado() == TEstadoTentativa::Enviando)
    tentativa->Concluir(estado, std::nullopt, obs);
  return resultado;
}

std::vector<TGuiaDareExibida> TLoteDareSP::ExibirGuiasDareSP(int idLote) {
  const std::vector<TDadosGuiaDareSP> linhas = FDm.Lotes().AbrirDadosGuiaDareSP(idLote);
  std::vector<TGuiaDareExibida> guias;
  // When present, the first row's stored summary text is written to the summary file again, in the
  // current month's folder.
  if (!linhas.empty() && !linhas.front().TxtJson.isEmpty()) SalvarJsonDareSP(linhas.front().TxtJson, idLote);
  for (const auto& l : linhas) guias.push_back({l.NumeroNf, l.SerieNf, l.ValorGuia, l.DestUf, l.SituacaoGuia});
  return guias;
}

void TLoteDareSP::SalvarPdfsLote(int idLote, const QString& pasta) {
  int n = 0;
  for (const TLoteEnvioRetPdf& pdf : FDm.Lotes().AbrirLoteRetPdf(idLote)) {
    ++n;
    // Stored PDFs are numbered from 1 in the order the lot returns them: lot 7 gives
    // "Lote_7_1.pdf", "Lote_7_2.pdf". A short write counts as a failure.
    const QString nome = pasta + QStringLiteral("/Lote_%1_%2.pdf").arg(idLote).arg(n);
    QFile f(nome);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(pdf.Pdf) != pdf.Pdf.size())
      throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                                   .arg(QDir::toNativeSeparators(nome), f.errorString())
                                   .toStdString());
  }
}

void TLoteDareSP::AbrirPdfsDareSP(int idLote) {
  const QString pasta = getDirPdfDareSP(FDm.Pastas().Dados(), idLote);
  const QStringList filtro{QStringLiteral("*.pdf")};
  QStringList pdfs = QDir(pasta).entryList(filtro, QDir::Files, QDir::Name);
  // Stored PDFs are written only when the folder has none, so files already there are never
  // replaced. If nothing is stored, nothing is opened.
  if (pdfs.isEmpty()) {
    SalvarPdfsLote(idLote, pasta);
    pdfs = QDir(pasta).entryList(filtro, QDir::Files, QDir::Name);
  }
  for (const QString& arquivo : pdfs) FDialogos.AbrirArquivo(QDir(pasta).filePath(arquivo));
}

}  // namespace quarvo
