#pragma once
// The receipt that answers a lot: the reception situation and the receipt
// number used to ask for the lot's result.
#include <string>

#include "Leitor.h"
#include "common/DateTime.h"
#include "common/GNRETipos.h"

namespace zelt {

// "1" production, "2" homologation (without regard to case); anything else
// is production.
TTipoAmbiente AmbienteLido(const std::string& texto);

class TTretLote_GNRE {
 public:
  TLeitor Leitor;  // the caller puts the reply text into Leitor.Arquivo
  TTipoAmbiente Ambiente = TTipoAmbiente::taProducao;
  int codigo = 0;
  std::string descricao;
  std::string numero;  // the receipt number
  TDateTime dataHoraRecibo;
  int tempoEstimadoProc = 0;  // estimated processing time

  // Reads the receipt; false when its root element is absent or a field does
  // not convert (fields read so far stay).
  bool LerXml();
};

}  // namespace zelt
