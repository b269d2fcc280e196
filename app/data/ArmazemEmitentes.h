#pragma once
// The issuers store: issuers and their registrations per destination UF, the
// two lists kept open for the run, and the look-ups of guide composition.
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>

#include "TdmPrincTipos.h"

namespace quarvo {

class TEmitenteModel;
class TEmitenteUfModel;

class TArmazemEmitentes {
 public:
  // `conexao` gives the open connection.
  explicit TArmazemEmitentes(std::function<QSqlDatabase()> conexao);
  ~TArmazemEmitentes();
  TArmazemEmitentes(const TArmazemEmitentes&) = delete;
  TArmazemEmitentes& operator=(const TArmazemEmitentes&) = delete;

  void AbrirEmitente();
  void AbrirEmitenteUf();
  // Inserts or updates the issuer by ID; the issuer list sees it at once.
  void GravarEmitente(const TEmitente& emitente);
  // Inserts or updates the registration by ID; the registration list sees it at once.
  void GravarEmitenteUf(const TEmitenteUf& emitenteUf);
  void ExcluirEmitenteUf(int id);
  // Look-ups in the registration list by issuer and UF; a found row becomes current.
  QString getInscEstadualEmitenteUf(int idEmitente, const QString& uf);
  int getCodProdutoEmitenteUf(int idEmitente, const QString& uf);     // 0 when absent or null
  int getCodDetReceitaEmitenteUf(int idEmitente, const QString& uf);  // 0 when absent or null

  TEmitenteModel* Lista() const { return FEmitente.get(); }
  TEmitenteUfModel* InscricoesUf() const { return FEmitenteUf.get(); }

 private:
  std::function<QSqlDatabase()> FConexao;
  std::unique_ptr<TEmitenteModel> FEmitente;
  std::unique_ptr<TEmitenteUfModel> FEmitenteUf;
};

}  // namespace quarvo
