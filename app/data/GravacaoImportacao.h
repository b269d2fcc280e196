#pragma once
// The statements of the note import, prepared once for a transaction and run
// for every note of it: the key look-up, the issuer row, the note's id, the
// note itself. Built inside the open transaction (the driver ties a prepared
// statement to the first transaction it runs in) and dropped before it ends.
// Each note is a savepoint, so a failing note goes back alone.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <optional>

namespace quarvo {

struct TEmitente;
struct TNota;

class TGravacaoImportacao {
 public:
  explicit TGravacaoImportacao(QSqlDatabase db);  // throws with the driver's message

  // Marks the start of a note; `DesfazerNota` takes the transaction back to it.
  void IniciarNota();
  void DesfazerNota();

  // The id of the stored NF-e with this key, if any.
  std::optional<int> IdNotaChave(const QString& chave);
  // A stored note only gets its address line.
  void AtualizarEndereco(int idNota, const QString& endereco);
  void GravarEmitente(const TEmitente& e);
  int NovoIdNota();
  void InserirNota(const TNota& n);

 private:
  QSqlQuery FPontoNota, FDesfazer, FChave, FEndereco, FEmitente, FNovoId, FNota;
};

}  // namespace quarvo
