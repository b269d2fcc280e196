#pragma once
// Issuance of a DARE-SP lot: the marked notes of fdNotas become one request
// to São Paulo's DARE service; a successful reply records the lot, its items,
// the notes' situations, the PDFs and a JSON summary. Every message goes to
// the log box through `log`.
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

#include "common/Currency.h"
#include "lots/DadosEmitente.h"

namespace quarvo {

class TdmPrinc;
class IDialogService;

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

  // The id of the recorded lot, or 0 when none was recorded.
  int EnviarLoteDareSP(const TDadosEmitente& emitente);
  // The request body; also fills cdsNFEnvioLote with the marked notes.
  nlohmann::ordered_json MontarLoteDare(const TDadosEmitente& emitente);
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
};

}  // namespace quarvo
