#pragma once
// The guide printer built on the report layer: fills the guide template
// (Report/GNRE_GUIA.fr3) with one returned guide, or with every returned
// guide of the linked engine as one document, and previews, prints or
// writes it as PDF.
#include <memory>
#include <string>

#include "TdmZeltGNREFR.h"
#include "services/ZeltGNREGuiaClass.h"

namespace zelt {

class TZeltGNREGuiaFR : public TZeltGNREGuiaClass {
 public:
  TZeltGNREGuiaFR();
  ~TZeltGNREGuiaFR() override;

  // Template file name (ending in ".fr3", any case) or the template text.
  std::string FastFile;
  int EspessuraBorda = 1;  // kept for the settings; the template draws its own lines
  bool ShowDialog = true;  // the print dialog before printing directly

  TdmZeltGNREFR& dmGuia() const { return *FdmGuia; }
  // The report after a successful preparation of all returned guides; null
  // otherwise.
  relatorio::TRelatorio* PreparedReport() const { return FPreparedReport; }

  // Preview (MostrarPreview) or straight to the printer.
  void ImprimirGuia(const TGNRERetorno* AGuia = nullptr) override;
  // PDF named PathPDF + the guide identifier's digits + "-guia.pdf", kept in
  // ArquivoPDF.
  void ImprimirGuiaPDF(const TGNRERetorno* AGuia = nullptr) override;

 private:
  // Loads the template and fills it with the guide, or with every returned
  // guide of the engine (appending their pages); true when pages resulted.
  bool Preparar(const TGNRERetorno* AGuia);

  std::unique_ptr<TdmZeltGNREFR> FdmGuia;
  relatorio::TRelatorio* FPreparedReport = nullptr;
};

}  // namespace zelt
