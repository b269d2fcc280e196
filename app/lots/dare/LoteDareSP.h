#pragma once
// Issuance of a DARE-SP lot: the notes given (or the marked ones of fdNotas) become one request
// to São Paulo's DARE service; a successful reply records the lot, its items,
// the notes' situations, the PDFs and a JSON summary. Every message goes to
// the log box through `log`.
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

#include "common/Currency.h"
#include "lots/DadosEmitente.h"
#include "lots/DesfechoEnvio.h"

namespace quarvo {

class TdmPrinc;
class TRegistroTentativa;
class IDialogService;
struct TNota;

// A row the returned-guides grid shows for a note of a DARE lot.
struct TGuiaDareExibida {
  QString NumeroNf;
  QString SerieNf;
  zelt::Currency Valor;
  QString DestUf;
  QString SituacaoGuia;
};

class TLoteDareSP {
 public:
  TLoteDareSP(TdmPrinc& dm, IDialogService& dialogos, std::function<void(const QString&)> log);

  // The id of the recorded lot, or 0 when none was recorded; the marked notes of fdNotas.
  int EnviarLoteDareSP(const TDadosEmitente& emitente);
  // The same for the notes given.
  // With `tentativa`, the attempt is on record before the request leaves and
  // ends "recebido", "recusado", "falhou-antes" or "em-duvida".
  int EnviarLoteDareSP(const TDadosEmitente& emitente, const std::vector<TNota>& notas,
                       TRegistroTentativa* tentativa = nullptr);
  // How the last EnviarLoteDareSP ended: a connection failure (status 500,
  // no answer, a file that could not be written) is the environment's, any
  // other refusal the service's.
  TDesfechoEnvio Desfecho() const { return FDesfecho; }
  // The request body; also fills cdsNFEnvioLote with the notes.
  nlohmann::ordered_json MontarLoteDare(const TDadosEmitente& emitente);
  nlohmann::ordered_json MontarLoteDare(const TDadosEmitente& emitente, const std::vector<TNota>& notas);
  // Copies reply item `indice` into its cdsNFEnvioLote row.
  void AtualizarItemDare(int indice, const nlohmann::json& item);
  // Writes the notes' situations; returns the summary JSON ("" when empty).
  QString GravarSituacaoDare(int idLote, const QString& situacao);
  void SalvarJsonDareSP(const QString& texto, int idLote);
  // The lot's notes for the returned-guides grid; writes the summary again.
  std::vector<TGuiaDareExibida> ExibirGuiasDareSP(int idLote);

  // Writes the stored PDFs when the lot folder has none, then opens each.
  void AbrirPdfsDareSP(int idLote);
  void SalvarPdfsLote(int idLote, const QString& pasta);

 private:
  void Log(const QString& linha) { FLog(linha); }
  QString PastaCA() const;

  TdmPrinc& FDm;
  IDialogService& FDialogos;
  std::function<void(const QString&)> FLog;
  QString FCodAmbiente;
  TDesfechoEnvio FDesfecho = TDesfechoEnvio::Recusado;
};

}  // namespace quarvo
