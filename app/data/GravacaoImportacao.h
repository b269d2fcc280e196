#pragma once
// The statements of the note import, prepared once for a transaction and run
// for every note of it: the key look-up, the issuer row, the note's id, the
// note itself. Built inside the open transaction (the driver ties a prepared
// statement to the first transaction it runs in) and dropped before it ends.
// Each note is a savepoint, so a failing note goes back alone.
#include <QSqlDatabase>
#include <QSqlQuery>

namespace quarvo {

struct TEmitente;
struct TNota;

class TGravacaoImportacao {
 public:
  explicit TGravacaoImportacao(QSqlDatabase db);  // throws with the driver's message

  // Marks the start of a note; `DesfazerNota` takes the transaction back to it.
  void IniciarNota();
  void DesfazerNota();

  // Writes the address line of the stored NF-e with this key (a stored note
  // gets nothing else); false when no note has the key. One statement serves
  // as look-up and update.
  bool AtualizarEndereco(const QString& chave, const QString& endereco);
  void GravarEmitente(const TEmitente& e);
  // Inserts `n` under a new id from the notes' generator (`n.Id` is not used).
  void InserirNota(const TNota& n);

 private:
  QSqlQuery FPontoNota, FDesfazer, FEndereco, FEmitente, FNota;
};

}  // namespace quarvo
