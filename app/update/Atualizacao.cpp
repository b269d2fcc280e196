#include "Atualizacao.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>
#include <exception>

#include "data/Parametros.h"
#include "data/TdmPrinc.h"
#include "text/Rotinas.h"

namespace quarvo {
namespace {

constexpr auto kServidorPadrao = "https://atualizacao.quarvo.com.br";

// Parameters of the update bookkeeping (not seeded by the creation script).

// A reply is shown in a log line only as a short excerpt on one line.
QString Trecho(const QString& texto) {
  constexpr int kMaximo = 40;
  const QString simples = texto.simplified();
  return simples.size() > kMaximo ? simples.left(kMaximo) + QStringLiteral("...") : simples;
}

bool HostLocal(const QString& host) {
  static const QRegularExpression v4(QStringLiteral("^127\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$"));
  return host == QLatin1String("localhost") || host == QLatin1String("::1") ||
         host == QLatin1String("0:0:0:0:0:0:0:1") || v4.match(host).hasMatch();
}

void RegistrarFalha(TdmPrinc& dm, const QString& motivo) {
  try {
    dm.GravarLog(QStringLiteral("Verificação de atualização não realizada: ") + motivo.simplified());
  } catch (const std::exception&) {
    // A log that cannot be written must not keep the program from starting.
  }
}

// The update host's version when it is newer than the running one; empty
// otherwise (a failure or an odd reply logged).
QString VersaoMaisNovaNoServidor(TdmPrinc& dm) {
  QString versao;
  try {
    versao = VerificarVersao(dm);
  } catch (const std::exception& e) {
    RegistrarFalha(dm, QString::fromStdString(e.what()));
    return {};
  }
  if (versao.isEmpty()) return {};
  try {
    if (!VersaoMaisNova(versao, getVersaoArquivo())) return {};
  } catch (const std::exception&) {
    RegistrarFalha(dm, QStringLiteral("o servidor de atualizações respondeu \"%1\", que não é uma versão")
                           .arg(Trecho(versao)));
    return {};
  }
  return versao;
}

}  // namespace

QString NomeExecutavel(const QString& base) {
#ifdef Q_OS_WIN
  return base + QStringLiteral(".exe");
#else
  return base;
#endif
}

QString UrlServidorAtualizacao(const TdmPrinc& dm) {
  QString url = dm.Parametros().Servicos().UrlAtualizacao.value_or(QString()).trimmed();
  if (url.isEmpty()) url = QString::fromLatin1(kServidorPadrao);
  while (url.endsWith(QLatin1Char('/'))) url.chop(1);
  return url;
}

QString UrlDownloadAtualizacao(const TdmPrinc& dm) {
  return UrlServidorAtualizacao(dm) + QStringLiteral("/atualizacoes/Quarvo_GNRE.exe");
}

QString MotivoEnderecoRecusado(const QString& url) {
  const QUrl u(url, QUrl::StrictMode);
  const QString esquema = u.scheme().toLower();
  if (u.isValid() && !u.host().isEmpty()) {
    if (esquema == QLatin1String("https")) return {};
    const QString host = u.host().toLower();
    if (esquema == QLatin1String("http") && HostLocal(host)) return {};
  }
  return QStringLiteral("endereço de atualização recusado (somente HTTPS é aceito): \"%1\"").arg(url);
}

QString ListaComandosAtualizacao(const QString& P, const QString& urlDownload) {
  const QString programa = NomeExecutavel(QStringLiteral("Quarvo_GNRE"));
  const QString novo = NomeExecutavel(QStringLiteral("QUARVO_EFD_update"));
  const auto q = [](const QString& texto) { return QLatin1Char('"') + texto + QLatin1Char('"'); };
  QString t = QStringLiteral("[");
  t += QStringLiteral("{\"command\":\"download\",\"url\":") + q(urlDownload) + QStringLiteral(",\"path\":") +
       q(P + novo) + QStringLiteral("},");
  t += QStringLiteral("{\"command\":\"closeapp\",\"source\":") + q(programa) +
       QStringLiteral(",\"retry\":1,\"interval\":1000},");
  t += QStringLiteral("{\"command\":\"wait\",\"time\":1000},");
  t += QStringLiteral("{\"command\":\"delete\",\"source\":") + q(P + programa) + QStringLiteral("},");
  t += QStringLiteral("{\"command\":\"move\",\"source\":") + q(P + novo) + QStringLiteral(",\"destiny\":") +
       q(P + programa) + QStringLiteral("},");
  t += QStringLiteral("{\"command\":\"wait\",\"internaval\":500},");
  t += QStringLiteral("{\"command\":\"runfile\",\"source\":") + q(P + programa) +
       QStringLiteral(",\"directory\":") + q(P) + QStringLiteral(",\"show\":0,\"params\":\"\"}");
  t += QLatin1Char(']');
  t.replace(QLatin1Char('\\'), QLatin1Char('/'));
  t.replace(QLatin1Char('"'), QLatin1Char('\''));
  return t.trimmed();
}

QString VerificarAtualizacao(TdmPrinc& dm) {
  const QString versao = VersaoMaisNovaNoServidor(dm);
  if (versao.isEmpty()) return {};

  // A release the launcher refused (unsigned, damaged, not downloadable)
  // would otherwise be offered at every start and lock the user out.
  const QString recusada = dm.Parametros().Atualizacao().VersaoRecusada;
  try {
    if (!recusada.isEmpty() && !VersaoMaisNova(versao, recusada)) return {};
  } catch (const std::exception&) {
    // A refused version that is not a version holds nothing back.
  }
  try {
    dm.Parametros().GravarVersaoOferecida(versao);
  } catch (const std::exception&) {
    // Without the database the update still goes on; only a refusal would not be remembered.
  }
  return ListaComandosAtualizacao(dm.Pastas().Programa() + QLatin1Char('/'), UrlDownloadAtualizacao(dm));
}

QString VerificarAtualizacaoPacote(TdmPrinc& dm) {
  const QString versao = VersaoMaisNovaNoServidor(dm);
  if (versao.isEmpty()) return {};
  return QStringLiteral(
             "A versão %1 do Gerador de GNRE está disponível (esta é a %2). Atualize o "
             "pacote quarvo-gnre pelo gerenciador de pacotes do sistema.")
      .arg(versao, getVersaoArquivo());
}

QString ArquivoRecusaAtualizacao(const QString& dirApp) {
  return dirApp + QStringLiteral("/AtualizacaoRecusada.txt");
}

QString LerRecusaAtualizacao(TdmPrinc& dm) {
  QFile arquivo(ArquivoRecusaAtualizacao(dm.Pastas().Programa()));
  if (!arquivo.open(QIODevice::ReadOnly)) return {};
  QString linha = QString::fromUtf8(arquivo.readLine(4096)).trimmed();
  arquivo.close();
  arquivo.remove();
  if (linha.isEmpty()) linha = QStringLiteral("A atualização não foi instalada.");
  try {
    const QString oferecida = dm.Parametros().Atualizacao().VersaoOferecida;
    if (!oferecida.isEmpty()) dm.Parametros().GravarVersaoRecusada(oferecida);
  } catch (const std::exception&) {
    // The line is still shown; the version may be offered once more.
  }
  return linha;
}

}  // namespace quarvo
