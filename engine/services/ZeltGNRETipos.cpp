/*
 * Converts between GNRE layouts, the service names of the address table and schema names, using
 * one table for the name pairs and switches for the schemas.
 */
#include "services/ZeltGNRETipos.h"

#include <array>
#include <utility>

#include "services/DFeUtil.h"

namespace zelt {
namespace {

// Each layout appears once; both lookups below scan this table in order and stop at the first
// match.
constexpr std::array<std::pair<TLayOutGNRE, const char*>, 3> kServicos{{
    {TLayOutGNRE::LayGNRERecepcao, "GNRERecepcao"},
    {TLayOutGNRE::LayGNRERetRecepcao, "GNRERetRecepcao"},
    {TLayOutGNRE::LayGNREConsultaConfigUF, "GNREConsultaConfigUF"},
}};

}  // namespace

std::string LayOutGNREToServico(TLayOutGNRE ALayout) {
  for (const auto& [layout, nome] : kServicos)
    if (layout == ALayout) return nome;
  return {};
}

bool ServicoToLayOutGNRE(const std::string& AServico, TLayOutGNRE& ALayout) {
  for (const auto& [layout, nome] : kServicos) {
    // Case is ignored, so "gnrerecepcao" gives LayGNRERecepcao.
    if (dfe::IgualSemCaixa(AServico, nome)) {
      ALayout = layout;
      return true;
    }
  }
  return false;
}

std::string SchemaGNREToStr(TSchemaGNRE ASchema) {
  switch (ASchema) {
    case TSchemaGNRE::schErro:
      return "Erro";
    case TSchemaGNRE::schGNRE:
      return "GNRE";
    case TSchemaGNRE::schretGNRE:
      return "retGNRE";
    case TSchemaGNRE::schprocGNRE:
      return "procGNRE";
    case TSchemaGNRE::schconsReciGNRE:
      return "consReciGNRE";
  }
  // Reached only for a value outside the enumeration's listed members.
  return {};
}

TSchemaGNRE LayOutGNREToSchema(TLayOutGNRE ALayout) {
  switch (ALayout) {
    case TLayOutGNRE::LayGNRERecepcao:
      return TSchemaGNRE::schGNRE;
    case TLayOutGNRE::LayGNRERetRecepcao:
      return TSchemaGNRE::schretGNRE;
    case TLayOutGNRE::LayGNREConsultaConfigUF:
      // The configuration query maps to the consReciGNRE schema.
      return TSchemaGNRE::schconsReciGNRE;
  }
  // Reached only for a layout value outside the listed members.
  return TSchemaGNRE::schErro;
}

}  // namespace zelt
