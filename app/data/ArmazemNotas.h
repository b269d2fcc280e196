#pragma once
// The notes store: the notes list (TNotasModel, with its selection marks),
// the searches that fill it, the reads by id, their writing and the guide
// situations recorded from lot results.
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "TdmPrincTipos.h"

namespace quarvo {

class TNotasModel;

class TArmazemNotas {
 public:
  // `conexao` gives the open connection; `descSituacao` the text of a guide situation code.
  TArmazemNotas(std::function<QSqlDatabase()> conexao, std::function<QString(const QString&)> descSituacao);
  ~TArmazemNotas();
  TArmazemNotas(const TArmazemNotas&) = delete;
  TArmazemNotas& operator=(const TArmazemNotas&) = delete;

  // Reopens the list with the notes of key `chave` and type `idNotasTipo`.
  void PesqNotaChave(const QString& chave, int idNotasTipo);
  // Reopens the list with the notes of one issuer emitted from `emisIni`
  // 00:00:00 to `emisFim` 23:59:59; `ufs` is a comma list of destination UFs
  // (empty: all). Every mark is cleared.
  void PesqNotasEmissao(const QDate& emisIni, const QDate& emisFim, int idEmitente, const QString& ufs,
                        bool nfUfEmitente, bool nfGuiaProcessada);
  // The notes with these ids, in the order of `ids` (ids not found are left out);
  // the list is not touched.
  std::vector<TNota> NotasPorId(const std::vector<int>& ids);
  // The statement PesqNotasEmissao runs, one entry per line.
  static QStringList SqlNotasEmissao(bool nfUfEmitente, bool nfGuiaProcessada, const QString& ufs);
  // Inserts the note, or updates every column of the note with its ID; the
  // row of the list with that ID is refreshed (appended when absent).
  void GravarNota(const TNota& nota);
  // Number of marked notes in the list.
  int QtdeNotasSelec() const;
  // Distinct destination UFs of the stored notes, ascending, each line ended by CR LF.
  QString getListaUfsNotas();
  // Sets the guide situation and lot of every note with that number, series
  // and destination UF; number and series lose their leading zeros first.
  int GravarStatusNotas(const QString& numNF, const QString& serNF, const QString& destUF,
                        const QString& sitGuia, int idLote);
  // The same, limited to the notes of the issuer with CNPJ/CPF `docEmitente`
  // when it is not empty, so a result never touches another issuer's notes.
  // Both return how many notes were updated.
  int GravarStatusNotas(const QString& numNF, const QString& serNF, const QString& destUF,
                        const QString& sitGuia, int idLote, const QString& docEmitente);

  TNotasModel* Lista() const { return FNotas.get(); }

 private:
  // Fills each note's EnvioSemResposta from the send attempts in doubt.
  std::vector<TNota> MarcarEmDuvida(std::vector<TNota> notas) const;

  std::function<QSqlDatabase()> FConexao;
  std::unique_ptr<TNotasModel> FNotas;
};

}  // namespace quarvo
