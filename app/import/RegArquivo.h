#pragma once
// One row of the file list `cdsArqs`: a file found by the search and, once
// read, the invoice data it holds.
#include <QDate>
#include <QDateTime>
#include <QString>

#include "common/Currency.h"

namespace quarvo {

struct TRegArquivo {
  bool SELEC = true;          // marked for import
  QString NOMEARQ;            // file name, without folder
  QString DIRARQ;             // folder of the file, ending with the separator
  QDateTime DATA;             // last-write time
  QString SIT_REG;            // "N" listed, "I" inserted, "E" existing note updated
  QString NF_CANCELADA;       // "S" cancelled by an event, "*" event row about to go
  QString CHAVE_NFE;
  QDate DATA_EMISSAO;         // null until read; 1899-12-30 when the document has none
  QString NUM_NF;
  QString SERIE_NF;
  zelt::Currency VALOR_NOTA;
  zelt::Currency VALOR_ICMS_UF_DEST;
  zelt::Currency VALOR_FCP;
  QString EMITENTE_CNPJ_CPF;
  QString EMITENTE_INSC_ESTADUAL;
  QString EMITENTE_NOME;
  QString EMITENTE_ENDERECO;
  QString EMITENTE_ENDERECO_NUMERO;
  QString EMITENTE_ENDERECO_COMPL;
  QString EMITENTE_BAIRRO;
  QString EMITENTE_COD_MUNIC;
  QString EMITENTE_CIDADE;
  QString EMITENTE_UF;
  QString EMITENTE_CEP;
  QString EMITENTE_FONE;
  QString DEST_CNPJ_CPF;
  QString DEST_INSC_ESTADUAL;
  QString DEST_NOME;
  QString DEST_COD_MUNIC;
  QString DEST_UF;
  QString DEST_ENDERECO;
  QString MOTIVO_IGNORADO;  // why the file could not be read; such a row is never imported

  QString CaminhoCompleto() const { return DIRARQ + NOMEARQ; }
  bool Cancelada() const { return NF_CANCELADA == QLatin1String("S"); }
  bool Ignorado() const { return !MOTIVO_IGNORADO.isEmpty(); }
};

}  // namespace quarvo
