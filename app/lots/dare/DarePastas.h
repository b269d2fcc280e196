#pragma once
// Folders of the DARE-SP path, all under the program's folder; each level is
// created when missing, on every call.
#include <QDate>
#include <QString>

namespace quarvo {

// <dirApp>/ArqPDFDareSP/Lote_<idLote>: where a DARE lot's PDFs are written.
QString getDirPdfDareSP(const QString& dirApp, int idLote);
// <dirApp>/GNRE/<yyyymm of hoje>/GNRE: where the "-pro-rec.json" summaries go.
QString getDirJsonDareSP(const QString& dirApp, const QDate& hoje);

}  // namespace quarvo
