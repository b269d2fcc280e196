#include "lots/GerarGuias.h"

#include "print/ZeltGNREGuiaFR.h"
#include "document/GuiasRetorno.h"
#include "services/ZeltGNRE.h"

namespace quarvo {

std::unique_ptr<zelt::TZeltGNREGuiaFR> CriarImpressoraGuias(zelt::TZeltGNRE& AMotor,
                                                            const std::string& APastaPrograma) {
  auto p = std::make_unique<zelt::TZeltGNREGuiaFR>();
  p->MostrarPreview = true;
  p->MostrarStatus = true;
  p->TamanhoPapel = zelt::TTamanhoPapel::tpA4;
  p->NumCopias = 1;
  p->MargemInferior = 8.0;
  p->MargemSuperior = 8.0;
  p->MargemEsquerda = 6.0;
  p->MargemDireita = 5.1;
  p->EspessuraBorda = 1;
  p->ShowDialog = false;
  p->FastFile = APastaPrograma + "Report/GNRE_GUIA.fr3";
  p->SetZeltGNRE(&AMotor);
  return p;
}

int ImprimirGuiasLoteGNRE(zelt::TZeltGNRE& AMotor, const std::string& AXmlRet) {
  zelt::TGuiasRetorno& guias = AMotor.GuiasRetorno();
  guias.Clear();
  guias.LoadFromString(AXmlRet);
  for (std::size_t i = 0; i < guias.Count();) {
    if (guias.Items(i).GNRE().SituacaoGuia != "0") guias.Delete(i);
    else ++i;
  }
  if (guias.Count() == 0) return 0;
  guias.Imprimir();
  return static_cast<int>(guias.Count());
}

}  // namespace quarvo
