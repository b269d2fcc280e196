#pragma once
// What the lot workflow needs from the data module: parameters, the log
// file, the per-UF look-ups of composition, and the lot and note records.
// The program passes the data module (TDadosLoteDm); tests an in-memory fake.
#include <QDateTime>
#include <QString>
#include <optional>

#include "ComposicaoGuia.h"

namespace quarvo {

// The lot of the lot list that an action works on.
struct TLoteAtual {
  int Id = 0;
  QString NumRecibo;
  QDateTime Data;
  QString CodEnvio;
};

class IDadosLote : public IDadosComposicao {
 public:
  // Whether a lot is checked against the schemas before it leaves.
  virtual bool ValidarLote() const = 0;
  // One line in the log file.
  virtual void GravarLog(const QString& msg) = 0;
  // Records a lot once per receipt (searched in the lot list as last opened)
  // and returns its id; when already there, `dataLote` takes its stored date.
  virtual int GravarLoteEnvio(QDateTime& dataLote, const QString& ambiente, const QString& codStatus,
                              const QString& numRecibo) = 0;
  // Records the result text of lot `id` and marks the lot processed.
  virtual void GravarLoteRet(int id, const QString& codRetorno, const QString& xmlRet) = 0;
  // Sets the guide situation and lot of the notes with that number, series
  // and destination UF; with a non-empty `docEmitente`, only that issuer's notes.
  virtual int GravarStatusNotas(const QString& numNF, const QString& serNF, const QString& destUF,
                                const QString& sitGuia, int idLote, const QString& docEmitente) = 0;
  // XML_RET of the lot's stored result; empty optional when the lot has no result row.
  virtual std::optional<QString> XmlRetLote(int id) = 0;
  // "0-Processada com sucesso"; empty for a blank code, the code itself when unknown.
  virtual QString getDescSituacaoGuia(const QString& cod) const = 0;
  // Makes lot `id` the current row of the lot list; empty when it is not listed.
  virtual std::optional<TLoteAtual> LocalizarLote(int id) = 0;
};

}  // namespace quarvo
