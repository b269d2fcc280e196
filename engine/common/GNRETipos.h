#pragma once
// Enumerations of the GNRE guide model and their text forms.
#include <string>

namespace zelt {

// Kind of guide; written "0", "1" and "2".
enum class TTipoGNRE { tgSimples, tgMultiplosDoc, tgMultiplasReceitas };

// GNRE layout of the guide and lot documents.
enum class TVersaoGNRE { ve100, ve200 };

// Service environment; written "1" (production) and "2" (homologation).
enum class TTipoAmbiente { taProducao, taHomologacao };

std::string TipoGNREToStr(TTipoGNRE t);                       // "0", "1", "2"
TTipoGNRE StrToTipoGNRE(const std::string& s, bool& ok);      // ok false on unknown text (gives tgSimples)
std::string VersaoGNREToStr(TVersaoGNRE v);                   // "1.00", "2.00"
TVersaoGNRE StrToVersaoGNRE(const std::string& s, bool& ok);  // accepts "1.00"/"2.00" (and "1"/"2")
std::string TipoAmbienteToStr(TTipoAmbiente t);               // "1", "2"
TTipoAmbiente StrToTipoAmbiente(const std::string& s, bool& ok);

}  // namespace zelt
