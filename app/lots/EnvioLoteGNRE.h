#pragma once
// Sending the selected notes as one GNRE lot: settings applied, one guide
// per note, the lot checked against our schema files, sent through the
// engine, and recorded as soon as the engine reports its receipt (a typed
// event relayed by TExecucaoMotor; the log lines are only shown and kept).
#include <QString>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "DadosEmitente.h"
#include "DesfechoEnvio.h"
#include "NotaGuia.h"

namespace zelt {
class TGuias;
class TZeltGNRE;
struct TReciboLote;
}

namespace quarvo {

class IDadosLote;
class IDialogService;
class TExecucaoMotor;
class TRegistroTentativa;

class TEnvioLoteGNRE {
 public:
  // `aoLog` appends a line to the log box; `configurar` applies the stored
  // settings to the engine (ConfigurarComponente).
  // Receives the receipts `execucao` relays while it lives.
  TEnvioLoteGNRE(IDadosLote& dados, zelt::TZeltGNRE& motor, TExecucaoMotor& execucao, IDialogService& dialogos,
                 std::function<void(const QString&)> aoLog, std::function<void()> configurar);
  ~TEnvioLoteGNRE();
  TEnvioLoteGNRE(const TEnvioLoteGNRE&) = delete;
  TEnvioLoteGNRE& operator=(const TEnvioLoteGNRE&) = delete;

  // Sends the notes as one lot. Returns the id of the recorded lot, or -1
  // when none was recorded (refused before sending, rejected by the service,
  // or an engine failure before the receipt, written to the log box).
  // With `tentativa`, the attempt is on record before the request leaves and
  // ends "recebido", "recusado", "falhou-antes" or "em-duvida".
  int EnviarLoteGNRE(const std::vector<TNotaGuia>& notas, TDadosEmitente& emitente,
                     TRegistroTentativa* tentativa = nullptr);

  // How the last EnviarLoteGNRE ended.
  TDesfechoEnvio Desfecho() const { return FDesfecho; }

  // Handler of every engine log line: log box and log file.
  void LinhaDoMotor(const QString& linha);
  // Records the lot of a receipt that carries a number while a lot is being sent.
  void ReciboRecebido(const zelt::TReciboLote& recibo);

  // The check of the composed guides against the rules the UFs publish, run
  // after the schema check: it takes the guides it holds back out of the
  // list and returns their positions in the notes; nothing when the lot must
  // not go. Those notes stay out of the send attempt.
  std::function<std::optional<std::vector<std::size_t>>(zelt::TGuias&, const std::vector<TNotaGuia>&)>
      VerificarRegras;
  // Positions in the notes of the last send that the rules held back.
  const std::vector<std::size_t>& RetidasPorRegras() const { return FRetidasPorRegras; }

  bool EnviandoLote() const { return FEnviandoLote; }
  int IdLoteEnvio() const { return FIdLoteEnvio; }

 private:
  // Checks the composed lot against our schema files; false (and the user
  // told which note and field) when the service would refuse it.
  bool LoteValido(const std::vector<TNotaGuia>& notas);
  // The lot text of the composed guides, as the engine sends it.
  std::string XmlLoteComposto() const;

  IDadosLote& FDados;
  zelt::TZeltGNRE& FMotor;
  TExecucaoMotor& FExecucao;
  IDialogService& FDialogos;
  std::function<void(const QString&)> FAoLog;
  std::function<void()> FConfigurar;
  bool FEnviandoLote = false;
  bool FReciboLido = false;
  int FIdLoteEnvio = -1;
  TDesfechoEnvio FDesfecho = TDesfechoEnvio::FalhaAmbiente;
  TRegistroTentativa* FTentativa = nullptr;
  std::vector<std::size_t> FRetidasPorRegras;
};

}  // namespace quarvo
