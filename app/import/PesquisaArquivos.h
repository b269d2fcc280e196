#pragma once
// The file search of the import tab: lists the files of a folder tree, reads
// each one and marks the cancelled notes. Listing and reading run on a worker
// thread; rows reach the file list on the calling (user-interface) thread in
// batches, so the window keeps painting and answers "Interromper Procura" at
// once. No database is touched.
#include <QDate>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <thread>

#include "import/RegArquivo.h"

namespace quarvo {

class IDialogService;
class TListaArquivos;

class TPesquisaArquivos : public QObject {
  Q_OBJECT
 public:
  // Cancel request states.
  enum { cpNenhum = 0, cpSolicitado = 1, cpAvisado = 2 };

  TPesquisaArquivos(TListaArquivos& lista, IDialogService& dialogos, QObject* parent = nullptr);
  ~TPesquisaArquivos() override;

  // Starts a search of `pasta` (files matching `mascara`, written on or after
  // `dataInicial`; a null date lets every file through). Returns false, after
  // the warning "Diretório não localizado.", when the folder does not exist;
  // otherwise the list is emptied and `Terminada` follows.
  bool PesquisarArquivos(const QString& pasta, const QString& mascara, const QDate& dataInicial);
  // "Interromper Procura": asks a running search to stop.
  void InterromperProcura();
  bool Executando() const { return FExecutando; }

  // Answers whether the search must stop; shows "Cancelado." once per search.
  bool ProcuraCancelada();
  int CancelarProcura() const { return FCancelarProcura; }
  int QtdeNotasInseridas() const { return FQtdeNotasInseridas; }
  const QString& FiltroArq() const { return FFiltroArq; }
  // The text of the count label after a search: "N notas encontradas.".
  QString TextoContagem() const;

  // Runs the event loop until the running search ends (command line, tests).
  void AguardarFim();

 signals:
  // `lidos` is -1 while files are still being listed.
  void Progresso(const QString& arquivo, int lidos, int encontrados);
  // The search ended. Files that could not be read do not stop it: their
  // rows carry the reason (MOTIVO_IGNORADO) and are never imported.
  void Terminada(bool semErro);

 private:
  struct Estado;
  void Executar(std::shared_ptr<Estado> estado, QString pasta, QDate dataInicial);
  void AoListar(QList<TRegArquivo> linhas, QString ultimo, int encontrados);
  void AoLer(int inicio, QList<TRegArquivo> linhas, QString ultimo, int encontrados);
  void AoTerminar(bool cancelada, int qtdeNotas, bool leu);

  TListaArquivos& FLista;
  IDialogService& FDialogos;
  std::shared_ptr<Estado> FEstado;
  std::thread FTrabalho;
  bool FExecutando = false;
  int FCancelarProcura = cpNenhum;
  int FQtdeNotasInseridas = 0;
  QString FFiltroArq;
};

}  // namespace quarvo
