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
#include "BancoDados.h"
#include "Parametros.h"
#include "TListasModel.h"
#include "TNotasModel.h"
#include "TentativasEnvio.h"
#include "common/Clock.h"
#include "core/DialogService.h"
#include "core/QtClock.h"
#include "segredos/Segredos.h"

namespace quarvo {
namespace {

QString Entre(const QString& caminho) { return QLatin1Char('"') + caminho + QLatin1Char('"'); }

}  // namespace

TdmPrinc::TdmPrinc(const QString& dirApp, IDialogService& dialogos)
    : TdmPrinc(TPastas::AoLadoDoPrograma(dirApp), dialogos) {}

TdmPrinc::TdmPrinc(TPastas pastas, IDialogService& dialogos)
    : FDialogos(dialogos),
      FPastas(std::move(pastas)),
      FBanco(std::make_unique<TBancoDados>(FPastas, [this](const QString& l) { GravarLog(l); })),
      FParametros(std::make_unique<TParametros>([this] { return Conexao(); })),
      FArmazemNotas(std::make_unique<TArmazemNotas>(
          [this] { return Conexao(); }, [this](const QString& cod) { return getDescSituacaoGuia(cod); })),
      FEmitentes(std::make_unique<TArmazemEmitentes>([this] { return Conexao(); })),
      FLotes(std::make_unique<TArmazemLotes>([this] { return Conexao(); },
                                             [this](const QString& gen) { return getNewGenerator(gen); })),
      FTentativas(std::make_unique<TTentativasEnvio>([this] { return Conexao(); })) {}

TdmPrinc::~TdmPrinc() = default;

void TdmPrinc::DataModuleCreate() {
  try {
    PrepararCaminhos();
    VerificarBancoDados();
    MarcarEnviosInterrompidos();
    CarregarCamposExtras();
    CarregarListaSituacaoGuia();
    AbrirEmitente();
    AbrirEmitenteUf();
    FParametros->Abrir();
    InstalarCofreSegredos();
    try {
      MigrarSegredos(*FParametros, [this](const QString& l) { GravarLog(l); });
    } catch (const std::exception& e) {
      GravarLog(QStringLiteral("Senhas não movidas para o cofre de segredos: ") +
                QString::fromStdString(e.what()));
    }
    AbrirLoteEnvio(QtClock::Today(), getCodAmbiente(), QString());
  } catch (const std::exception& e) {
    FDialogos.Erro(QString::fromStdString(e.what()));
  }
}

void TdmPrinc::MarcarEnviosInterrompidos() {
  // On a shared server another clerk's send may be running: only this
  // station's interrupted sends are put in doubt.
  const int n =
      FTentativas->MarcarInterrompidas(QtClock::Now(), FBanco->NoServidor() ? EstacaoAtual() : QString());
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
  for (const QString& linha : FPastas.Descricao()) GravarLog(linha);
}

QString TdmPrinc::NomeScriptCriacao() const { return FBanco->NomeScriptCriacao(); }
QString TdmPrinc::NomeIsql() const { return FBanco->NomeIsql(); }
void TdmPrinc::VerificarBancoDados() {
  if (const auto falha = FBanco->CriarSeFaltar()) MostrarFalhaCriacao(*falha);
  FBanco->Conectar();
}
void TdmPrinc::ConectarBancoDados() { FBanco->Conectar(); }
void TdmPrinc::CriarBancoDados(const QString& arquivoBanco) {
  if (const auto falha = FBanco->CriarBancoDados(arquivoBanco)) MostrarFalhaCriacao(*falha);
}
void TdmPrinc::MostrarFalhaCriacao(const TFalhaCriacao& falha) {
  if (falha.Aviso)
    FDialogos.Aviso(falha.Texto);
  else
    FDialogos.Erro(falha.Texto);
}
QString TdmPrinc::GerarScriptCriacao(const QString& arquivoBanco) {
  return FBanco->GerarScriptCriacao(arquivoBanco);
}
QStringList TdmPrinc::TabelasFaltando() const { return FBanco->TabelasFaltando(); }
QString TdmPrinc::NomeBancoTemporario() const { return FBanco->NomeBancoTemporario(); }
const QString& TdmPrinc::BDadosGNRE() const { return FBanco->Arquivo(); }
QString TdmPrinc::ScriptCriacao() { return TBancoDados::ScriptCriacao(); }
QSqlDatabase TdmPrinc::Conexao() const { return FBanco->ConexaoAtiva(); }
bool TdmPrinc::Conectado() const { return FBanco->Conectado(); }

void TdmPrinc::AbrirLoteEnvio(const QDate& dataIni, const QString& codAmbiente, const QString& numLote) {
  FLotes->AbrirLoteEnvio(dataIni, codAmbiente, numLote);
}
void TdmPrinc::AbrirLoteEnvioRet(int id) { FLotes->AbrirLoteEnvioRet(id); }
const std::optional<TLoteEnvioRet>& TdmPrinc::fdLoteRet() const { return FLotes->LoteRet(); }
int TdmPrinc::GravarLoteEnvio(QDateTime& dataLote, const QString& ambiente, const QString& codStatus,
                              const QString& numRecibo) {
  return FLotes->GravarLoteEnvio(dataLote, ambiente, codStatus, numRecibo);
}
void TdmPrinc::GravarLoteItens(int id, const QString& numControle, const QString& situacao,
                               const QString& identificador, const QString& infComplementar,
                               const QString& xmlJson) {
  FLotes->GravarLoteItens(id, numControle, situacao, identificador, infComplementar, xmlJson);
}
void TdmPrinc::GravarLoteRet(int id, const QString& codRetorno, const QString& xmlRet,
                             const QString& jsonProtocolo, const QString& dirArqPdf) {
  FLotes->GravarLoteRet(id, codRetorno, xmlRet, jsonProtocolo, dirArqPdf);
}
std::vector<TLoteEnvioRetPdf> TdmPrinc::AbrirLoteRetPdf(int idLote) {
  return FLotes->AbrirLoteRetPdf(idLote);
}
std::vector<TDadosGuiaDareSP> TdmPrinc::AbrirDadosGuiaDareSP(int idLoteEnvio) {
  return FLotes->AbrirDadosGuiaDareSP(idLoteEnvio);
}
QString TdmPrinc::getNumReciboDareSP() { return FLotes->getNumReciboDareSP(); }
TLoteEnvioModel* TdmPrinc::fdLoteEnvio() const { return FLotes->Lista(); }
std::vector<TNFEnvioLote>& TdmPrinc::cdsNFEnvioLote() { return FLotes->NotasLoteDare(); }

int TdmPrinc::getNewGenerator(const QString& nomeGen) { return FBanco->NovoId(nomeGen); }

QString TdmPrinc::getParam(const QString& grupo, const QString& param, const QString& valorDefault) const {
  return FParametros->Ler(grupo, param, valorDefault);
}
int TdmPrinc::getParamInt(const QString& grupo, const QString& param, int valorDefault) const {
  return FParametros->LerInt(grupo, param, valorDefault);
}
bool TdmPrinc::getParamBool(const QString& grupo, const QString& param, bool valorDefault) const {
  return FParametros->LerBool(grupo, param, valorDefault);
}
void TdmPrinc::GravarParam(const QString& grupo, const QString& param, const QString& valor) {
  FParametros->Gravar(grupo, param, valor);
}
void TdmPrinc::GravarParam(const QString& grupo, const QString& param, int valor) {
  FParametros->Gravar(grupo, param, valor);
}
void TdmPrinc::GravarParam(const QString& grupo, const QString& param, bool valor) {
  FParametros->Gravar(grupo, param, valor);
}
QString TdmPrinc::getCodAmbiente() const { return FParametros->CodAmbiente(); }

void TdmPrinc::PesqNotaChave(const QString& chave, int idNotasTipo) {
  FArmazemNotas->PesqNotaChave(chave, idNotasTipo);
}
void TdmPrinc::PesqNotasEmissao(const QDate& emisIni, const QDate& emisFim, int idEmitente,
                                const QString& ufs, bool nfUfEmitente, bool nfGuiaProcessada) {
  FArmazemNotas->PesqNotasEmissao(emisIni, emisFim, idEmitente, ufs, nfUfEmitente, nfGuiaProcessada);
}
std::vector<TNota> TdmPrinc::NotasPorId(const std::vector<int>& ids) {
  return FArmazemNotas->NotasPorId(ids);
}
QStringList TdmPrinc::SqlNotasEmissao(bool nfUfEmitente, bool nfGuiaProcessada, const QString& ufs) {
  return TArmazemNotas::SqlNotasEmissao(nfUfEmitente, nfGuiaProcessada, ufs);
}
void TdmPrinc::GravarNota(const TNota& nota) { FArmazemNotas->GravarNota(nota); }
int TdmPrinc::QtdeNotasSelec() const { return FArmazemNotas->QtdeNotasSelec(); }
QString TdmPrinc::getListaUfsNotas() { return FArmazemNotas->getListaUfsNotas(); }
int TdmPrinc::GravarStatusNotas(const QString& numNF, const QString& serNF, const QString& destUF,
                                const QString& sitGuia, int idLote) {
  return FArmazemNotas->GravarStatusNotas(numNF, serNF, destUF, sitGuia, idLote);
}
int TdmPrinc::GravarStatusNotas(const QString& numNF, const QString& serNF, const QString& destUF,
                                const QString& sitGuia, int idLote, const QString& docEmitente) {
  return FArmazemNotas->GravarStatusNotas(numNF, serNF, destUF, sitGuia, idLote, docEmitente);
}
TNotasModel* TdmPrinc::fdNotas() const { return FArmazemNotas->Lista(); }

void TdmPrinc::AbrirEmitente() { FEmitentes->AbrirEmitente(); }
void TdmPrinc::AbrirEmitenteUf() { FEmitentes->AbrirEmitenteUf(); }
void TdmPrinc::GravarEmitente(const TEmitente& emitente) { FEmitentes->GravarEmitente(emitente); }
void TdmPrinc::GravarEmitenteUf(const TEmitenteUf& emitenteUf) { FEmitentes->GravarEmitenteUf(emitenteUf); }
void TdmPrinc::ExcluirEmitenteUf(int id) { FEmitentes->ExcluirEmitenteUf(id); }
QString TdmPrinc::getInscEstadualEmitenteUf(int idEmitente, const QString& uf) {
  return FEmitentes->getInscEstadualEmitenteUf(idEmitente, uf);
}
int TdmPrinc::getCodProdutoEmitenteUf(int idEmitente, const QString& uf) {
  return FEmitentes->getCodProdutoEmitenteUf(idEmitente, uf);
}
int TdmPrinc::getCodDetReceitaEmitenteUf(int idEmitente, const QString& uf) {
  return FEmitentes->getCodDetReceitaEmitenteUf(idEmitente, uf);
}
TEmitenteModel* TdmPrinc::fdEmitente() const { return FEmitentes->Emitentes(); }
TEmitenteUfModel* TdmPrinc::fdEmitenteUf() const { return FEmitentes->InscricoesUf(); }

void TdmPrinc::GravarLog(const QString& msg) {
  QDir().mkpath(QFileInfo(FNomeArqLog).absolutePath());
  QFile f(FNomeArqLog);
  const QByteArray linha =
      (QtClock::Now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" - ") + msg)
          .toUtf8() +
      "\r\n";
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(linha) != linha.size() || !f.flush())
    throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo de log %1: %2. "
                                            "Verifique as permissões da pasta log do programa.")
                                 .arg(Entre(FNomeArqLog), f.errorString())
                                 .toStdString());
}

}  // namespace quarvo
