#pragma once
// What the guide collections need from the engine component that owns them
// (TZeltGNRE implements it): its settings, its file writer, its certificate
// check and the linked guide printer.
#include <string>

namespace zelt {

class IGNREGuiaImpressao;
class TConfiguracoesGNRE;

class IGuiasOwner {
 public:
  virtual ~IGuiasOwner() = default;

  virtual TConfiguracoesGNRE& Configuracoes() = 0;
  // The component's file writer: saves ConteudoXML under NomeArquivo (its
  // folder, else aPath, else the configured PathSalvar); false when the
  // failure was reported and marked handled, otherwise the failure is raised.
  virtual bool Gravar(const std::string& NomeArquivo, const std::string& ConteudoXML,
                      const std::string& aPath = "", bool ConteudoEhUTF8 = false) = 0;
  // Raises when the engine's certificate does not belong to the document CNPJ
  // (a CPF or a missing CNPJ is not checked).
  virtual void ValidarCNPJCertificado(const std::string& CNPJ) = 0;
  // The linked guide printer, or null.
  virtual IGNREGuiaImpressao* GNREGuia() const = 0;
};

}  // namespace zelt
