/*
 * Turns a lot's reply into records and a list. ConsultarLote asks the service, and
 * ProcessarRetornoLote then finds the reply file the engine saved in the folder for the lot's
 * date. ProcessarXmlRetLote records the reply as a lot send and result, and AtualizarSituacaoNotas
 * writes each guide's situation onto the matching notes. ExibirRetornoLote then reloads the stored
 * result into the returned-guides model. Progress goes to aoLog, per-guide detail to aoDetalhe.
 */
#include "ResultadoLote.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "DadosLote.h"
#include "ExecucaoMotor.h"
#include "GuiasRetModel.h"
#include "common/Exceptions.h"
#include "core/DialogService.h"
#include "core/QtClock.h"
#include "document/GuiasRetorno.h"
#include "import/XmlDocumento.h"
#include "services/GNREWebServices.h"
#include "services/ZeltGNRE.h"

namespace quarvo {
namespace {

// A stored lot reply; refused with the lot's message when it is not XML.
void CarregarRetorno(TXmlDocumento& doc, const QString& texto) {
  // Only std::runtime_error is replaced by the lot's message; other exception types pass through
  // unchanged.
  try {
    doc.Carregar(texto);
  } catch (const std::runtime_error&) {
    throw std::runtime_error("O retorno do lote não é um XML válido.");
  }
}

const QString kCrLf = QStringLiteral("\r\n");

QString Std2Q(const std::string& s) { return QString::fromStdString(s); }

// The reply file as text: UTF-8, or Windows-1252 bytes when it is not valid UTF-8.
QString LerArquivoTexto(const QString& arquivo) {
  QFile f(arquivo);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = f.readAll();
  QString texto = QString::fromUtf8(bytes);
  // Any U+FFFD after UTF-8 decoding triggers a re-read byte-for-byte as Latin-1. This includes a
  // valid UTF-8 file that already contains U+FFFD as text.
  if (texto.contains(QChar::ReplacementCharacter)) texto = QString::fromLatin1(bytes);
  return texto;
}

// "." is the decimal separator; empty or invalid text gives 0.
double ValorPonto(const QString& texto) {
  bool ok = false;
  const double v = texto.trimmed().toDouble(&ok);
  // "12.50" gives 12.5, while "12,50" or "" give 0.
  return ok ? v : 0.0;
}

}  // namespace

TResultadoLote::TResultadoLote(IDadosLote& dados, zelt::TZeltGNRE& motor, TExecucaoMotor& execucao,
                               IDialogService& dialogos, TGuiasRetModel& guiasRet,
                               std::function<void(const QString&)> aoLog, std::function<void(const QString&)> aoDetalhe)
    : FDados(dados),
      FMotor(motor),
      FExecucao(execucao),
      FDialogos(dialogos),
      FGuiasRet(guiasRet),
      FAoLog(std::move(aoLog)),
      FAoDetalhe(std::move(aoDetalhe)) {}

std::pair<QString, QString> TResultadoLote::SepararIdentificadorGuia(const QString& identificador) {
  // "12345601" gives {"123456", "01"}; "7" gives {"", "7"}, because the left part is clamped at
  // zero length; "" gives two empty strings.
  return {identificador.left(std::max<qsizetype>(0, identificador.size() - 2)), identificador.right(2)};
}

void TResultadoLote::LimparGuiasRet() { FGuiasRet.LimparGuiasRet(); }

void TResultadoLote::ConsultarLote(const TLoteAtual& lote) {
  const std::string recibo = lote.NumRecibo.trimmed().toStdString();
  try {
    // Only EZeltDFeException is swallowed. Any other exception from the query propagates and skips
    // processing.
    FExecucao.Executar([&] { FMotor.WebServices().ConsultaResultadoLote(recibo); });
  } catch (const zelt::EZeltDFeException&) {
    // Already in the log box; the reply saved by an earlier query, if any, is processed.
  }
  ProcessarRetornoLote(lote.Id, lote.NumRecibo, lote.Data);
}

void TResultadoLote::ProcessarRetornoLote(int idLote, const QString& numRecibo, const QDateTime& dataLote) {
  const QString pasta =
      Std2Q(FMotor.Configuracoes().Arquivos().GetPathGNRE(QtClock::FromQDateTime(dataLote), "", ""));
  ProcessarXmlRetLote(pasta, numRecibo);
  ExibirRetornoLote(idLote);
}

void TResultadoLote::ProcessarXmlRetLote(const QString& pasta, const QString& numRecibo) {
  const QString dir = pasta.trimmed();
  const QString filtro = numRecibo.trimmed() + QStringLiteral("*-pro-rec.xml");
  const QString padrao = QDir(dir).filePath(filtro);
  // When several files match, the first by name is used. The filter uses the trimmed receipt, so
  // an empty receipt matches any "*-pro-rec.xml".
  const QStringList achados = QDir(dir).entryList({filtro}, QDir::Files, QDir::Name);
  const QString arquivo = achados.isEmpty() ? QString() : QDir(dir).filePath(achados.first());
  // A missing file is only logged, not thrown, so ProcessarRetornoLote still goes on to display
  // the stored result.
  if (arquivo.isEmpty() || !QFileInfo::exists(arquivo)) {
    FAoLog(QStringLiteral("Erro ao processar retorno do lote: arquivo \"%1\" não encontrado.")
               .arg(QDir::toNativeSeparators(padrao)));
    return;
  }
  const QString texto = LerArquivoTexto(arquivo);
  TXmlDocumento doc;
  CarregarRetorno(doc, texto);
  const TXmlNo raiz = doc.Raiz();
  const QString ambiente = raiz.FilhoLocal("ambiente").Texto();
  const QString recibo = raiz.FilhoLocal("numeroRecibo").Texto();
  const TXmlNo situacao = raiz.FilhoLocal("situacaoProcess");
  const QString codStatus = situacao.FilhoLocal("codigo").Texto();

  FAoLog(QStringLiteral("processando XML retorno..."));
  FAoLog(QStringLiteral("Ambiente: ") + ambiente);
  FAoLog(QStringLiteral("Num. Recibo: ") + recibo);
  FAoLog(QStringLiteral("Cód. Status: ") + codStatus);
  FAoLog(QStringLiteral("Status: ") + situacao.FilhoLocal("descricao").Texto());

  // A reply without a receipt or a status code is logged but not recorded, and no note is updated.
  if (recibo.isEmpty() || codStatus.isEmpty()) return;
  QDateTime agora = QtClock::Now();
  // The new lot-send id links the stored result and every note update that follows.
  const int id = FDados.GravarLoteEnvio(agora, ambiente, codStatus, recibo);
  FDados.GravarLoteRet(id, codStatus, texto);
  AtualizarSituacaoNotas(texto, id);
}

void TResultadoLote::AtualizarSituacaoNotas(const QString& xmlRet, int idLote) {
  zelt::TGuiasRetorno& guias = FMotor.GuiasRetorno();
  // Cleared first so guides from an earlier reply are not applied again.
  guias.Clear();
  QString erro;
  try {
    guias.LoadFromString(xmlRet.toStdString());
  } catch (const std::exception& e) {
    erro = QString::fromUtf8(e.what());  // the guides read before the fault are still applied
  }
  for (std::size_t i = 0; i < guias.Count(); ++i) {
    const zelt::TGNRERetorno& g = guias[i].GNRE();
    const auto [numero, serie] = SepararIdentificadorGuia(Std2Q(g.IdentificadorGuia));
    // Only a CPF or CNPJ can be matched to the notes' issuer; a guide that
    // names its issuer by state registration matches by number, series and UF.
    const bool porDocumento = g.TipoDocEmitente == 1 || g.TipoDocEmitente == 2;
    const QString doc = porDocumento ? Std2Q(g.DocEmitente).trimmed() : QString();
    const int notas =
        FDados.GravarStatusNotas(numero, serie, Std2Q(g.UFFavorecida), Std2Q(g.SituacaoGuia), idLote, doc);
    // A guide that matched no note is written both to the log box and to the stored log.
    if (notas == 0) {
      const QString linha =
          QStringLiteral(
              "Guia %1 do lote não corresponde a nenhuma nota (número %2, série %3, UF %4%5): situação "
              "\"%6\" "
              "não gravada.")
              .arg(Std2Q(g.IdentificadorGuia), numero, serie, Std2Q(g.UFFavorecida),
                   doc.isEmpty() ? QString() : QStringLiteral(", emitente ") + doc, Std2Q(g.SituacaoGuia));
      FAoLog(linha);
      FDados.GravarLog(linha);
    }
  }
  // The parse fault is reported only after every guide read before it was applied.
  if (!erro.isEmpty()) FAoLog(QStringLiteral("Erro ao ler as guias do retorno: ") + erro);
}

void TResultadoLote::AdicionarGuiaRet(const QString& numero, const QString& serie, const QString& obs, double valor,
                                      const QString& identificador, const QString& tipo, const QString& uf,
                                      const QString& situacao) {
  TGuiaRet g;
  g.NUM_NF = numero;
  g.SER_NF = serie;
  g.SIT_GUIA = situacao;
  g.UF_FAV = uf;
  g.TIPO_GNRE = tipo;
  g.IDENTIF_GUIA = identificador;
  g.VALOR = zelt::Currency::FromDouble(valor);
  g.OBS = obs;
  FGuiasRet.Acrescentar(g);
}

void TResultadoLote::ExibirRetornoLote(int idLote) {
  // Cleared first, so a missing or empty result leaves the list empty.
  LimparGuiasRet();
  const std::optional<QString> ret = FDados.XmlRetLote(idLote);
  // A lot without a result row gets a warning; a blank result returns silently.
  if (!ret) {
    FDialogos.Aviso(QStringLiteral("Lote sem retorno processado."));
    return;
  }
  QString texto = ret->trimmed();
  if (texto.isEmpty()) return;
  // Every "ns1:" in the text is removed, case-insensitively, including any occurrence inside
  // element content.
  texto.remove(QStringLiteral("ns1:"), Qt::CaseInsensitive);
  TXmlDocumento doc;
  CarregarRetorno(doc, texto);
  const TXmlNo raiz = doc.Raiz();
  FAoLog(QStringLiteral("Ambiente: ") + raiz.FilhoLocal("ambiente").Texto());
  FAoLog(QStringLiteral("Num. Recibo: ") + raiz.FilhoLocal("numeroRecibo").Texto());
  const TXmlNo proc = raiz.FilhoLocal("situacaoProcess");
  FAoLog(QStringLiteral("Sit. Processamento: ") + proc.FilhoLocal("codigo").Texto() + QStringLiteral(" - ") +
         proc.FilhoLocal("descricao").Texto());

  // Only "guia" children of "resultado" become rows; other children are skipped.
  for (const TXmlNo& guia : raiz.FilhoLocal("resultado").Filhos()) {
    if (guia.NomeLocal() != QLatin1String("guia")) continue;
    QString obs;
    // OBS collects "code - description" per motive, each followed by its field on the next line
    // when present, all separated by CRLF. For example, two motives A and B with a field on A give
    // "A - x\r\ncampo\r\nB - y".
    for (const TXmlNo& motivo : guia.FilhoLocal("motivosRejeicao").Filhos()) {
      const QString codigo = motivo.FilhoLocal("codigo").Texto();
      const QString descricao = motivo.FilhoLocal("descricao").Texto();
      if (!obs.isEmpty()) obs += kCrLf;
      obs += codigo + QStringLiteral(" - ") + descricao;
      FAoDetalhe(QStringLiteral("Mot. Rejeição: ") + codigo + QStringLiteral(" - ") + descricao);
      const QString campo = motivo.FilhoLocal("campo").Texto();
      if (!campo.isEmpty()) {
        obs += kCrLf + campo;
        // Seven spaces put the field under the text after "Mot. Rejeição: " in the memo.
        FAoDetalhe(QString(7, u' ') + campo);
      }
    }
    const QString nossoNumero = guia.FilhoLocal("nossoNumero").Texto();
    // The payment number and the digitable line are appended only when the guide carries a
    // nossoNumero.
    if (!nossoNumero.isEmpty()) {
      if (!obs.isEmpty()) obs += kCrLf;
      obs += QStringLiteral("Nosso número   : ") + nossoNumero + kCrLf + QStringLiteral("Linha digitável: ") +
             guia.FilhoLocal("linhaDigitavel").Texto();
    }
    const QString identificador = guia.FilhoLocal("identificadorGuia").Texto();
    const auto [numero, serie] = SepararIdentificadorGuia(identificador);
    // A missing or comma-formatted valorGNRE shows as 0 through ValorPonto.
    AdicionarGuiaRet(numero, serie, obs, ValorPonto(guia.FilhoLocal("valorGNRE").Texto()), identificador,
                     guia.FilhoLocal("tipoGnre").Texto(), guia.FilhoLocal("ufFavorecida").Texto(),
                     guia.FilhoLocal("situacaoGuia").Texto());
    // A 19-dash separator closes each guide's block in the memo.
    FAoDetalhe(QString(19, u'-'));
  }
}

}  // namespace quarvo
