#pragma once
// The message that asks the service for a lot's result.
#include <string>

#include "Gerador.h"
#include "common/GNRETipos.h"

namespace zelt {

class TConsResLoteGNRE {
 public:
  TGerador Gerador;  // the message is in Gerador.ArquivoFormatoXML
  TTipoAmbiente ambiente = TTipoAmbiente::taProducao;
  std::string numeroRecibo;
  bool IncluirPDFGuias = false;  // ask for the guides' PDF

  // Writes the message (no XML declaration); true when no alert was raised.
  bool GerarXML();
};

}  // namespace zelt
