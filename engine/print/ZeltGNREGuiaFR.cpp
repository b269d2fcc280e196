/*
 * Prints guides through the report layer. Preparar reloads the template from FastFile on every
 * call, copies the print options onto the report, and fills and prepares either the given guide or
 * each returned guide of the linked engine. It then applies the printer's margins to the prepared
 * pages. ImprimirGuia previews or prints the result, and ImprimirGuiaPDF names and writes the PDF
 * file.
 */
#include "ZeltGNREGuiaFR.h"

#include <QFileInfo>
#include <algorithm>
#include <cctype>

#include "common/Aparar.h"
#include "document/GuiasRetorno.h"
#include "services/ZeltGNRE.h"

namespace zelt {
namespace {

bool EhArquivoModelo(const std::string& s) {
  if (s.size() < 4) return false;
  std::string fim = s.substr(s.size() - 4);
  // The extension is compared case-insensitively, and anything shorter than four characters is
  // taken as template text.
  std::transform(fim.begin(), fim.end(), fim.begin(), [](unsigned char c) { return std::toupper(c); });
  return fim == ".FR3";
}

const char* const kTituloPdf = "Guia Nacional de Recolhimento de Tributos Estaduais - GNRE";

}  // namespace

TZeltGNREGuiaFR::TZeltGNREGuiaFR() : FdmGuia(std::make_unique<TdmZeltGNREFR>(this)) {}

TZeltGNREGuiaFR::~TZeltGNREGuiaFR() = default;

bool TZeltGNREGuiaFR::Preparar(const TGNRERetorno* AGuia) {
  relatorio::TRelatorio& r = FdmGuia->frxReport;
  if (Aparar(FastFile).empty()) throw EZeltGNREGuiaFR("Caminho do arquivo de impressão do Guia não assinalado.");
  if (EhArquivoModelo(FastFile)) {
    const QString nome = QString::fromStdString(FastFile);
    if (!QFileInfo(nome).isFile())
      throw EZeltGNREGuiaFR("Caminho do arquivo de impressão da Guia \"" + FastFile + "\" inválido.");
    r.CarregarArquivo(nome);
  } else {
    r.CarregarTexto(QString::fromStdString(FastFile));
  }
  r.Copias = NumCopias;
  r.MostrarDialogoImpressao = ShowDialog;
  r.MostrarProgresso = MostrarStatus;
  r.PermitirEdicaoPreview = false;
  // An empty printer name keeps the report's current one.
  if (!Impressora.empty()) r.Impressora = QString::fromStdString(Impressora);

  bool preparado = false;
  if (AGuia) {
    FdmGuia->GNRE = AGuia;
    FdmGuia->CarregaDados();
    preparado = r.Preparar(true);
  } else {
    // This is cleared first so that a failed preparation does not leave the report from an earlier
    // call.
    FPreparedReport = nullptr;
    if (!ZeltGNRE()) throw EZeltGNREGuiaFR("Propriedade ZeltGNRE não assinalada.");
    const TGuiasRetorno& guias = ZeltGNRE()->GuiasRetorno();
    r.Paginas().clear();
    for (std::size_t i = 0; i < guias.Count(); ++i) {
      FdmGuia->GNRE = &guias.Items(i).GNRE();
      FdmGuia->CarregaDados();
      // The first guide clears earlier pages and each later one appends. preparado keeps only the
      // last call's result and stays false when there are no guides.
      preparado = r.Preparar(i == 0);
    }
    if (preparado) FPreparedReport = &r;
  }

  // Margins set on the printer win over the template's, unless left at 0.
  for (relatorio::TPaginaPreparada& p : r.Paginas()) {
    if (MargemSuperior > 0) p.MargemSuperior = MargemSuperior;
    if (MargemInferior > 0) p.MargemInferior = MargemInferior;
    if (MargemEsquerda > 0) p.MargemEsquerda = MargemEsquerda;
    if (MargemDireita > 0) p.MargemDireita = MargemDireita;
  }
  return preparado;
}

void TZeltGNREGuiaFR::ImprimirGuia(const TGNRERetorno* AGuia) {
  // When no pages resulted, nothing is shown or printed.
  if (!Preparar(AGuia)) return;
  if (MostrarPreview) FdmGuia->frxReport.MostrarPreview();
  else FdmGuia->frxReport.Imprimir();
}

void TZeltGNREGuiaFR::ImprimirGuiaPDF(const TGNRERetorno* AGuia) {
  if (!Preparar(AGuia)) return;
  // A single guide handed in needs no engine list behind it.
  if (!AGuia && ZeltGNRE()->GuiasRetorno().Count() == 0) return;
  relatorio::TFiltroPDF& f = FdmGuia->frxPDFExport;
  f.Autor = f.Criador = f.Produtor = QString::fromStdString(Sistema);
  f.Titulo = f.Assunto = f.PalavrasChave = QString::fromUtf8(kTituloPdf);
  f.Fundo = FdmGuia->IncorporarBackgroundPdf;
  f.FontesIncorporadas = FdmGuia->IncorporarFontesPdf;
  std::string digitos;
  // When every guide was loaded, GNRE points at the last one. An identifier "AB-123/45" yields
  // "12345", so the file is GetPathPDF() + "12345-guia.pdf".
  for (char c : FdmGuia->GNRE ? FdmGuia->GNRE->IdentificadorGuia : std::string())
    if (std::isdigit(static_cast<unsigned char>(c))) digitos += c;
  ArquivoPDF = GetPathPDF() + digitos + "-guia.pdf";
  f.NomeArquivo = QString::fromStdString(ArquivoPDF);
  const bool dialogo = f.MostrarDialogo;
  // The dialog flag is forced off only for the export and is restored on both the normal and the
  // exception path.
  f.MostrarDialogo = false;
  try {
    FdmGuia->frxReport.ExportarPDF(f);
  } catch (...) {
    f.MostrarDialogo = dialogo;
    throw;
  }
  f.MostrarDialogo = dialogo;
}

}  // namespace zelt
