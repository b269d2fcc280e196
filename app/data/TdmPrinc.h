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

#include "TdmPrincTipos.h"
#include "core/Pastas.h"

namespace quarvo {

class IDialogService;
class TArmazemEmitentes;
class TArmazemLotes;
class TArmazemNotas;
class TArmazemRegrasUF;
class TTentativasEnvio;
class TBancoDados;
class TParametros;
struct TFalhaCriacao;
class TNotasModel;
class TEmitenteModel;
class TEmitenteUfModel;
class TLoteEnvioModel;

class TdmPrinc {
 public:
  // Every path derives from `pastas`; with a folder alone, everything is beside it.
  TdmPrinc(TPastas pastas, IDialogService& dialogos);
  TdmPrinc(const QString& dirApp, IDialogService& dialogos);
  ~TdmPrinc();
  TdmPrinc(const TdmPrinc&) = delete;
  TdmPrinc& operator=(const TdmPrinc&) = delete;

  // Prepares folders and connection, builds the in-memory tables and opens
  // the lists kept for the run and today's lots. A failing step stops the
  // rest; its message is shown and start-up goes on.
  void DataModuleCreate();

  void PrepararCaminhos();
  // Writes the folders in use to the log: the first lines of a run.
  void RegistrarPastas();
  void VerificarBancoDados();
  // Runs the creation script through the command-line tool to completion,
  // into a temporary file of the same folder that becomes `arquivoBanco` only
  // when the script ran through and every table and seed row is there.
  // Failures are logged and shown, never thrown: the connection that follows
  // reports a database that is still missing.
  void CriarBancoDados(const QString& arquivoBanco);
  // Writes the creation script for `arquivoBanco`; returns the script's path.
  QString GerarScriptCriacao(const QString& arquivoBanco);
  // Connects and checks that every table of the schema is there; a missing
  // table is reported by name (thrown), the database is never used half-made.
  void ConectarBancoDados();
  // Tables of the schema missing from the connected database (empty when complete).
  QStringList TabelasFaltando() const;
  // The temporary name a database is created under before it is moved into place.
  QString NomeBancoTemporario() const;

  // Appends one line "yyyy-mm-dd hh:nn:ss - Msg" to the log file; throws
  // when the file cannot be written.
  void GravarLog(const QString& msg);

  // Parameter store (group, key) -> text value.
  QString getParam(const QString& grupo, const QString& param, const QString& valorDefault) const;
  int getParamInt(const QString& grupo, const QString& param, int valorDefault) const;
  bool getParamBool(const QString& grupo, const QString& param, bool valorDefault) const;
  void GravarParam(const QString& grupo, const QString& param, const QString& valor);
  void GravarParam(const QString& grupo, const QString& param, int valor);
  void GravarParam(const QString& grupo, const QString& param, bool valor);
  void GravarParam(const QString& grupo, const QString& param, const char* valor) {
    GravarParam(grupo, param, QString::fromUtf8(valor));
  }
  // The stores the entry points of this class delegate to, one per concern.
  TBancoDados& Banco() const { return *FBanco; }
  TParametros& Parametros() const { return *FParametros; }
  TArmazemNotas& Notas() const { return *FArmazemNotas; }
  TArmazemEmitentes& Emitentes() const { return *FEmitentes; }
  QString getCodAmbiente() const;

  // ---- Notes (fdNotas) ----
  // Reopens fdNotas with the notes of key `chave` and type `idNotasTipo`.
  void PesqNotaChave(const QString& chave, int idNotasTipo);
  // Reopens fdNotas with the notes of one issuer emitted from `emisIni`
  // 00:00:00 to `emisFim` 23:59:59; `ufs` is a comma list of destination UFs
  // (empty: all). Every mark is cleared and QtdeNotasSelec becomes 0.
  void PesqNotasEmissao(const QDate& emisIni, const QDate& emisFim, int idEmitente, const QString& ufs,
                        bool nfUfEmitente, bool nfGuiaProcessada);
  // The notes with these ids, in the order of `ids` (ids not found are left out);
  // the open list (fdNotas) is not touched.
  std::vector<TNota> NotasPorId(const std::vector<int>& ids);
  // The statement PesqNotasEmissao runs, one entry per line.
  static QStringList SqlNotasEmissao(bool nfUfEmitente, bool nfGuiaProcessada, const QString& ufs);
  // Inserts the note, or updates every column of the note with its ID; the
  // row of fdNotas with that ID is refreshed (appended when absent).
  void GravarNota(const TNota& nota);
  // Number of marked notes in fdNotas.
  int QtdeNotasSelec() const;
  // Distinct destination UFs of the stored notes, ascending, each line ended by CR LF.
  QString getListaUfsNotas();
  // Advances the generator by one and returns its new value.
  int getNewGenerator(const QString& nomeGen);
  // Sets the guide situation and lot of every note with that number, series
  // and destination UF; number and series lose their leading zeros first.
  int GravarStatusNotas(const QString& numNF, const QString& serNF, const QString& destUF,
                        const QString& sitGuia, int idLote);
  // The same, limited to the notes of the issuer with CNPJ/CPF `docEmitente`
  // when it is not empty, so a result never touches another issuer's notes.
  int GravarStatusNotas(const QString& numNF, const QString& serNF, const QString& destUF,
                        const QString& sitGuia, int idLote, const QString& docEmitente);

