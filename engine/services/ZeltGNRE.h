#pragma once
// The GNRE engine component: the one object through which the application
// sends a lot of guides, queries a lot's result and receives every log line.
// Every failure is logged through OnGerarLog ("ERRO: " first) and then raised
// as EZeltDFeException, unless the handler marks it handled.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "document/GuiasOwner.h"
#include "services/ZeltDFe.h"
#include "services/ZeltGNREGuiaClass.h"
#include "services/ZeltGNRETipos.h"
#include "validators/ZeltIBGE.h"

namespace zelt {

class TGuias;
class TGuiasRetorno;
class TWebServices;
struct TReciboLote;

class TZeltGNRE : public TZeltDFe, public IGuiasOwner {
 public:
  TZeltGNRE();
  ~TZeltGNRE() override;

  TConfiguracoesGNRE& Configuracoes() const {
    return static_cast<TConfiguracoesGNRE&>(TZeltDFe::Configuracoes());
  }
  TConfiguracoesGNRE& Configuracoes() { return static_cast<TConfiguracoesGNRE&>(TZeltDFe::Configuracoes()); }
  TGuias& Guias() const { return *FGuias; }
  TGuiasRetorno& GuiasRetorno() const { return *FGuiasRetorno; }
  TWebServices& WebServices() const { return *FWebServices; }

  // Linked guide printer; linking sets the printer's back reference, and a
  // printer that goes away unlinks itself.
  TZeltGNREGuiaClass* GNREGuia() const override { return FGNREGuia; }
  void SetGNREGuia(TZeltGNREGuiaClass* AValue);

  TStatusZeltGNRE Status() const { return FStatus; }
  // Stores a different status and then calls OnStatusChange.
  void SetStatus(TStatusZeltGNRE AStatus);

  // Generates every guide's XML and sends them as one lot (1 to 50 guides),
  // then polls for its result; with a printer linked and Imprimir, prints
  // the guides.
  bool Enviar(bool Imprimir = true);
  // Queries the result of a lot by its receipt number (WebServices().Recibo).
  bool ConsultarResultadoLote(const std::string& ANumRecibo);

  // The address and version of a layout's service for the configured UF,
  // environment and layout version.
  void LerServicoDeParams(TLayOutGNRE LayOutServico, double& Versao, std::string& URL);
  std::string LerVersaoDeParams(TLayOutGNRE LayOutServico);

  // Told of a submitted lot's receipt (services/GNREWebServices.h) right
  // after its log lines, on the sending thread, before the lot's result is
  // polled and before a refused receipt is raised as an error.
  std::function<void(const TReciboLote&)> OnReciboLote;

  // Waits between the lot-result queries; without a handler the calling
  // thread sleeps. An application can keep its window alive here.
  std::function<void(uint32_t AMilissegundos)> OnAguardar;
  void Aguardar(uint32_t AMilissegundos);

  // IGuiasOwner
  TOpcoesGuias OpcoesGuias() override { return Configuracoes().OpcoesGuias(); }
  std::string PastaGuias(TDateTime Vencimento, const std::string& CNPJ, const std::string& IE) override {
    return Configuracoes().PastaGuias(Vencimento, CNPJ, IE);
  }
  IMunicipiosIBGE* MunicipiosIBGE() override;
  bool Gravar(const std::string& NomeArquivo, const std::string& ConteudoXML, const std::string& aPath = "",
              bool ConteudoEhUTF8 = false) override {
    return TZeltDFe::Gravar(NomeArquivo, ConteudoXML, aPath, ConteudoEhUTF8);
  }
  void ValidarCNPJCertificado(const std::string& CNPJ) override;

  std::string GetNomeModeloDFe() const override { return "GNRE"; }
  std::string GetNameSpaceURI() const override;
  std::string NomeSchemaServico(const std::string& ANomeServico) const override;

  using TZeltDFe::LerServicoDeParams;
  using TZeltDFe::LerVersaoDeParams;

 protected:
  std::unique_ptr<TConfiguracoes> CriarConfiguracoes() override;

 private:
  friend class TZeltGNREGuiaClass;

  std::unique_ptr<TGuias> FGuias;
  std::unique_ptr<TWebServices> FWebServices;
  std::unique_ptr<TGuiasRetorno> FGuiasRetorno;
  TZeltGNREGuiaClass* FGNREGuia = nullptr;
  TMunicipiosIBGE FMunicipiosIBGE;
  TStatusZeltGNRE FStatus = TStatusZeltGNRE::stGNREIdle;
};

}  // namespace zelt
