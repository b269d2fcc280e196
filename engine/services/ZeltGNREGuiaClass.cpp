/*
 * Keeps the printer's side of the engine link and gives the base print operations, which raise an
 * error naming the operation.
 */
#include "services/ZeltGNREGuiaClass.h"

#include <stdexcept>

#include "services/ZeltGNRE.h"

namespace zelt {

TZeltGNREGuiaClass::~TZeltGNREGuiaClass() {
  if (FZeltGNRE) FZeltGNRE->FGNREGuia = nullptr;
}

void TZeltGNREGuiaClass::SetZeltGNRE(TZeltGNRE* AValue) {
  if (AValue == FZeltGNRE) return;
  // Both changes go through the engine's SetGNREGuia, so the two pointers always change together.
  if (FZeltGNRE) FZeltGNRE->SetGNREGuia(nullptr);
  if (AValue) AValue->SetGNREGuia(this);
}

void TZeltGNREGuiaClass::ImprimirGuia(const TGNRERetorno*) { throw std::runtime_error("Imprimir"); }

void TZeltGNREGuiaClass::ImprimirGuiaPDF(const TGNRERetorno*) { throw std::runtime_error("ImprimirPDF"); }

}  // namespace zelt
