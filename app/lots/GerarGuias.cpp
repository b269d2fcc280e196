/*
 * Prints the processed guides of a lot's stored result, or saves them as PDF. Both outputs load
 * the result text into the engine's returned-guide list, drop every guide whose situation is not
 * "0", and print what remains. GerarGuiasLote picks the route for one lot and hands DARE-SP lots
 * to their own PDFs.
 */
#include "lots/GerarGuias.h"

#include "core/DialogService.h"
#include "document/GuiasRetorno.h"
#include "lots/ServicoLotes.h"
#include "print/ZeltGNREGuiaFR.h"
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
  // Joined without a separator, so APastaPrograma must already end with one.
  p->FastFile = APastaPrograma + "Report/GNRE_GUIA.fr3";
  p->SetZeltGNRE(&AMotor);
  return p;
}

namespace {

// The engine's returned-guide list holds the guides of the result in situation "0".
zelt::TGuiasRetorno& CarregarGuiasProcessadas(zelt::TZeltGNRE& AMotor, const std::string& AXmlRet) {
  zelt::TGuiasRetorno& guias = AMotor.GuiasRetorno();
  guias.Clear();
  guias.LoadFromString(AXmlRet);
  // The index advances only when a guide is kept, because Delete moves the next guide into
  // position i.
  for (std::size_t i = 0; i < guias.Count();) {
    if (guias.Items(i).GNRE().SituacaoGuia != "0") guias.Delete(i);
    else ++i;
  }
  return guias;
}

}  // namespace

int ImprimirGuiasLoteGNRE(zelt::TZeltGNRE& AMotor, const std::string& AXmlRet) {
  zelt::TGuiasRetorno& guias = CarregarGuiasProcessadas(AMotor, AXmlRet);
  // With no processed guide, nothing is printed and 0 is returned.
  if (guias.Count() == 0) return 0;
  guias.Imprimir();
  return static_cast<int>(guias.Count());
}

int GravarPdfGuiasLoteGNRE(zelt::TZeltGNRE& AMotor, const std::string& AXmlRet) {
  zelt::TGuiasRetorno& guias = CarregarGuiasProcessadas(AMotor, AXmlRet);
  if (guias.Count() == 0) return 0;
  guias.ImprimirPDF();
  return static_cast<int>(guias.Count());
}

void GerarGuiasLote(std::optional<int> AIdLote, const QString& ACodEnvio, zelt::TZeltGNRE& AMotor,
                    IDialogService& ADialogos, const std::function<std::optional<QString>(int)>& AXmlRetLote,
                    const std::function<void(int)>& AAbrirPdfsDare) {
  if (!AIdLote) {
    ADialogos.Aviso(QStringLiteral("Nenhum registro de lote encontrado na data informada."));
    return;
  }
  // Checked before any result is read, since DARE-SP lots are handled through their own PDFs.
  if (ACodEnvio == kCodEnvioDareSP) {
    AAbrirPdfsDare(*AIdLote);
    return;
  }
  const std::optional<QString> xmlRet = AXmlRetLote(*AIdLote);
  if (!xmlRet) {
    ADialogos.Aviso(QStringLiteral("Lote sem retorno processado."));
    return;
  }
  // The count is not used: a result with no guide in situation "0" prints nothing and shows no
  // message.
  ImprimirGuiasLoteGNRE(AMotor, xmlRet->toStdString());
}

}  // namespace quarvo
