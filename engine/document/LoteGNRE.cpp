/*
 * Builds the TLote_GNRE lot by joining the guide documents without their XML declarations, and
 * measures the finished text in bytes so that an oversized lot is refused before sending.
 */
#include "LoteGNRE.h"

namespace zelt {

std::string RemoverDeclaracaoXml(const std::string& xml) {
  const size_t inicio = xml.find("<?");
  if (inicio == std::string::npos) return xml;
  // The close is searched from after "<?", so the text "<?>" does not end the declaration it
  // opens.
  const size_t fim = xml.find("?>", inicio + 2);
  if (fim == std::string::npos) return xml;
  return xml.substr(0, inicio) + xml.substr(fim + 2);
}

std::string GerarLoteGNRE(const std::vector<std::string>& xmlGuias, TVersaoGNRE versao,
                          const std::string& namespaceURI) {
  std::string lote = "<TLote_GNRE ";
  if (versao == TVersaoGNRE::ve200) lote += "versao=\"2.00\" ";
  lote += "xmlns=\"" + namespaceURI + "\">";
  lote += "<guias>";
  for (const auto& guia : xmlGuias) lote += RemoverDeclaracaoXml(guia);
  lote += "</guias></TLote_GNRE>";
  return lote;
}

std::size_t TamanhoLoteGNRE(const std::string& lote) { return lote.size(); }

std::string ConferirTamanhoLoteGNRE(const std::string& lote) {
  const std::size_t tamanho = TamanhoLoteGNRE(lote);
  if (tamanho <= kTamanhoMaximoLoteGNRE) return std::string();
  // Integer division rounds down: 307201 bytes, one over the limit, reports 300 Kbytes.
  return "Tamanho do XML de Dados superior a 300 Kbytes. Tamanho atual: " + std::to_string(tamanho / 1024) +
         " Kbytes";
}

}  // namespace zelt
