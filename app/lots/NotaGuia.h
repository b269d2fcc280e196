#pragma once
// The columns of a note that guide composition reads.
#include <QDateTime>
#include <QString>

#include "common/Currency.h"

namespace quarvo {

struct TNotaGuia {
  QString DestUf;
  zelt::Currency ValorIcmsUfDest;
  zelt::Currency ValorFcp;
  QString DestCnpjCpf;
  QString DestInscEstadual;
  QString DestNome;
  QString DestCodMunic;  // seven-digit IBGE code
  QDateTime DataEmissao;
  QString ChaveNfe;
  QString NumeroNf;
  QString SerieNf;
};

}  // namespace quarvo
