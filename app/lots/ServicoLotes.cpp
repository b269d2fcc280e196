#include "ServicoLotes.h"

#include <algorithm>

#include "data/TdmPrinc.h"
#include "lots/ConfigurarComponente.h"
#include "lots/DadosLoteDm.h"
#include "lots/EnvioLoteGNRE.h"
#include "lots/ExecucaoMotor.h"
#include "lots/GerarGuias.h"
#include "lots/GuiasRetModel.h"
#include "lots/ResultadoLote.h"
#include "lots/dare/LoteDareSP.h"
#include "print/ZeltGNREGuiaFR.h"
#include "security/DFeSSL.h"
#include "services/ZeltGNRE.h"

namespace quarvo {

bool EnvioPorDareSP(const QString& ufs) { return ufs == kUfDareSP; }

TServicoLotes::TServicoLotes(TdmPrinc& dm, IDialogService& dialogos, TSaidasLote saidas)
    : FDm(dm), FSaidas(std::move(saidas)), FMotor(std::make_unique<zelt::TZeltGNRE>()) {
  FImpressora = CriarImpressoraGuias(*FMotor, FDm.Pastas().Programa().toStdString() + "/");
  FImpressora->PathPDF = FDm.Pastas().Pdf().toStdString() + "/";
  const auto log = [this](const QString& l) {
    if (FSaidas.Log) FSaidas.Log(l);
  };
  const auto detalhes = [this](const QString& l) {
    if (FSaidas.Detalhes) FSaidas.Detalhes(l);
  };
  FDados = std::make_unique<TDadosLoteDm>(FDm);
  FGuiasRet =
      std::make_unique<TGuiasRetModel>([this](const QString& c) { return FDm.getDescSituacaoGuia(c); });
  FExecucao =
      std::make_unique<TExecucaoMotor>(*FMotor, [this](const QString& l) { FEnvio->LinhaDoMotor(l); });
  FEnvio =
      std::make_unique<TEnvioLoteGNRE>(*FDados, *FMotor, *FExecucao, dialogos, log, [this] { Configurar(); });
  FResultado =
      std::make_unique<TResultadoLote>(*FDados, *FMotor, *FExecucao, dialogos, *FGuiasRet, log, detalhes);
  FDare = std::make_unique<TLoteDareSP>(FDm, dialogos, log);
}

TServicoLotes::~TServicoLotes() {
  // The workflows refer to the engine; the printer and the engine unlink each other.
  FDare.reset();
  FResultado.reset();
  FEnvio.reset();
  FExecucao.reset();
  FImpressora.reset();
  FMotor.reset();
}

void TServicoLotes::Configurar() {
  zelt::TZeltGNRE& motor = *FMotor;
  ConfigurarComponente(FDm, motor.Configuracoes(),
                       {[&motor] { motor.SSL().DescarregarCertificado(); },
                        [&motor](zelt::TSSLType t) { motor.SSL().SetSSLType(t); }},
                       [&motor](const std::string& linha) {
                         bool tratado = false;
                         motor.FazerLog(linha, tratado);
                       });
  motor.SSL().SetPastasCA({FDm.Pastas().CertificadosAC().toStdString()});
}

TEnvioLote TServicoLotes::Enviar(const std::vector<int>& idsNotas, const TDadosEmitente& emitente,
                                 const QString& ufs) {
  TEnvioLote envio;
  envio.DareSP = EnvioPorDareSP(ufs);
  const std::vector<TNota> notas = FDm.NotasPorId(idsNotas);
  if (envio.DareSP) {
    envio.IdLote = std::max(0, FDare->EnviarLoteDareSP(emitente, notas));
    envio.Desfecho = FDare->Desfecho();
    return envio;
  }
  std::vector<TNotaGuia> guias;
  for (const TNota& n : notas) guias.push_back(NotaGuia(n));
  TDadosEmitente dadosEmitente = emitente;
  envio.IdLote = std::max(0, FEnvio->EnviarLoteGNRE(guias, dadosEmitente));
  envio.Desfecho = FEnvio->Desfecho();
  return envio;
}

bool TServicoLotes::ConsultarLote(int id) {
  const std::optional<TLoteAtual> lote = FDados->LocalizarLote(id);
  if (!lote) return false;
  Configurar();
  FResultado->ConsultarLote(*lote);
  return true;
}

}  // namespace quarvo
