#pragma once
// "Importar Notas": writes the marked, not cancelled rows of the file list
// into NOTAS and their issuers into EMITENTE. The database connection belongs
// to the user-interface thread, so the work runs there in short slices that
// return to the event loop: the window keeps painting throughout.
#include <QObject>

namespace quarvo {

class IDialogService;
class TdmPrinc;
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

  // Imports row `linha` of the file list now: the note is inserted, or its
  // address refreshed when the key is already stored.
  void ImportarNota(int linha);
  // Inserts or updates the issuer of `reg`; returns its id.
  int GravarEmitente(const TRegArquivo& reg);

  int Inseridos() const { return FInseridos; }
  int Alterados() const { return FAlterados; }
  // "N registros inseridos,\rM registros alterados."
  QString TextoContagem() const;

 signals:
  // `feitas` notes written out of `total` to write.
  void Progresso(int feitas, int total);
  void Terminada(bool semErro);

 private:
  void ProximaFatia();
  void Concluir(const QString& erro);

  TdmPrinc& FDm;
  TListaArquivos& FLista;
  IDialogService& FDialogos;
  bool FExecutando = false;
  int FLinha = 0;
  int FFeitas = 0;
  int FTotal = 0;
  int FInseridos = 0;
  int FAlterados = 0;
};

}  // namespace quarvo
