// The version request to the update host.
#include <stdexcept>

#include "Atualizacao.h"
#include "common/HttpCliente.h"
#include "data/TdmPrinc.h"

namespace quarvo {
namespace {

// The update host answers quickly or not at all; an offline office must not
// wait long before its window opens.
constexpr long kTimeoutConexaoMs = 5000;
constexpr long kTimeoutMs = 15000;

}  // namespace

QString VerificarVersao(const TdmPrinc& dm) {
  // The executable name, with the platform's suffix, goes in the query string.
  const QString url = UrlServidorAtualizacao(dm) +
                      QStringLiteral("/services/index.php/versao/listar?programa=") +
                      NomeExecutavel(QStringLiteral("Quarvo_GNRE"));
  // The address is checked before any connection, so a refused one throws with its reason and no
  // request is sent.
  if (const QString motivo = MotivoEnderecoRecusado(url); !motivo.isEmpty())
    throw std::runtime_error(motivo.toStdString());

  zelt::THttpRequisicao req;
  req.Url = url.toStdString();
  req.Cabecalhos = {"Accept: application/json", "Content-Type: application/x-www-form-urlencoded"};
  req.TimeoutConexaoMs = kTimeoutConexaoMs;
  req.TimeoutMs = kTimeoutMs;
  // Server certificates are checked against the program's own CA folder.
  req.PastasCA = {dm.Pastas().CertificadosAC().toStdString()};
  const zelt::THttpResposta resp = zelt::ExecutarHttp(req);
  if (resp.Falhou())
    throw std::runtime_error(QStringLiteral("não foi possível consultar %1: %2")
                                 .arg(url, QString::fromStdString(resp.DescErro))
                                 .toStdString());
  // A 404 yields an empty version, which VersaoMaisNovaNoServidor treats as nothing to offer
  // rather than a failure.
  if (resp.Status == 404) return {};
  // Any other status outside 2xx, redirects included, throws with the code.
  if (resp.Status < 200 || resp.Status > 299)
    throw std::runtime_error(QStringLiteral("%1 respondeu HTTP %2").arg(url).arg(resp.Status).toStdString());

  const QString corpo = QString::fromUtf8(resp.Corpo);
  // The body loses its first and last characters, such as the quotes of a JSON string: "\"1.4.2\""
  // gives 1.4.2; a body of two characters or fewer gives empty.
  return corpo.size() <= 2 ? QString() : corpo.mid(1, corpo.size() - 2);
}

}  // namespace quarvo
