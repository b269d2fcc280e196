#pragma once
// Previews and printouts of the engine's reports through Qt's print preview
// and print dialogs.
#include "print/Relatorio.h"

namespace quarvo::gui {

class TSaidaImpressaoQt : public zelt::relatorio::ISaidaImpressao {
 public:
  // Modal preview of every prepared page; printing from it uses the
  // report's printer and copies.
  void Preview(const zelt::relatorio::TRelatorio& ARelatorio) override;
  // Straight to the printer, after the print dialog when the report asks.
  void Imprimir(const zelt::relatorio::TRelatorio& ARelatorio) override;
};

// Makes these dialogs the output of every report created afterwards.
void RegistrarSaidaImpressaoQt();

}  // namespace quarvo::gui
