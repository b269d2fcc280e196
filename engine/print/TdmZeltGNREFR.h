#pragma once
// The report data of the guide printer: the report, its PDF filter and the
// single-record data set "Guia" that the guide template reads, rebuilt from
// one returned guide by CarregaDados.
#include <stdexcept>
#include <string>

#include "ConjuntoDados.h"
#include "Relatorio.h"
#include "common/Exceptions.h"

namespace zelt {

struct TGNRERetorno;
class TZeltGNREGuiaClass;

// Errors of the guide printer (template not set or missing, engine not linked).
class EZeltGNREGuiaFR : public EZeltDFeException {
 public:
  using EZeltDFeException::EZeltDFeException;
};

// A guide value that does not convert (a date, the reference period).
class EConversaoGuia : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TdmZeltGNREFR {
 public:
  explicit TdmZeltGNREFR(TZeltGNREGuiaClass* AOwner = nullptr);
  TdmZeltGNREFR(const TdmZeltGNREFR&) = delete;
  TdmZeltGNREFR& operator=(const TdmZeltGNREFR&) = delete;

  relatorio::TRelatorio frxReport;
  relatorio::TFiltroPDF frxPDFExport;
  relatorio::TConjuntoDados cdsGuia{QStringLiteral("Guia")};  // the report's only data set

  const TGNRERetorno* GNRE = nullptr;  // the guide CarregaDados loads; not owned
  TZeltGNREGuiaClass* GNREGuiaClassOwner = nullptr;
  bool IncorporarFontesPdf = false;
  bool IncorporarBackgroundPdf = false;

  // Rebuilds "Guia" with one record for GNRE. A date or reference period
  // that does not convert raises EConversaoGuia.
  void CarregaDados();
};

// Field rules of the guide record, exposed for the printer and its tests.
namespace guia {
std::string SemZerosAEsquerda(const std::string& s);
// 1 for 11 characters, 2 for 14, 3 otherwise.
int TipoDocPorTamanho(const std::string& ADoc);
// 1 as 000.000.000-00, 2 as 00.000.000/0000-00, 3 without leading zeros,
// other kinds empty.
std::string FormatarDocumento(const std::string& ADoc, int ATipo);
// The period label ("Mensal-", "1a Quinzena-", ...) + month + "/" + year.
std::string PerMesAnoRef(const std::string& APeriodo, const std::string& AMesAno);
}  // namespace guia

}  // namespace zelt
