#pragma once
// The abstract guide printer linked to a GNRE engine component. The engine
// knows only this class; a concrete printer (engine/print) implements the two
// print operations. The link is kept both ways: setting either side updates
// the other, and whichever object goes away first clears the other's link.
#include <string>

#include "document/GuiaImpressao.h"

namespace zelt {

class TZeltGNRE;
struct TGNRERetorno;

enum class TTamanhoPapel { tpA4, tpA4_2vias, tpA5 };

class TZeltGNREGuiaClass : public IGNREGuiaImpressao {
 public:
  TZeltGNREGuiaClass() = default;
  ~TZeltGNREGuiaClass() override;
  TZeltGNREGuiaClass(const TZeltGNREGuiaClass&) = delete;
  TZeltGNREGuiaClass& operator=(const TZeltGNREGuiaClass&) = delete;

  TZeltGNRE* ZeltGNRE() const { return FZeltGNRE; }
  // Detaches from the previous engine and becomes the new engine's printer.
  void SetZeltGNRE(TZeltGNRE* AValue);

  // Without a guide: every returned guide of the linked engine. The base
  // class raises a plain error named after the operation.
  void ImprimirGuia(const TGNRERetorno* AGuia = nullptr) override;
  void ImprimirGuiaPDF(const TGNRERetorno* AGuia = nullptr) override;

  // PathPDF trimmed, or the program's folder + "pdf" when empty; the folder
  // is created when missing and the result ends with a separator.
  std::string GetPathPDF() const;

  std::string Sistema;
  std::string Usuario;
  std::string PathPDF;     // read it through GetPathPDF
  std::string ArquivoPDF;  // full name of the last PDF written
  std::string Impressora;  // empty: the default printer
  bool MostrarPreview = true;
  bool MostrarStatus = true;
  TTamanhoPapel TamanhoPapel = TTamanhoPapel::tpA4;
  int NumCopias = 1;
  std::string Fax;
  std::string Site;
  std::string Email;
  double MargemInferior = 8.0;  // millimetres
  double MargemSuperior = 8.0;
  double MargemEsquerda = 6.0;
  double MargemDireita = 5.1;

 private:
  friend class TZeltGNRE;
  TZeltGNRE* FZeltGNRE = nullptr;
};

}  // namespace zelt
