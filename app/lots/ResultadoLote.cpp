#include "ResultadoLote.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "DadosLote.h"
#include "ExecucaoMotor.h"
#include "GuiasRetModel.h"
#include "XmlLeitura.h"
#include "common/Exceptions.h"
#include "core/DialogService.h"
#include "core/QtClock.h"
#include "document/GuiasRetorno.h"
#include "services/GNREWebServices.h"
#include "services/ZeltGNRE.h"

namespace quarvo {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString Std2Q(const std::string& s) { return QString::fromStdString(s); }

// The reply file as text: UTF-8, or Windows-1252 bytes when it is not valid UTF-8.
QString LerArquivoTexto(const QString& arquivo) {
  QFile f(arquivo);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = f.readAll();
  QString texto = QString::fromUtf8(bytes);
  if (texto.contains(QChar::ReplacementCharacter)) texto = QString::fromLatin1(bytes);
  return texto;
}

// "." is the decimal separator; empty or invalid text gives 0.
double ValorPonto(const QString& texto) {
  bool ok = false;
  const double v = texto.trimmed().toDouble(&ok);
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
  return {identificador.left(std::max<qsizetype>(0, identificador.size() - 2)), identificador.right(2)};
}

void TResultadoLote::LimparGuiasRet() { FGuiasRet.LimparGuiasRet(); }

void TResultadoLote::ConsultarLote(const TLoteAtual& lote) {
  const std::string recibo = lote.NumRecibo.trimmed().toStdString();
  try {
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
  const QStringList achados = QDir(dir).entryList({filtro}, QDir::Files, QDir::Name);
  const QString arquivo = achados.isEmpty() ? QString() : QDir(dir).filePath(achados.first());
  if (arquivo.isEmpty() || !QFileInfo::exists(arquivo)) {
    FAoLog(QStringLiteral("Erro ao processar retorno do lote: arquivo \"%1\" não encontrado.")
               .arg(QDir::toNativeSeparators(padrao)));
    return;
  }
  const QString texto = LerArquivoTexto(arquivo);
  const xml::TDocumento doc(texto);
  const xml::TNo raiz = doc.Raiz();
  const QString ambiente = raiz.Filho("ambiente").Texto();
  const QString recibo = raiz.Filho("numeroRecibo").Texto();
  const xml::TNo situacao = raiz.Filho("situacaoProcess");
  const QString codStatus = situacao.Filho("codigo").Texto();

  FAoLog(QStringLiteral("processando XML retorno..."));
  FAoLog(QStringLiteral("Ambiente: ") + ambiente);
  FAoLog(QStringLiteral("Num. Recibo: ") + recibo);
  FAoLog(QStringLiteral("Cód. Status: ") + codStatus);
  FAoLog(QStringLiteral("Status: ") + situacao.Filho("descricao").Texto());

  if (recibo.isEmpty() || codStatus.isEmpty()) return;
  QDateTime agora = QtClock::Now();
  const int id = FDados.GravarLoteEnvio(agora, ambiente, codStatus, recibo);
  FDados.GravarLoteRet(id, codStatus, texto);
  AtualizarSituacaoNotas(texto, id);
}

void TResultadoLote::AtualizarSituacaoNotas(const QString& xmlRet, int idLote) {
  zelt::TGuiasRetorno& guias = FMotor.GuiasRetorno();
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
    FDados.GravarStatusNotas(numero, serie, Std2Q(g.UFFavorecida), Std2Q(g.SituacaoGuia), idLote,
                             Std2Q(g.DocEmitente).trimmed());
  }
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
  LimparGuiasRet();
  const std::optional<QString> ret = FDados.XmlRetLote(idLote);
  if (!ret) {
    FDialogos.Aviso(QStringLiteral("Lote sem retorno processado."));
    return;
  }
  QString texto = ret->trimmed();
  if (texto.isEmpty()) return;
  texto.remove(QStringLiteral("ns1:"), Qt::CaseInsensitive);
  const xml::TDocumento doc(texto);
  const xml::TNo raiz = doc.Raiz();
  FAoLog(QStringLiteral("Ambiente: ") + raiz.Filho("ambiente").Texto());
  FAoLog(QStringLiteral("Num. Recibo: ") + raiz.Filho("numeroRecibo").Texto());
  const xml::TNo proc = raiz.Filho("situacaoProcess");
  FAoLog(QStringLiteral("Sit. Processamento: ") + proc.Filho("codigo").Texto() + QStringLiteral(" - ") +
         proc.Filho("descricao").Texto());

  for (const xml::TNo& guia : raiz.Filho("resultado").Filhos()) {
    if (guia.Nome() != QLatin1String("guia")) continue;
    QString obs;
    for (const xml::TNo& motivo : guia.Filho("motivosRejeicao").Filhos()) {
      const QString codigo = motivo.Filho("codigo").Texto();
      const QString descricao = motivo.Filho("descricao").Texto();
      if (!obs.isEmpty()) obs += kCrLf;
      obs += codigo + QStringLiteral(" - ") + descricao;
      FAoDetalhe(QStringLiteral("Mot. Rejeição: ") + codigo + QStringLiteral(" - ") + descricao);
      const QString campo = motivo.Filho("campo").Texto();
      if (!campo.isEmpty()) {
        obs += kCrLf + campo;
        FAoDetalhe(QString(7, u' ') + campo);
      }
    }
    const QString nossoNumero = guia.Filho("nossoNumero").Texto();
    if (!nossoNumero.isEmpty()) {
      if (!obs.isEmpty()) obs += kCrLf;
      obs += QStringLiteral("Nosso número   : ") + nossoNumero + kCrLf + QStringLiteral("Linha digitável: ") +
             guia.Filho("linhaDigitavel").Texto();
    }
    const QString identificador = guia.Filho("identificadorGuia").Texto();
    const auto [numero, serie] = SepararIdentificadorGuia(identificador);
    AdicionarGuiaRet(numero, serie, obs, ValorPonto(guia.Filho("valorGNRE").Texto()), identificador,
                     guia.Filho("tipoGnre").Texto(), guia.Filho("ufFavorecida").Texto(),
                     guia.Filho("situacaoGuia").Texto());
    FAoDetalhe(QString(19, u'-'));
  }
}

}  // namespace quarvo
