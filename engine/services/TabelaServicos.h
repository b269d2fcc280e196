#pragma once
// Look-up in the service address table: an INI text whose sections are named
// model_state_environment ("GNRE_PE_P") and whose keys are service_version
// ("GnreRecepcao_2.00"); a key without a version serves any version. A
// section may hand over to another one ("Usar"), and may name sections that
// hold each service's namespace ("WSDL") and SOAP action ("SoapAction").
#include <string>

#include "common/GNRETipos.h"
#include "common/IniFile.h"

namespace zelt::dfe {

struct TServicoTabela {
  std::string URL;
  std::string Servico;     // namespace, from the section named by "WSDL"
  std::string SoapAction;  // from the section named by "SoapAction"
  double Versao = 0;       // version of the key the address came from; 0: unversioned key
};

// "P" for production, "H" for homologation.
char LetraAmbiente(TTipoAmbiente ambiente);

// The value of the key for `servico` at version `versao` in a section: the
// exact key, else the highest versioned key not above `versao` (which then
// becomes the version), else the unversioned key (version 0). Empty when the
// section does not exist.
std::string LerChaveServico(const IniFile& tabela, const std::string& secao, const std::string& servico,
                            double& versao);

// Finds the address of a service, following "Usar" redirections. Throws
// EZeltDFeException with the user's message when the model or state is
// empty, a section is missing, the redirections go round in a circle, or the
// last section has no address. `nomeRecurso` names the table in messages.
TServicoTabela LerServicoDaTabela(const IniFile& tabela, const std::string& nomeRecurso,
                                  const std::string& modelo, const std::string& uf, TTipoAmbiente ambiente,
                                  const std::string& servico, double versao);

}  // namespace zelt::dfe
