#include "SessaoCli.h"

#include "data/TdmPrinc.h"
#include "DialogosCli.h"
#include "SaidaCli.h"
#include "core/EncerramentoSinais.h"
#include "core/TravaBanco.h"
#include "lots/ConfigurarComponente.h"
#include "lots/DadosLoteDm.h"
#include "lots/EnvioLoteGNRE.h"
#include "lots/ExecucaoMotor.h"
#include "lots/GerarGuias.h"
#include "lots/GuiasRetModel.h"
#include "lots/ResultadoLote.h"
#include "print/ZeltGNREGuiaFR.h"
#include "security/DFeSSL.h"
#include "services/ZeltGNRE.h"

namespace quarvo::cli {

TMotorCli::TMotorCli(TdmPrinc& dm, TDialogosCli& dialogos) : FDm(dm) {
  FMotor = std::make_unique<zelt::TZeltGNRE>();
  FImpressora = CriarImpressoraGuias(*FMotor, dm.DirApp().toStdString() + "/");
  FImpressora->MostrarPreview = false;
  FMotor->SSL().OnPedirPIN = [&dialogos](const zelt::TPedidoPIN& p) { return dialogos.PedirPIN(p); };
  FDados = std::make_unique<TDadosLoteDm>(dm);
  FGuiasRet = std::make_unique<TGuiasRetModel>([&dm](const QString& c) { return dm.getDescSituacaoGuia(c); });
  FExecucao = std::make_unique<TExecucaoMotor>(*FMotor, [this](const QString& l) { FEnvio->ZeltGNRE1GerarLog(l); });
  const auto aoLog = [this](const QString& l) { AoLog(l); };
  FEnvio = std::make_unique<TEnvioLoteGNRE>(*FDados, *FMotor, *FExecucao, dialogos, aoLog, [this] { Configurar(); });
  // The processing memo (rejection motives) is already in each guide's observation.
  FResultado = std::make_unique<TResultadoLote>(*FDados, *FMotor, *FExecucao, dialogos, *FGuiasRet, aoLog,
                                                [](const QString&) {});
}

TMotorCli::~TMotorCli() {
  // The printer and the engine unlink each other; the workflows go first.
  FResultado.reset();
  FEnvio.reset();
  FExecucao.reset();
  FImpressora.reset();
  FMotor.reset();
}

void TMotorCli::AoLog(const QString& linha) {
  FLog << linha;
  Progresso(linha);
}

void TMotorCli::Configurar() {
  try {
    ConfigurarComponente(FDm, FMotor->Configuracoes(),
                         {[this] { FMotor->SSL().DescarregarCertificado(); },
                          [this](zelt::TSSLType t) { FMotor->SSL().SetSSLType(t); }});
  } catch (const EConversaoParametro& e) {
    throw EFimComando(csAmbiente, QStringLiteral("Configuração inválida: ") + QString::fromUtf8(e.what()));
  }
}

TSessaoCli::TSessaoCli(QString dirApp, TDialogosCli& dialogos) : FDirApp(std::move(dirApp)), FDialogos(dialogos) {}

TSessaoCli::~TSessaoCli() {
  FMotor.reset();
  FSinais.reset();
  FDm.reset();
  FTrava.reset();
}

TdmPrinc& TSessaoCli::Dm() {
  if (FDm) return *FDm;
  FTrava = std::make_unique<TTravaBanco>(FDirApp);
  if (!FTrava->Obtida()) throw EFimComando(csAmbiente, FTrava->Motivo());
  FDm = std::make_unique<TdmPrinc>(FDirApp, FDialogos);
  const int errosAntes = static_cast<int>(FDialogos.Erros().size());
  FDm->DataModuleCreate();
  if (!FDm->Conectado() || FDialogos.Erros().size() > errosAntes) {
    // The data module has shown why; the command cannot go on without it.
    throw EFimComando(csAmbiente, QStringLiteral("O banco de dados não pôde ser aberto."));
  }
  // The database client swallows both signals once attached: ours go in after
  // it, or a scheduler could not stop a command.
  FSinais = std::make_unique<TEncerramentoSinais>();
  return *FDm;
}

void TSessaoCli::VerificarInterrupcao() {
  if (const int sinal = TEncerramentoSinais::UltimoSinal())
    throw EFimComando(csAmbiente, QStringLiteral("Comando interrompido (sinal %1).").arg(sinal));
}

TMotorCli& TSessaoCli::Motor() {
  if (!FMotor) FMotor = std::make_unique<TMotorCli>(Dm(), FDialogos);
  return *FMotor;
}

}  // namespace quarvo::cli
