#include "TdmPrinc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <stdexcept>

#include "TListasModel.h"
#include "TNotasModel.h"
#include "common/Clock.h"
#include "core/DialogService.h"
#include "core/QtClock.h"

namespace quarvo {
namespace {

// Embedded access checks no password; the connection still carries one.
constexpr auto kUsuario = "SYSDBA";
constexpr auto kSenha = "qv7gnr3e";

QString Entre(const QString& caminho) { return QLatin1Char('"') + caminho + QLatin1Char('"'); }

}  // namespace

TdmPrinc::TdmPrinc(QString dirApp, IDialogService& dialogos)
    : FDialogos(dialogos),
      FDirApp(QDir::cleanPath(std::move(dirApp))),
      FNomeConexao(QStringLiteral("quarvo-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      FNotas(std::make_unique<TNotasModel>([this](const QString& cod) { return getDescSituacaoGuia(cod); })),
      FEmitente(std::make_unique<TEmitenteModel>()),
      FEmitenteUf(std::make_unique<TEmitenteUfModel>(*FEmitente)),
      FLoteEnvio(std::make_unique<TLoteEnvioModel>()) {}

TdmPrinc::~TdmPrinc() {
  {
    QSqlDatabase db = QSqlDatabase::database(FNomeConexao, false);
    if (db.isValid()) db.close();
  }
  if (QSqlDatabase::contains(FNomeConexao)) QSqlDatabase::removeDatabase(FNomeConexao);
}

void TdmPrinc::DataModuleCreate() {
  try {
    PrepararCaminhos();
    VerificarBancoDados();
    CarregarCamposExtras();
    CarregarListaSituacaoGuia();
    AbrirEmitente();
    AbrirEmitenteUf();
    AbrirParam();
    AbrirLoteEnvio(QtClock::Today(), getCodAmbiente(), QString());
  } catch (const std::exception& e) {
    FDialogos.Erro(QString::fromStdString(e.what()));
  }
}

void TdmPrinc::PrepararCaminhos() {
  FNomeArqLog = FDirApp + QStringLiteral("/log/quarvo.log");
}

QString TdmPrinc::NomeScriptCriacao() const { return FDirApp + QStringLiteral("/DADOS/CreateDb.sql"); }
QString TdmPrinc::NomeIsql() const { return FDirApp + QStringLiteral("/isql"); }

void TdmPrinc::VerificarBancoDados() {
  FBDadosGNRE = FDirApp + QStringLiteral("/DADOS/QUARVO_GNRE.FDB");
  // What an interrupted creation left behind is never used.
  if (QFileInfo::exists(NomeBancoTemporario())) QFile::remove(NomeBancoTemporario());
  if (!QFileInfo::exists(FBDadosGNRE)) CriarBancoDados(FBDadosGNRE);
  ConectarBancoDados();
}

void TdmPrinc::ConectarBancoDados() {
  GravarLog(QStringLiteral("Conectando ao banco de dados Embedded..."));
  QSqlDatabase db = QSqlDatabase::contains(FNomeConexao)
                        ? QSqlDatabase::database(FNomeConexao, false)
                        : QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), FNomeConexao);
  if (!db.isValid())
    throw std::runtime_error(
        "O acesso ao Firebird (driver QIBASE do Qt) não está instalado. Execute scripts/install-deps.");
  if (db.isOpen()) db.close();
  db.setDatabaseName(FBDadosGNRE);
  db.setUserName(UsuarioBanco());
  db.setPassword(SenhaBanco());
  db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=WIN1252"));
  if (!QFileInfo::exists(FBDadosGNRE) || !db.open()) {
    const QString motivo = QFileInfo::exists(FBDadosGNRE) ? db.lastError().text()
                                                          : QStringLiteral("o arquivo não existe.");
    throw std::runtime_error(QStringLiteral("Não foi possível conectar ao banco de dados %1: %2")
                                 .arg(Entre(FBDadosGNRE), motivo)
                                 .toStdString());
  }
  const QStringList faltando = TabelasFaltando();
  if (!faltando.isEmpty()) {
    db.close();
    throw std::runtime_error(
        QStringLiteral("O banco de dados %1 está incompleto: %2 %3. Feche o programa, remova o arquivo (ou "
                       "mova-o para outra pasta) e abra o programa de novo para que ele seja criado.")
            .arg(Entre(FBDadosGNRE),
                 faltando.size() == 1 ? QStringLiteral("falta a tabela") : QStringLiteral("faltam as tabelas"),
                 faltando.join(QStringLiteral(", ")))
            .toStdString());
  }
  GravarLog(QStringLiteral("Conectado."));
}

QString TdmPrinc::UsuarioBanco() { return QString::fromLatin1(kUsuario); }
QString TdmPrinc::SenhaBanco() { return QString::fromLatin1(kSenha); }

QSqlDatabase TdmPrinc::Conexao() const { return QSqlDatabase::database(FNomeConexao, false); }

bool TdmPrinc::Conectado() const {
  return QSqlDatabase::contains(FNomeConexao) && Conexao().isOpen();
}

void TdmPrinc::GravarLog(const QString& msg) {
  QDir().mkpath(QFileInfo(FNomeArqLog).absolutePath());
  QFile f(FNomeArqLog);
  const QByteArray linha =
      (QtClock::Now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" - ") + msg).toUtf8() +
      "\r\n";
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(linha) != linha.size() || !f.flush())
    throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo de log %1: %2. "
                                            "Verifique as permissões da pasta log do programa.")
                                 .arg(Entre(FNomeArqLog), f.errorString())
                                 .toStdString());
}

}  // namespace quarvo
