/*
 * Base behaviour: Validar ignores its arguments and throws an exception naming the operation and,
 * through the virtual NomeClasse, the concrete class.
 */
#include "security/DFeSSLXmlSignClass.h"

#include "common/Exceptions.h"

namespace zelt {

void TDFeSSLXmlSignClass::Recusar(const std::string& operacao) const {
  throw EZeltDFeException("\"" + operacao + "\" não suportado em: " + NomeClasse());
}

bool TDFeSSLXmlSignClass::Validar(const std::string&, const std::string&, std::string&) { Recusar("Validar"); }

}  // namespace zelt
