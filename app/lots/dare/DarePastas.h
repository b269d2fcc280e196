#pragma once
// Folders of the DARE-SP path, all under the data folder; each level is
// created when missing, on every call.
#include <QDate>
#include <QString>

namespace quarvo {

// <dados>/ArqPDFDareSP/Lote_<idLote>: where a DARE lot's PDFs are written.
QString getDirPdfDareSP(const QString& dados, int idLote);
// <dados>/GNRE/<yyyymm of hoje>/GNRE: where the "-pro-rec.json" summaries go.
QString getDirJsonDareSP(const QString& dados, const QDate& hoje);

}  // namespace quarvo
