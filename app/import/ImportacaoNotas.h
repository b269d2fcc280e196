#pragma once
// "Importar Notas": writes the marked, not cancelled, not ignored rows of the
// file list into NOTAS and their issuers into EMITENTE. The database
// connection belongs to the user-interface thread, so the work runs there in
// short slices that return to the event loop: the window keeps painting
// throughout. Each slice is one transaction (a batch) and each note a
// savepoint in it: a note that fails goes back alone, with its issuer row,
// and the notes before it in the batch are committed. A row's colour and the
// counts change once its batch is committed; a batch lost to a crash is
// completed by importing again (a stored key is only updated).
#include <QObject>

namespace quarvo {

class IDialogService;
class TdmPrinc;
class TGravacaoImportacao;
class TListaArquivos;
struct TRegArquivo;

class TImportacaoNotas : public QObject {
  Q_OBJECT
 public:
  TImportacaoNotas(TdmPrinc& dm, TListaArquivos& lista, IDialogService& dialogos, QObject* parent = nullptr);

  // Starts importing; `Terminada` follows (after the counts dialog, or the
  // error's message). Returns false when an import is already running.
  bool ImportarNotas();
  bool Executando() const { return FExecutando; }
  // Runs the event loop until the running import ends (command line, tests).
  void AguardarFim();

  int Inseridos() const { return FInseridos; }
  int Alterados() const { return FAlterados; }
  // Rows of files that could not be read, left out of the import.
  int Ignorados() const { return FIgnorados; }
  // "N registros inseridos,\rM registros alterados." and, when files were
  // ignored, ",\rK arquivos ignorados." before the full stop; counts in
  // Brazilian form ("5.000").
  QString TextoContagem() const;

 signals:
  // `feitas` notes written out of `total` to write.
  void Progresso(int feitas, int total);
  void Terminada(bool semErro);

 private:
  void ProximaFatia();
  // Writes `reg` in the batch's transaction: the note is inserted, or its
  // address refreshed when the key is already stored. Returns true for an
  // update.
  bool GravarNota(TGravacaoImportacao& gravacao, const TRegArquivo& reg);
  // Inserts or updates the issuer of `reg` (table and issuer list); returns its id.
  int GravarEmitente(TGravacaoImportacao& gravacao, const TRegArquivo& reg);
  void Concluir(const QString& erro);

  TdmPrinc& FDm;
  TListaArquivos& FLista;
  IDialogService& FDialogos;
  bool FExecutando = false;
  int FLinha = 0;
  int FFeitas = 0;
  int FRepeticoes = 0;  // batches in a row that ended on another station's row
  int FTotal = 0;
  int FInseridos = 0;
  int FAlterados = 0;
  int FIgnorados = 0;
};

}  // namespace quarvo
