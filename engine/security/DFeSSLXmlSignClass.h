#pragma once
// XML signing and schema-validation library of the security facade. The
// base class refuses every operation; TDFeSSLXmlSignLibXml2 validates
// against XSD schemas (this system signs nothing).
#include <string>

#include "security/DFeSSL.h"

namespace zelt {

class TDFeSSLXmlSignClass {
 public:
  explicit TDFeSSLXmlSignClass(TDFeSSL& ADFeSSL) : FpDFeSSL(ADFeSSL) {}
  virtual ~TDFeSSLXmlSignClass() = default;
  TDFeSSLXmlSignClass(const TDFeSSLXmlSignClass&) = delete;
  TDFeSSLXmlSignClass& operator=(const TDFeSSLXmlSignClass&) = delete;

  // False with MsgErro when ConteudoXML does not follow the schema in ArqSchema.
  virtual bool Validar(const std::string& ConteudoXML, const std::string& ArqSchema, std::string& MsgErro);
  virtual std::string NomeClasse() const { return "TDFeSSLXmlSignClass"; }

 protected:
  [[noreturn]] void Recusar(const std::string& operacao) const;

  TDFeSSL& FpDFeSSL;
};

}  // namespace zelt
