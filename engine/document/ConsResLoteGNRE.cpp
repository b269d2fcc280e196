/*
 * Writes the TConsLote_GNRE message that asks for a lot's result by receipt number.
 */
#include "ConsResLoteGNRE.h"

#include "common/GnreNamespace.h"

namespace zelt {

bool TConsResLoteGNRE::GerarXML() {
  Gerador.Limpar();
  Gerador.wGrupo(std::string("TConsLote_GNRE xmlns=\"") + GnreNamespace + "\"");
  Gerador.wCampo(TTipoCampo::tcStr, "", "ambiente", 1, 1, 1, TipoAmbienteToStr(ambiente), "Identificação do Ambiente");
  Gerador.wCampo(TTipoCampo::tcStr, "", "numeroRecibo", 10, 10, 1, numeroRecibo, "Numero do recibo");
  // incluirPDFGuias is written as "S" only when requested; otherwise the element is left out.
  if (IncluirPDFGuias) Gerador.wCampo(TTipoCampo::tcStr, "", "incluirPDFGuias", 1, 1, 1, "S");
  Gerador.wGrupo("/TConsLote_GNRE");
  return Gerador.ListaDeAlertas.empty();
}

}  // namespace zelt
