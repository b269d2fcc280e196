#pragma once
// Previews and printouts through Qt's print preview and print dialogs.
#include "Relatorio.h"

namespace zelt::relatorio {

class TSaidaImpressaoQt : public ISaidaImpressao {
 public:
  // Modal preview of every prepared page; printing from it uses the
  // report's printer and copies.
  void Preview(const TRelatorio& ARelatorio) override;
  // Straight to the printer, after the print dialog when the report asks.
  void Imprimir(const TRelatorio& ARelatorio) override;
};

}  // namespace zelt::relatorio
