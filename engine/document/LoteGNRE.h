#pragma once
// The lot document TLote_GNRE that wraps the guide documents of one send.
#include <cstddef>
#include <string>
#include <vector>

#include "common/GNRETipos.h"
#include "common/GnreNamespace.h"

namespace zelt {

// The service refuses lots above this many octets of UTF-8 text.
inline constexpr std::size_t kTamanhoMaximoLoteGNRE = 307200;

// Removes the first "<?...?>" declaration; text without one is returned as is.
std::string RemoverDeclaracaoXml(const std::string& xml);

// '<TLote_GNRE [versao="2.00" ]xmlns="..."><guias>' + guides + '</guias></TLote_GNRE>',
// each guide without its XML declaration; `versao` only for ve200.
std::string GerarLoteGNRE(const std::vector<std::string>& xmlGuias, TVersaoGNRE versao,
                          const std::string& namespaceURI = GnreNamespace);

// Size of a lot text as sent: its UTF-8 octets (an accented letter counts
// two), which is what the service's limit in Kbytes measures.
std::size_t TamanhoLoteGNRE(const std::string& lote);

// Empty when the lot fits; otherwise the message that refuses it before sending.
std::string ConferirTamanhoLoteGNRE(const std::string& lote);

}  // namespace zelt
