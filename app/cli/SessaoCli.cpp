#include "SessaoCli.h"

#include "DialogosCli.h"
#include "SaidaCli.h"
#include "core/EncerramentoSinais.h"
#include "core/TravaBanco.h"
#include "data/LocalBanco.h"
#include "data/TdmPrinc.h"
#include "lots/ConfigurarComponente.h"
#include "lots/ServicoLotes.h"
#include "print/ZeltGNREGuiaFR.h"
#include "security/DFeSSL.h"
#include "services/ZeltGNRE.h"

namespace quarvo::cli {

TSessaoCli::TSessaoCli(TPastas pastas, TDialogosCli& dialogos)
    : FPastas(std::move(pastas)), FDialogos(dialogos) {}

TSessaoCli::~TSessaoCli() {
  FLotes.reset();
  FSinais.reset();
  FDm.reset();
  FTrava.reset();
}

TdmPrinc& TSessaoCli::Dm() {
  if (FDm) return *FDm;
  // A database on a server is shared by design: the one-process lock is the embedded database's.
  if (!TConfLocalBanco::Ler(FPastas.Programa()).NoServidor()) {
    FTrava = std::make_unique<TTravaBanco>(FPastas.Dados());
    if (!FTrava->Obtida()) throw EFimComando(csAmbiente, FTrava->Motivo());
  }
  FDm = std::make_unique<TdmPrinc>(FPastas);
  const int errosAntes = static_cast<int>(FDialogos.Erros().size());
  try {
    FDm->RegistrarPastas();
  } catch (const std::exception&) {
    // The data module's start-up says why the log cannot be written.
  }
  MostrarFalhasInicio(FDm->DataModuleCreate(), FDialogos);
  if (!FDm->Banco().Conectado() || FDialogos.Erros().size() > errosAntes) {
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

TServicoLotes& TSessaoCli::Lotes() {
  if (FLotes) return *FLotes;
  FLotes = std::make_unique<TServicoLotes>(Dm(), FDialogos,
                                           TSaidasLote{[this](const QString& l) {
                                                         FLogLotes << l;
                                                         Progresso(l);
                                                       },
                                                       [](const QString&) {}});
  // The processing memo (rejection motives) is already in each guide's observation.
  FLotes->Impressora().MostrarPreview = false;
  FLotes->Motor().SSL().OnPedirPIN = [this](const zelt::TPedidoPIN& p) { return FDialogos.PedirPIN(p); };
  return *FLotes;
}

void TSessaoCli::ConfigurarLotes() {
  try {
    Lotes().Configurar();
  } catch (const EConversaoParametro& e) {
    throw EFimComando(csAmbiente, QStringLiteral("Configuração inválida: ") + QString::fromUtf8(e.what()));
  }
}

}  // namespace quarvo::cli
