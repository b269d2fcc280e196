/*
 * Maps the GNRE enumerations to the codes written in documents, and the codes back to the
 * enumerations. Each parser matches exact text with no trimming. On any other text it sets ok to
 * false and returns the first enumerator.
 */
#include "GNRETipos.h"

namespace zelt {

std::string TipoGNREToStr(TTipoGNRE t) {
  switch (t) {
    case TTipoGNRE::tgSimples:
      return "0";
    case TTipoGNRE::tgMultiplosDoc:
      return "1";
    case TTipoGNRE::tgMultiplasReceitas:
      return "2";
  }
  // Reached only for a value outside the three enumerators, which is written as "0".
  return "0";
}

TTipoGNRE StrToTipoGNRE(const std::string& s, bool& ok) {
  ok = true;
  if (s == "0") return TTipoGNRE::tgSimples;
  if (s == "1") return TTipoGNRE::tgMultiplosDoc;
  if (s == "2") return TTipoGNRE::tgMultiplasReceitas;
  ok = false;
  return TTipoGNRE::tgSimples;
}

std::string VersaoGNREToStr(TVersaoGNRE v) { return v == TVersaoGNRE::ve200 ? "2.00" : "1.00"; }

TVersaoGNRE StrToVersaoGNRE(const std::string& s, bool& ok) {
  ok = true;
  if (s == "1.00" || s == "1") return TVersaoGNRE::ve100;
  if (s == "2.00" || s == "2") return TVersaoGNRE::ve200;
  ok = false;
  return TVersaoGNRE::ve100;
}

// Every value except taHomologacao is written as "1".
std::string TipoAmbienteToStr(TTipoAmbiente t) { return t == TTipoAmbiente::taHomologacao ? "2" : "1"; }

TTipoAmbiente StrToTipoAmbiente(const std::string& s, bool& ok) {
  ok = true;
  if (s == "1") return TTipoAmbiente::taProducao;
  if (s == "2") return TTipoAmbiente::taHomologacao;
  ok = false;
  return TTipoAmbiente::taProducao;
}

}  // namespace zelt
