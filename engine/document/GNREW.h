#pragma once
// TGNREW writes one TGNRE as the guide document TDadosGNRE, in GNRE layout
// 1.00 or 2.00. Problems never stop the writing; they are alerts.
#include <string>

#include "GNRE.h"
#include "Gerador.h"
#include "common/GNRETipos.h"

namespace zelt {

class TGNREW {
 public:
  explicit TGNREW(TGNRE& gnre) : GNRE(&gnre) {}

  TGNRE* GNRE;                              // the guide written (not owned)
  TGerador Gerador;                         // output and alerts
  TVersaoGNRE Versao = TVersaoGNRE::ve100;  // layout written

  // Writes the document into Gerador.ArquivoFormatoXML (after emptying it and
  // the alert list); true when no alert was raised.
  bool GerarXml();
  // Guide file names are decided by the guide collection; always empty here.
  std::string ObterNomeArquivo() const { return std::string(); }

 private:
  void GerarXml100();
  void GerarXml200();
  void GerarCNPJCPF(int tipo, const std::string& id, const std::string& sufixo);
};

// The guide total of layout 2.00: ValorFECP (when positive) plus the principal,
// or the total when there is no principal. Fines and interest do not count.
Currency ValorTotalGNRE(const TGNRE& g);

}  // namespace zelt
