#pragma once
// Unpacking of the Base64 zip of PDFs that the DARE service returns.
#include <QString>
#include <QStringList>

namespace quarvo {

// Decodes the Base64 text, extracts every entry of the zip into `pasta` and
// renames the PDFs (RenomearPdfsDareSP). An entry whose name is absolute or
// climbs out of the folder ("..") is not written: its name is returned so the
// caller can log it. A corrupt Base64 text or zip raises std::runtime_error.
QStringList ExtrairZipDareSP(const QString& base64, const QString& pasta, int idLote);

// Every "*.PDF" file of the folder (any case) whose full path holds
// "DocumentoDare" is moved to the path with it replaced by "Lote_<idLote>";
// a failed move is ignored and the file keeps its name.
void RenomearPdfsDareSP(const QString& pasta, int idLote);

}  // namespace quarvo
