/*
 * Implements the GNRE engine component. The constructor builds the settings through the GNRE
 * override, then the guide list, the web services and the returned guides, each pointing back at
 * this object. Enviar generates the guides' XML, checks the lot size, hands the lot to the web
 * services and may then print. Status changes and errors go out through the inherited events. The
 * printer link is kept on both sides, so whichever object goes away first clears the other's
 * pointer.
 */
#include "services/ZeltGNRE.h"

#include <chrono>
#include <thread>

#include "document/GnreNamespace.h"
#include "document/Guias.h"
#include "document/GuiasRetorno.h"
#include "security/DFeSSL.h"
#include "services/DFeUtil.h"
#include "services/GNREWebServices.h"

namespace zelt {

// The service accepts at most this many guides in one lot.
constexpr size_t kMaximoGuiasLote = 50;

// The base is built without parts so that Inicializar runs here, where the virtual
// CriarConfiguracoes already resolves to the GNRE override; the guides and services are created
// only after the settings exist.
TZeltGNRE::TZeltGNRE() : TZeltDFe(SemPartes{}) {
  Inicializar();
  FGuias = std::make_unique<TGuias>(this);
  FWebServices = std::make_unique<TWebServices>(*this);
  FGuiasRetorno = std::make_unique<TGuiasRetorno>(this);
}

TZeltGNRE::~TZeltGNRE() {
  // The printer's back pointer is cleared first, so the printer's own destructor, run later, does
  // not write into this destroyed engine.
  if (FGNREGuia) FGNREGuia->FZeltGNRE = nullptr;
  // Released in declaration order, guides first, which is the reverse of the order automatic
  // member destruction would use.
  FGuias.reset();
  FWebServices.reset();
  FGuiasRetorno.reset();
}

std::unique_ptr<TConfiguracoes> TZeltGNRE::CriarConfiguracoes() {
  return std::make_unique<TConfiguracoesGNRE>(this);
}

void TZeltGNRE::SetGNREGuia(TZeltGNREGuiaClass* AValue) {
  // Linking the same printer again does nothing, so its back reference is not cleared and
  // rewritten.
  if (AValue == FGNREGuia) return;
  // The old printer forgets this engine before the new one is stored.
  if (FGNREGuia) FGNREGuia->FZeltGNRE = nullptr;
  FGNREGuia = AValue;
  if (FGNREGuia) {
    // A printer serves one engine: it leaves the one it was linked to.
    if (FGNREGuia->FZeltGNRE && FGNREGuia->FZeltGNRE != this) FGNREGuia->FZeltGNRE->FGNREGuia = nullptr;
    FGNREGuia->FZeltGNRE = this;
  }
}

void TZeltGNRE::SetStatus(TStatusZeltGNRE AStatus) {
  // Only a real change fires OnStatusChange, so repeated calls with the same value raise no event.
  if (AStatus == FStatus) return;
  FStatus = AStatus;
  if (OnStatusChange) OnStatusChange(*this);
}

bool TZeltGNRE::Enviar(bool Imprimir) {
  try {
    FGuias->GerarGNRE();
  } catch (const std::exception& e) {
    // Logged and raised again unless the log handler marks it handled; in that case the count
    // check below still runs.
    RegistrarFalha(e);
  }
  // Example: 0 guides give the empty-lot error and 51 the over-limit error; when the log handler
  // marks either one handled, GerarException returns and the lot is still passed to Envia.
  const size_t quantidade = FGuias->Count();
  if (quantidade == 0)
    GerarException("ERRO: Nenhuma GNRE adicionada ao Lote");
  else if (quantidade > kMaximoGuiasLote)
    GerarException("ERRO: Conjunto de GNRE transmitidas (máximo de 50 GNRE) excedido. Quantidade atual: " +
                   std::to_string(quantidade));

  // The method's result is Envia's; printing afterwards does not change it.
  const bool resultado = FWebServices->Envia();
  // The printer prints every returned guide in one job; asking it once per
  // sent guide would print the same pages over and over.
  if (FGNREGuia && Imprimir && quantidade > 0) FGuias->Imprimir();
  return resultado;
}

bool TZeltGNRE::ConsultarResultadoLote(const std::string& ANumRecibo) {
  return FWebServices->ConsultaResultadoLote(ANumRecibo);
}

void TZeltGNRE::LerServicoDeParams(TLayOutGNRE LayOutServico, double& Versao, std::string& URL) {
  const TConfiguracoesGNRE& conf = Configuracoes();
  // Layout version ve100 asks for version 1.0 of the service, any other for 2.0; the base lookup
  // then replaces it with the version found.
  Versao = conf.Geral().VersaoDF() == TVersaoGNRE::ve100 ? 1.0 : 2.0;
  TZeltDFe::LerServicoDeParams(GetNomeModeloDFe(), conf.WebServices().UF(), conf.WebServices().Ambiente(),
                               LayOutGNREToServico(LayOutServico), Versao, URL);
}

std::string TZeltGNRE::LerVersaoDeParams(TLayOutGNRE LayOutServico) {
  double versao = 0;
  std::string url;
  LerServicoDeParams(LayOutServico, versao, url);
  // The URL is read and dropped; only the version found is returned, as text.
  return dfe::VersaoParaTexto(versao);
}

void TZeltGNRE::Aguardar(uint32_t AMilissegundos) {
  // A handler takes over the whole wait, so it alone decides whether the time actually passes.
  if (OnAguardar)
    OnAguardar(AMilissegundos);
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(AMilissegundos));
}

std::string TZeltGNRE::GetNameSpaceURI() const { return GnreNamespace; }

std::string TZeltGNRE::NomeSchemaServico(const std::string& ANomeServico) const {
  TLayOutGNRE layout;
  // An unknown service name gives an empty schema name rather than "Erro".
  if (!ServicoToLayOutGNRE(ANomeServico, layout)) return {};
  return SchemaGNREToStr(LayOutGNREToSchema(layout));
}

void TZeltGNRE::ValidarCNPJCertificado(const std::string& CNPJ) { SSL().ValidarCNPJCertificado(CNPJ); }

IMunicipiosIBGE* TZeltGNRE::MunicipiosIBGE() {
  // The address is copied from the settings on every call, so a changed setting reaches the next
  // lookup.
  FMunicipiosIBGE.UrlServico = Configuracoes().WebServices().UrlIBGE();
  return &FMunicipiosIBGE;
}

}  // namespace zelt
