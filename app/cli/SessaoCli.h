#pragma once
// What a command works with: the database lock, the data module of the
// installation folder and, for the lot commands, the GNRE engine set up as
// the main window keeps it (settings from parameters, log lines to the log
// file, guide printer, the PIN question answered by the command line).
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace zelt {
class TZeltGNRE;
class TZeltGNREGuiaFR;
}  // namespace zelt

namespace quarvo {
class TdmPrinc;
class TTravaBanco;
class TEncerramentoSinais;
class TDadosLoteDm;
class TGuiasRetModel;
class TExecucaoMotor;
class TEnvioLoteGNRE;
class TResultadoLote;
}  // namespace quarvo

namespace quarvo::cli {

class TDialogosCli;

class TMotorCli {
 public:
  TMotorCli(TdmPrinc& dm, TDialogosCli& dialogos);
  ~TMotorCli();

  // Applies the stored settings (ConfigurarComponente); a malformed stored
  // setting ends the command as an environment fault.
  void Configurar();

  zelt::TZeltGNRE& Motor() { return *FMotor; }
  zelt::TZeltGNREGuiaFR& Impressora() { return *FImpressora; }
  TDadosLoteDm& Dados() { return *FDados; }
  TGuiasRetModel& GuiasRet() { return *FGuiasRet; }
  TEnvioLoteGNRE& Envio() { return *FEnvio; }
  TResultadoLote& Resultado() { return *FResultado; }

  // Log lines since the last LimparLog (the window's log box).
  const QStringList& Log() const { return FLog; }
  void LimparLog() { FLog.clear(); }

 private:
  void AoLog(const QString& linha);

  TdmPrinc& FDm;
  std::unique_ptr<zelt::TZeltGNRE> FMotor;
  std::unique_ptr<zelt::TZeltGNREGuiaFR> FImpressora;
  std::unique_ptr<TDadosLoteDm> FDados;
  std::unique_ptr<TGuiasRetModel> FGuiasRet;
  std::unique_ptr<TExecucaoMotor> FExecucao;
  std::unique_ptr<TEnvioLoteGNRE> FEnvio;
  std::unique_ptr<TResultadoLote> FResultado;
  QStringList FLog;
};

class TSessaoCli {
 public:
  TSessaoCli(QString dirApp, TDialogosCli& dialogos);
  ~TSessaoCli();

  // Takes the lock and opens the database on first use; a second process or
  // a database that cannot be opened ends the command (csAmbiente).
  TdmPrinc& Dm();
  TMotorCli& Motor();
  TDialogosCli& Dialogos() { return FDialogos; }
  // Ends the command (csAmbiente) when SIGTERM or SIGINT arrived: the running
  // step was stopped and what it had written stays, nothing more is done.
  static void VerificarInterrupcao();
  const QString& DirApp() const { return FDirApp; }

 private:
  QString FDirApp;
  TDialogosCli& FDialogos;
  std::unique_ptr<TTravaBanco> FTrava;
  std::unique_ptr<TdmPrinc> FDm;
  std::unique_ptr<TEncerramentoSinais> FSinais;
  std::unique_ptr<TMotorCli> FMotor;
};

}  // namespace quarvo::cli