  // ---- Issuers (fdEmitente, fdEmitenteUf), open for the whole run ----
  void AbrirEmitente();
  void AbrirEmitenteUf();
  // Inserts or updates the issuer by ID; fdEmitente sees it at once.
  void GravarEmitente(const TEmitente& emitente);
  // Inserts or updates the registration by ID; fdEmitenteUf sees it at once.
  void GravarEmitenteUf(const TEmitenteUf& emitenteUf);
  void ExcluirEmitenteUf(int id);
  // Look-ups in fdEmitenteUf by issuer and UF; a found row becomes current.
  QString getInscEstadualEmitenteUf(int idEmitente, const QString& uf);
  int getCodProdutoEmitenteUf(int idEmitente, const QString& uf);     // 0 when absent or null
  int getCodDetReceitaEmitenteUf(int idEmitente, const QString& uf);  // 0 when absent or null

  // ---- In-memory tables ----
  void CarregarCamposExtras();
  void CarregarListaSituacaoGuia();
  // COD_HOMOLOG when `idxAmbiente` is not 0, else COD_PROD; 0 when (uf, campo) is not listed.
  int getCodCampoExtra(const QString& uf, const QString& nomeCampo, int idxAmbiente) const;
  const std::vector<TCampoExtra>& cdsCamposExtras() const { return FCamposExtras; }
  const std::vector<TRegSituacaoGuia>& ListaSituacaoGuia() const { return FListaSituacaoGuia; }
  // Notes of a DARE-SP lot being issued; filled and read by the DARE workflow.
  std::vector<TNFEnvioLote>& cdsNFEnvioLote();

  // ---- Lots ----
  // Reopens fdLoteEnvio: lots of environment `codAmbiente`, from `dataIni`
  // 00:00:00 when it is a valid date, only lot `numLote` when not empty.
  void AbrirLoteEnvio(const QDate& dataIni, const QString& codAmbiente, const QString& numLote);
  // Reopens fdLoteRet with the result of lot `id` (zero or one row).
  void AbrirLoteEnvioRet(int id);
  const std::optional<TLoteEnvioRet>& fdLoteRet() const;
  // Records a sent lot once per receipt number (searched in fdLoteEnvio as
  // last opened); when already there, `dataLote` takes its stored date.
  int GravarLoteEnvio(QDateTime& dataLote, const QString& ambiente, const QString& codStatus,
                      const QString& numRecibo);
  // Appends an item to a DARE-SP lot; its id is the largest plus one.
  void GravarLoteItens(int id, const QString& numControle, const QString& situacao,
                       const QString& identificador, const QString& infComplementar, const QString& xmlJson);
  // Records the result of lot `id`, loads the *.PDF files of `dirArqPdf`
  // once, and marks the lot of fdLoteEnvio processed.
  void GravarLoteRet(int id, const QString& codRetorno, const QString& xmlRet, const QString& jsonProtocolo,
                     const QString& dirArqPdf);
  // The PDF rows of the result of lot `idLote` (fdLoteRetPdf).
  std::vector<TLoteEnvioRetPdf> AbrirLoteRetPdf(int idLote);
  // One row per note of lot `idLoteEnvio` with its guide amount (fdDadosGuiaDareSP).
  std::vector<TDadosGuiaDareSP> AbrirDadosGuiaDareSP(int idLoteEnvio);
  // Next receipt number of a DARE-SP lot: the largest plus one, "1" when none.
  QString getNumReciboDareSP();

  // ---- Texts ----
  // "0-Processada com sucesso"; a code not in the list is shown as its number.
  QString getDescSituacaoGuia(int cod) const;
  // Empty for a blank code; the code itself when it is not a number.
  QString getDescSituacaoGuia(const QString& cod) const;

  // ---- The lists the windows show ----
  TNotasModel* fdNotas() const;
  TEmitenteModel* fdEmitente() const;
  TEmitenteUfModel* fdEmitenteUf() const;
  TLoteEnvioModel* fdLoteEnvio() const;
  // The lots store the lot entry points above delegate to.
  TArmazemLotes& Lotes() const { return *FLotes; }
  // Every lot request on record before it leaves, and the notes held back by one in doubt.
  TTentativasEnvio& Tentativas() const { return *FTentativas; }
  // Attempts a previous run left "enviando" become "em-duvida" (one log line when any).
  void MarcarEnviosInterrompidos();
  // The rules each UF publishes, as last fetched.
  TArmazemRegrasUF& RegrasUF() const { return *FRegrasUF; }

  const TPastas& Pastas() const { return FPastas; }
  const QString& NomeArqLog() const { return FNomeArqLog; }
  const QString& BDadosGNRE() const;
  QString NomeScriptCriacao() const;
  QString NomeIsql() const;
  QSqlDatabase Conexao() const;
  bool Conectado() const;

  // The creation script as compiled into the program.
  static QString ScriptCriacao();

 private:
  // The one place the data module tells the user why a database could not be created.
  void MostrarFalhaCriacao(const TFalhaCriacao& falha);
  IDialogService& FDialogos;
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
