#pragma once
// The note selection of the guide tab: loads the chosen issuer, keeps SP
// apart from the other UFs, opens the notes of a period and marks them (at
// most 50 per lot). Talks to the user only through the dialog service.
#include <QDate>
#include <QString>
#include <QVariant>

#include "lots/DadosEmitente.h"

namespace quarvo {

class IDialogService;
class TdmPrinc;

class TSelecaoNotas {
 public:
  TSelecaoNotas(TdmPrinc& dm, IDialogService& dialogos);

  // Loads FDadosEmitente from the issuer whose ID is `valorEmitente` (the
  // issuer combo's value); false after a warning when there is none.
  bool CarregarEmitente(const QVariant& valorEmitente);
  // SP goes alone; no UF at all is refused too. `ufs` is the checked UFs
  // joined by commas.
  bool ValidarUfsSP(const QString& ufs);
  // Reopens the notes; returns how many were found. Every note starts unmarked.
  int AbrirNotas(const QDate& emisIni, const QDate& emisFim, const QString& ufs, bool nfUfEmitente,
                 bool nfGuiaProcessada);
  // "N registros encontrados." or "Nenhum registro encontrado para o período informado.".
  static QString TextoContagem(int qtde);
  // True when a note is marked; otherwise a warning and false.
  bool ExisteNotaSelecionada();

  // Sets one row's mark; a refusal (the 50-note limit) leaves it silently.
  void AlternarSelecao(int linha, bool selec);
  // Marks rows 1 to 50 (never those whose guide was processed) or unmarks
  // all; a refusal stops the routine and is shown.
  void MarcarDesmarcarTodos(bool marcar);

  const TDadosEmitente& DadosEmitente() const { return FDadosEmitente; }

 private:
  TdmPrinc& FDm;
  IDialogService& FDialogos;
  TDadosEmitente FDadosEmitente;
};

}  // namespace quarvo
