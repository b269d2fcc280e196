#pragma once
// Guide output of a GNRE lot ("Gerar Guias"): the guide printer of the main
// window and the printing of the guides a stored lot result returned.
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zelt {
class TZeltGNRE;
class TZeltGNREGuiaFR;
}  // namespace zelt

namespace quarvo {

// The printer as the main window keeps it: preview, one copy, the program's
// margins, no print dialog, the template Report/GNRE_GUIA.fr3 of the
// program's folder (APastaPrograma ends with a separator), linked both ways
// with the engine.
std::unique_ptr<zelt::TZeltGNREGuiaFR> CriarImpressoraGuias(zelt::TZeltGNRE& AMotor,
                                                            const std::string& APastaPrograma);

// Loads the stored result (XML_RET) into the engine's returned-guide list,
// keeps the guides in situation "0" and prints them as one report through
// the linked printer. Returns how many were printed; with none left nothing
// is printed and nothing is shown. Template, conversion and printer errors
// reach the caller.
int ImprimirGuiasLoteGNRE(zelt::TZeltGNRE& AMotor, const std::string& AXmlRet);

class IDialogService;

// The button "Gerar Guias" on the current lot of the lot list (none when the
// list is empty): DARE-SP lots go to AAbrirPdfsDare(lot id); GNRE lots print
// their stored result (AXmlRetLote: XML_RET of a lot, none without a result
// row). Warnings go through ADialogos; errors reach the caller.
void GerarGuiasLote(std::optional<int> AIdLote, const QString& ACodEnvio, zelt::TZeltGNRE& AMotor,
                    IDialogService& ADialogos, const std::function<std::optional<QString>(int)>& AXmlRetLote,
                    const std::function<void(int)>& AAbrirPdfsDare);

}  // namespace quarvo
