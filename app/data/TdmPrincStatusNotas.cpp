// The situation of a returned guide written to the notes of its own issuer.
#include "SqlUtil.h"
#include "TdmPrinc.h"

namespace quarvo {

void TdmPrinc::GravarStatusNotas(const QString& numNF, const QString& serNF, const QString& destUF,
                                 const QString& sitGuia, int idLote, const QString& docEmitente) {
  if (docEmitente.trimmed().isEmpty()) {
    GravarStatusNotas(numNF, serNF, destUF, sitGuia, idLote);
    return;
  }
  // Number and series lose their leading zeros, as in the match without issuer.
  const auto semZeros = [](const QString& t) {
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    return ok ? QString::number(v) : t;
  };
  QSqlQuery q = sql::Preparar(Conexao(), QStringLiteral("update NOTAS\n"
                                                        "set SITUACAO_GUIA= :SIT_GUIA, ID_LOTE = :ID_LOTE\n"
                                                        "where NUMERO_NF = :NUM_NF\n"
                                                        "and SERIE_NF = :SER_NF\n"
                                                        "and DEST_UF = :DEST_UF\n"
                                                        "and EMITENTE_CNPJ_CPF = :EMITENTE"));
  q.bindValue(QStringLiteral(":SIT_GUIA"), sitGuia);
  q.bindValue(QStringLiteral(":ID_LOTE"), idLote);
  q.bindValue(QStringLiteral(":NUM_NF"), semZeros(numNF));
  q.bindValue(QStringLiteral(":SER_NF"), semZeros(serNF));
  q.bindValue(QStringLiteral(":DEST_UF"), destUF);
  q.bindValue(QStringLiteral(":EMITENTE"), docEmitente.trimmed());
  sql::Executar(q);
}

}  // namespace quarvo
