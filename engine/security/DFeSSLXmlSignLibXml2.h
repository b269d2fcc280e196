#pragma once
// Schema validation through libxml2 (xsLibXml2, the stored choice). Signing
// is refused: this system signs nothing. TDFeSSLXmlSignMsXml (xsMsXml) has no
// MSXML here and validates the same way.
#include <string>

#include "security/DFeSSLXmlSignClass.h"

namespace zelt {

class TDFeSSLXmlSignLibXml2 : public TDFeSSLXmlSignClass {
 public:
  // Fails with "Erro ao inicializar a Biblioteca LibXML2" when libxml2 is unusable.
  explicit TDFeSSLXmlSignLibXml2(TDFeSSL& ADFeSSL);
  bool Validar(const std::string& ConteudoXML, const std::string& ArqSchema, std::string& MsgErro) override;
  std::string NomeClasse() const override { return "TDFeSSLXmlSignLibXml2"; }
};

class TDFeSSLXmlSignMsXml : public TDFeSSLXmlSignLibXml2 {
 public:
  using TDFeSSLXmlSignLibXml2::TDFeSSLXmlSignLibXml2;
  std::string NomeClasse() const override { return "TDFeSSLXmlSignMsXml"; }
};

}  // namespace zelt
