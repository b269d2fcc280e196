#pragma once
// TGNRER reads a guide document TDadosGNRE (layout 1.00 or 2.00) back into a
// TGNRE. Fields the document lacks keep the guide's earlier values only where
// their group is absent; within a present group an absent element reads as
// empty text or 0.
#include "GNRE.h"
#include "Leitor.h"
#include "common/GNRETipos.h"

namespace zelt {

class TGNRER {
 public:
  explicit TGNRER(TGNRE& gnre) : GNRE(&gnre) {}

  TLeitor Leitor;                           // the caller puts the document into Leitor.Arquivo
  TGNRE* GNRE;                              // the guide filled (not owned)
  TVersaoGNRE Versao = TVersaoGNRE::ve100;  // kept for the owner; the document decides the layout

  // Layout 2.00 when the document holds TDadosGNRE versao="2.00", 1.00
  // otherwise. True unless a field fails to convert, which raises
  // EZeltDFeException.
  bool LerXml();

 private:
  bool LerXml100();
  bool LerXml200();
};

}  // namespace zelt
