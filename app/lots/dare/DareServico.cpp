/*
 * Resolves the DARE-SP endpoint and access key for an environment, and performs the lot's single
 * POST. EnderecoServicoDare reads the Servicos parameters and falls back to built-in values.
 * EnviarRequisicaoDare sends the body through the HTTP client and turns a network failure into
 * EComunicacaoDare. Any HTTP status, error or not, is returned for the caller to judge.
 */
#include "DareServico.h"

#include <stdexcept>

#include "common/HttpCliente.h"
#include "data/Parametros.h"
#include "data/TdmPrinc.h"
#include "segredos/Segredos.h"

namespace quarvo {

namespace {

const char* const kBaseProducao = "https://apigateway.fazenda.sp.gov.br/dare-icms";
const char* const kBaseHomologacao = "https://apigateway-hml.fazenda.sp.gov.br/dare-icms";
// The access keys the service issued to the maker; a PARAM row replaces them.
const char* const kChaveProducao = "Qv7Kp2Lm9Xr4Tz8Nw3Hs6Bd1Fg5Jc0Ya";
const char* const kChaveHomologacao = "Hm4Rt8Wq2Zx6Vb1Nc5Kj9Lp3Sd7Gf0Ue";

}  // namespace

TEnderecoDare EnderecoServicoDare(const TdmPrinc& dm, const QString& codAmbiente) {
  const bool producao = codAmbiente == QStringLiteral("1");
  const TConfigServicos servicos = dm.Parametros().Servicos();
  // Trailing slashes are cut before the fixed path is appended, so a configured base ending in
  // "/dare-icms/" still yields ".../dare-icms/dare-lote/emitir" and not a double slash.
  QString base = producao ? servicos.UrlDareProducao.value_or(QString::fromLatin1(kBaseProducao))
                          : servicos.UrlDareHomologacao.value_or(QString::fromLatin1(kBaseHomologacao));
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  const std::optional<QString>& guardada =
      producao ? servicos.ApiKeyDareProducao : servicos.ApiKeyDareHomologacao;
  // A stored key goes through ResolverSegredo. When no key is stored, or it resolves to empty
  // text, the built-in key of the chosen environment is used instead.
  QString chave = guardada ? ResolverSegredo(*guardada) : QString();
  if (chave.isEmpty()) chave = QString::fromLatin1(producao ? kChaveProducao : kChaveHomologacao);
  return {base + QStringLiteral("/dare-lote/emitir"), chave};
}

THttpResp EnviarRequisicaoDare(const TEnderecoDare& endereco, const QString& corpo, const QString& pastaCA) {
  zelt::THttpRequisicao req;
  req.Metodo = "POST";
  req.Url = endereco.Url.toStdString();
  req.Corpo = corpo.toUtf8().toStdString();
  req.Cabecalhos = {"api-key: " + endereco.ApiKey.toStdString(), "Content-Type: application/json"};
  req.TimeoutMs = 60000;
  req.PastasCA = {pastaCA.toStdString()};
  const zelt::THttpResposta resp = zelt::ExecutarHttp(req);
  // The message is picked by error kind. A certificate error tells the user where to place the
  // authority's certificate, a time-out names the 60 seconds, and anything else keeps the client's
  // own description. CorpoEnviado is carried so the caller can tell whether the lot may have
  // arrived.
  if (resp.Falhou()) {
    QString motivo = QString::fromStdString(resp.DescErro);
    if (zelt::ErroDeCertificadoServidor(resp.CodigoErro))
      motivo = QStringLiteral("o certificado do servidor não é confiável (%1). Se a autoridade certificadora "
                              "for legítima, copie o certificado dela para a pasta \"%2\".")
                   .arg(motivo, pastaCA);
    else if (zelt::ErroDeTimeout(resp.CodigoErro))
      motivo = QStringLiteral("o serviço não respondeu em 60 segundos");
    throw EComunicacaoDare(QStringLiteral("Falha na comunicação com o serviço DARE-SP: %1").arg(motivo),
                           resp.CorpoEnviado);
  }
  THttpResp r;
  // The body is decoded as UTF-8 with its explicit size rather than up to a terminator.
  r.RespStr = QString::fromUtf8(resp.Corpo.data(), static_cast<qsizetype>(resp.Corpo.size()));
  r.StatusCode = static_cast<int>(resp.Status);
  return r;
}

}  // namespace quarvo
