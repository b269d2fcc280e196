/*
 * Builds the data module: the database object and one store per concern, each given a callback
 * that fetches FBanco's active connection only when it runs. DataModuleCreate then connects, marks
 * interrupted sends, loads the in-memory tables and opens the lists. The module also writes the
 * log file, which TBancoDados and the secret migration use through GravarLog.
 */
#include "TdmPrinc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <stdexcept>

#include "ArmazemEmitentes.h"
#include "ArmazemLotes.h"
#include "ArmazemNotas.h"
#include "ArmazemRegrasUF.h"
#include "BancoDados.h"
#include "Parametros.h"
#include "TListasModel.h"
#include "TNotasModel.h"
#include "TentativasEnvio.h"
#include "common/Clock.h"
#include "core/QtClock.h"
#include "segredos/Segredos.h"

namespace quarvo {
namespace {

// Wraps a path in double quotes so a path with spaces reads clearly in the error message.
QString Entre(const QString& caminho) { return QLatin1Char('"') + caminho + QLatin1Char('"'); }

}  // namespace

TdmPrinc::TdmPrinc(const QString& dirApp) : TdmPrinc(TPastas::AoLadoDoPrograma(dirApp)) {}

// Members are built in declaration order, so FPastas is ready before FBanco, which needs it. The
// stores capture this and reach FBanco only when called, so none of them touches the database
// during construction.
TdmPrinc::TdmPrinc(TPastas pastas)
    : FPastas(std::move(pastas)),
      FBanco(std::make_unique<TBancoDados>(FPastas, [this](const QString& l) { GravarLog(l); })),
      FParametros(std::make_unique<TParametros>([this] { return FBanco->ConexaoAtiva(); })),
      FArmazemNotas(
          std::make_unique<TArmazemNotas>([this] { return FBanco->ConexaoAtiva(); },
                                          [this](const QString& cod) { return getDescSituacaoGuia(cod); })),
      FEmitentes(std::make_unique<TArmazemEmitentes>([this] { return FBanco->ConexaoAtiva(); })),
      FLotes(std::make_unique<TArmazemLotes>([this] { return FBanco->ConexaoAtiva(); },
                                             [this](const QString& gen) { return FBanco->NovoId(gen); })),
      FTentativas(std::make_unique<TTentativasEnvio>([this] { return FBanco->ConexaoAtiva(); })),
      FRegrasUF(std::make_unique<TArmazemRegrasUF>([this] { return FBanco->ConexaoAtiva(); })) {}

TdmPrinc::~TdmPrinc() = default;

// The steps run in order inside one try. The first step that throws ends start-up there, and its
// message is returned with any earlier failure. A failure report from CriarSeFaltar is collected
// without stopping the steps that follow.
std::vector<TFalhaInicio> TdmPrinc::DataModuleCreate() {
  std::vector<TFalhaInicio> falhas;
  try {
    // Comes first because it sets FNomeArqLog, which GravarLog writes to, including when
    // TBancoDados logs through its callback.
    PrepararCaminhos();
    if (auto falha = FBanco->CriarSeFaltar()) falhas.push_back(std::move(*falha));
    FBanco->Conectar();
    // Runs right after connecting and before any list is opened, so attempts an earlier run left
    // open are already in doubt when the lots load.
    MarcarEnviosInterrompidos();
    CarregarCamposExtras();
    CarregarListaSituacaoGuia();
    FEmitentes->AbrirEmitente();
    FEmitentes->AbrirEmitenteUf();
    FParametros->Abrir();
    InstalarCofreSegredos();
    // A failed migration is only logged; start-up goes on to open today's lots.
    try {
      MigrarSegredos(*FParametros, [this](const QString& l) { GravarLog(l); });
    } catch (const std::exception& e) {
      GravarLog(QStringLiteral("Senhas não movidas para o cofre de segredos: ") +
                QString::fromStdString(e.what()));
    }
    FLotes->AbrirLoteEnvio(QtClock::Today(), FParametros->CodAmbiente(), QString());
  } catch (const std::exception& e) {
    falhas.push_back({false, QString::fromStdString(e.what())});
  }
  return falhas;
}

void TdmPrinc::MarcarEnviosInterrompidos() {
  // On a shared server another clerk's send may be running: only this
  // station's interrupted sends are put in doubt.
  const int n =
      FTentativas->MarcarInterrompidas(QtClock::Now(), FBanco->NoServidor() ? EstacaoAtual() : QString());
  // Writes one log line, and only when at least one attempt was marked.
  if (n > 0)
    GravarLog(
        QStringLiteral("%1 envio(s) de lote sem resposta de uma execução anterior: as notas ficam em dúvida "
                       "até a consulta ao portal.")
            .arg(n));
}

void TdmPrinc::PrepararCaminhos() {
  FNomeArqLog = FPastas.ArquivoLog();
  TPastas::PrepararTravaFirebird();
}

void TdmPrinc::RegistrarPastas() {
  PrepararCaminhos();
  // The server's description is passed only when the database is on a server.
  for (const QString& linha :
       FPastas.Descricao(FBanco->NoServidor() ? FBanco->Local().Descricao() : QString()))
    GravarLog(linha);
}

void TdmPrinc::GravarLog(const QString& msg) {
  // The log folder is recreated if needed on every call, so a folder removed during the run does
  // not stop logging.
  QDir().mkpath(QFileInfo(FNomeArqLog).absolutePath());
  QFile f(FNomeArqLog);
  // Each line is stamped with the current time, encoded as UTF-8 and ended with CR LF.
  const QByteArray linha =
      (QtClock::Now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" - ") + msg)
          .toUtf8() +
      "\r\n";
  // A short write or a failed flush is treated like a failed open. The thrown message quotes the
  // path and gives Qt's error text.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(linha) != linha.size() || !f.flush())
    throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo de log %1: %2. "
                                            "Verifique as permissões da pasta log do programa.")
                                 .arg(Entre(FNomeArqLog), f.errorString())
                                 .toStdString());
}

}  // namespace quarvo
