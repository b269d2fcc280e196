#pragma once
// The lots store: GNRE and DARE-SP lots, their results and returned PDF
// files, the items of DARE-SP lots, and the lot list the lot tab shows.
#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "TdmPrincTipos.h"

namespace quarvo {

class TLoteEnvioModel;

class TArmazemLotes {
 public:
  // `conexao` gives the open connection; `novoId` advances a generator by one.
  TArmazemLotes(std::function<QSqlDatabase()> conexao, std::function<int(const QString&)> novoId);
  ~TArmazemLotes();
  TArmazemLotes(const TArmazemLotes&) = delete;
  TArmazemLotes& operator=(const TArmazemLotes&) = delete;

  // Reopens the lot list: lots of environment `codAmbiente`, from `dataIni`
  // 00:00:00 when it is a valid date, only lot `numLote` when not empty.
  void AbrirLoteEnvio(const QDate& dataIni, const QString& codAmbiente, const QString& numLote);
  // Reads the result of lot `id` (zero or one row) into LoteRet.
  void AbrirLoteEnvioRet(int id);
  const std::optional<TLoteEnvioRet>& LoteRet() const { return FLoteRet; }
  // Records a sent lot once per receipt number (searched in the lot list as
  // last opened); when already there, `dataLote` takes its stored date.
  int GravarLoteEnvio(QDateTime& dataLote, const QString& ambiente, const QString& codStatus,
                      const QString& numRecibo);
  // Appends an item to a DARE-SP lot; its id is the largest plus one.
  void GravarLoteItens(int id, const QString& numControle, const QString& situacao,
                       const QString& identificador, const QString& infComplementar, const QString& xmlJson);
  // Records the result of lot `id`, loads the *.PDF files of `dirArqPdf`
  // once, and marks the lot of the lot list processed.
  void GravarLoteRet(int id, const QString& codRetorno, const QString& xmlRet, const QString& jsonProtocolo,
                     const QString& dirArqPdf);
  // The PDF rows of the result of lot `idLote`.
  std::vector<TLoteEnvioRetPdf> AbrirLoteRetPdf(int idLote);
  // One row per note of lot `idLoteEnvio` with its guide amount.
  std::vector<TDadosGuiaDareSP> AbrirDadosGuiaDareSP(int idLoteEnvio);
  // Next receipt number of a DARE-SP lot: the largest plus one, "1" when none.
  QString getNumReciboDareSP();

  TLoteEnvioModel* Lista() const { return FLoteEnvio.get(); }
  // Notes of a DARE-SP lot being issued; filled and read by the DARE workflow.
  std::vector<TNFEnvioLote>& NotasLoteDare() { return FNFEnvioLote; }

 private:
  std::function<QSqlDatabase()> FConexao;
  std::function<int(const QString&)> FNovoId;
  std::optional<TLoteEnvioRet> FLoteRet;
  std::unique_ptr<TLoteEnvioModel> FLoteEnvio;
  std::vector<TNFEnvioLote> FNFEnvioLote;
};

}  // namespace quarvo
