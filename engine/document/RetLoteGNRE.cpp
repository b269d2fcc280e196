/*
 * Reads the lot receipt. The root element must be present. Then the environment is read, and then
 * the reception-situation and receipt groups, each only when it appears in the reply.
 */
#include "RetLoteGNRE.h"

#include <stdexcept>

namespace zelt {

using namespace leitor;

using enum TTipoCampo;

TTipoAmbiente AmbienteLido(const std::string& texto) {
  return SameText(texto, "2") ? TTipoAmbiente::taHomologacao : TTipoAmbiente::taProducao;
}

bool TTretLote_GNRE::LerXml() {
  try {
    // Reading starts from the whole reply text, so each call reads it from the start again.
    Leitor.Grupo = Leitor.Arquivo;
    if (Leitor.rExtrai(1, "ns1:TRetLote_GNRE").empty()) return false;
    Ambiente = AmbienteLido(Leitor.rCampo(tcStr, "ns1:Ambiente").AsString());
    // When a group is absent, its members keep whatever values they held before the call.
    if (!Leitor.rExtrai(2, "ns1:situacaoRecepcao").empty()) {
      codigo = static_cast<int>(Leitor.rCampo(tcInt, "ns1:codigo").AsInteger());
      descricao = Leitor.rCampo(tcStr, "ns1:descricao").AsString();
    }
    if (!Leitor.rExtrai(2, "ns1:recibo").empty()) {
      numero = Leitor.rCampo(tcStr, "ns1:numero").AsString();
      // A malformed date throws here and LerXml returns false. codigo, descricao and numero keep
      // the values just read.
      dataHoraRecibo = Leitor.rCampo(tcDatHor, "ns1:dataHoraRecibo").AsDateTime();
      tempoEstimadoProc = static_cast<int>(Leitor.rCampo(tcInt, "ns1:tempoEstimadoProc").AsInteger());
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace zelt
