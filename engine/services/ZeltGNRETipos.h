#pragma once
// Enumerations of the GNRE engine component and of its service calls.
#include <string>

namespace zelt {

// What the engine component is doing right now.
enum class TStatusZeltGNRE {
  stGNREIdle,
  stGNRERecepcao,
  stGNRERetRecepcao,
  stGNREConsulta,
  stGNREConsultaConfigUF,
  stGNREEmail,
  stEnvioWebService
};

// The GNRE services, as the address table names them.
enum class TLayOutGNRE { LayGNRERecepcao, LayGNRERetRecepcao, LayGNREConsultaConfigUF };

// Schemas of the GNRE messages; a schema file is named after the value
// without its "sch" prefix ("GNRE_v2.00.xsd").
enum class TSchemaGNRE { schErro, schGNRE, schretGNRE, schprocGNRE, schconsReciGNRE };

// "GNRERecepcao", "GNRERetRecepcao", "GNREConsultaConfigUF".
std::string LayOutGNREToServico(TLayOutGNRE ALayout);
// The layout of a service name (case ignored); false when there is none.
bool ServicoToLayOutGNRE(const std::string& AServico, TLayOutGNRE& ALayout);
// "Erro", "GNRE", "retGNRE", "procGNRE", "consReciGNRE".
std::string SchemaGNREToStr(TSchemaGNRE ASchema);
TSchemaGNRE LayOutGNREToSchema(TLayOutGNRE ALayout);

}  // namespace zelt
