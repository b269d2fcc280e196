#include "security/DFeSSLXmlSignClass.h"

#include "common/Exceptions.h"

namespace zelt {

void TDFeSSLXmlSignClass::Recusar(const std::string& operacao) const {
  throw EZeltDFeException("\"" + operacao + "\" não suportado em: " + NomeClasse());
}

std::string TDFeSSLXmlSignClass::Assinar(const std::string&, const std::string&, const std::string&,
                                         const std::string&, const std::string&, const std::string&,
                                         const std::string&) {
  Recusar("Assinar");
}

bool TDFeSSLXmlSignClass::Validar(const std::string&, const std::string&, std::string&) { Recusar("Validar"); }

bool TDFeSSLXmlSignClass::VerificarAssinatura(const std::string&, std::string&, const std::string&,
                                              const std::string&, const std::string&, const std::string&,
                                              const std::string&) {
  Recusar("VerificarAssinatura");
}

}  // namespace zelt
