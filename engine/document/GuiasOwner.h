#pragma once
// What the guide collections need from the engine component that owns them
// (TZeltGNRE implements it): the settings of guide files, its file writer,
// its certificate check, the municipality look-up and the linked guide
// printer. The collections know nothing else of the component.
#include <string>

#include "common/DateTime.h"
#include "common/GNRETipos.h"

namespace zelt {

class IGNREGuiaImpressao;
class IMunicipiosIBGE;

// The settings a guide follows when it writes and saves its XML.
struct TOpcoesGuias {
  std::string FormatoAlerta;  // template of one alert line
  bool RetirarAcentos = true;
  bool RetirarEspacos = true;
  bool IdentarXML = false;
  TVersaoGNRE Versao = TVersaoGNRE::ve100;
  bool Salvar = false;                       // guide files are saved
  bool SalvarApenasGNREProcessadas = false;  // ... but not the signed ones
};

class IGuiasOwner {
 public:
  virtual ~IGuiasOwner() = default;

  virtual TOpcoesGuias OpcoesGuias() = 0;
  // The folder of a guide's files (ending in a separator or empty): by its
  // due date or today, per the settings, and by issuer.
  virtual std::string PastaGuias(TDateTime Vencimento, const std::string& CNPJ, const std::string& IE) = 0;
  // The component's file writer: saves ConteudoXML under NomeArquivo (its
  // folder, else aPath, else the configured PathSalvar); false when the
  // failure was reported and marked handled, otherwise the failure is raised.
  virtual bool Gravar(const std::string& NomeArquivo, const std::string& ConteudoXML,
                      const std::string& aPath = "", bool ConteudoEhUTF8 = false) = 0;
  // Raises when the engine's certificate does not belong to the document CNPJ
  // (a CPF or a missing CNPJ is not checked).
  virtual void ValidarCNPJCertificado(const std::string& CNPJ) = 0;
  // Names of municipalities by IBGE code for the returned guides; null keeps
  // the codes.
  virtual IMunicipiosIBGE* MunicipiosIBGE() = 0;
  // The linked guide printer, or null.
  virtual IGNREGuiaImpressao* GNREGuia() const = 0;
};

}  // namespace zelt
