#pragma once
// Tab "Geração da Guia de Recolhimento": the notes of one issuer, period and
// UF choice, opened for marking and sent as a lot. This is the small form the
// send action relies on: the choice is made through DefinirSelecao; the grid
// and its filters come with the note selection.
#include <QDate>
#include <QWidget>

#include "lots/DadosEmitente.h"

class QPushButton;
class QTableView;

namespace quarvo {

class IDialogService;
class TdmPrinc;

class TabGeracaoGuia : public QWidget {
  Q_OBJECT
 public:
  TabGeracaoGuia(TdmPrinc& dm, IDialogService& dialogos, QWidget* parent = nullptr);

  // The issuer, the checked UFs (joined by commas) and the emission period of the next opening.
  void DefinirSelecao(const TDadosEmitente& emitente, const QString& ufs, const QDate& ini, const QDate& fim);
  // Reopens the notes with the current choice; the send action calls it after a lot.
  void AbrirNotas();
  // True when a note is marked; otherwise a warning and false.
  bool ExisteNotaSelecionada();
  const TDadosEmitente& DadosEmitente() const { return FDadosEmitente; }
  // The checked UFs as the UF combo shows them.
  QString TextoUfs() const { return FUfs; }

  QTableView* dbgNotas;
  QPushButton* btEnviarLote;

 signals:
  // "Enviar Lote" pressed with at least one note marked.
  void EnviarLote();

 private:
  TdmPrinc& FDm;
  IDialogService& FDialogos;
  TDadosEmitente FDadosEmitente;
  QString FUfs;
  QDate FIni, FFim;
};

}  // namespace quarvo
