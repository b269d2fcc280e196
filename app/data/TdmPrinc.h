#pragma once
// The application data module: owns the database (TBancoDados: file,
// connection, creation, schema), the log file and every query the program
// makes. Created first, lives for the run.
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ArmazemEmitentes.h"
#include "ArmazemLotes.h"
#include "ArmazemNotas.h"
#include "ArmazemRegrasUF.h"
#include "BancoDados.h"
#include "Parametros.h"
#include "TdmPrincTipos.h"
#include "TentativasEnvio.h"
#include "core/FalhaInicio.h"
#include "core/Pastas.h"

namespace quarvo {

class TNotasModel;
class TEmitenteModel;
class TEmitenteUfModel;
class TLoteEnvioModel;

class TdmPrinc {
 public:
  // Every path derives from `pastas`; with a folder alone, everything is beside it.
  explicit TdmPrinc(TPastas pastas);
  explicit TdmPrinc(const QString& dirApp);
  ~TdmPrinc();
  TdmPrinc(const TdmPrinc&) = delete;
  TdmPrinc& operator=(const TdmPrinc&) = delete;

  // Prepares folders and connection (creating a missing database), builds
  // the in-memory tables and opens the lists kept for the run and today's
  // lots. A failing step stops the rest; what went wrong is returned for the
  // caller to show (MostrarFalhasInicio), and start-up goes on.
  std::vector<TFalhaInicio> DataModuleCreate();

  void PrepararCaminhos();
  // Writes the folders in use to the log: the first lines of a run.
  void RegistrarPastas();
  // Appends one line "yyyy-mm-dd hh:nn:ss - Msg" to the log file; throws
  // when the file cannot be written.
  void GravarLog(const QString& msg);

  // The stores, one per concern.
  TBancoDados& Banco() const { return *FBanco; }
  TParametros& Parametros() const { return *FParametros; }
  TArmazemNotas& Notas() const { return *FArmazemNotas; }
  TArmazemEmitentes& Emitentes() const { return *FEmitentes; }

  // ---- In-memory tables ----
  void CarregarCamposExtras();
  void CarregarListaSituacaoGuia();
  // COD_HOMOLOG when `idxAmbiente` is not 0, else COD_PROD; 0 when (uf, campo) is not listed.
  int getCodCampoExtra(const QString& uf, const QString& nomeCampo, int idxAmbiente) const;
  const std::vector<TCampoExtra>& CamposExtras() const { return FCamposExtras; }
  const std::vector<TRegSituacaoGuia>& ListaSituacaoGuia() const { return FListaSituacaoGuia; }

  // ---- Texts ----
  // "0-Processada com sucesso"; a code not in the list is shown as its number.
  QString getDescSituacaoGuia(int cod) const;
  // Empty for a blank code; the code itself when it is not a number.
  QString getDescSituacaoGuia(const QString& cod) const;

  // GNRE and DARE-SP lots, their results and PDFs.
  TArmazemLotes& Lotes() const { return *FLotes; }
  // Every lot request on record before it leaves, and the notes held back by one in doubt.
  TTentativasEnvio& Tentativas() const { return *FTentativas; }
  // Attempts a previous run left "enviando" become "em-duvida" (one log line when any).
  void MarcarEnviosInterrompidos();
  // The rules each UF publishes, as last fetched.
  TArmazemRegrasUF& RegrasUF() const { return *FRegrasUF; }

  const TPastas& Pastas() const { return FPastas; }
  const QString& NomeArqLog() const { return FNomeArqLog; }

 private:
  TPastas FPastas;
  QString FNomeArqLog;
  std::unique_ptr<TBancoDados> FBanco;
  std::vector<TCampoExtra> FCamposExtras;
  std::vector<TRegSituacaoGuia> FListaSituacaoGuia;
  std::unique_ptr<TParametros> FParametros;
  std::unique_ptr<TArmazemNotas> FArmazemNotas;
  std::unique_ptr<TArmazemEmitentes> FEmitentes;
  std::unique_ptr<TArmazemLotes> FLotes;
  std::unique_ptr<TTentativasEnvio> FTentativas;
  std::unique_ptr<TArmazemRegrasUF> FRegrasUF;
};

}  // namespace quarvo
