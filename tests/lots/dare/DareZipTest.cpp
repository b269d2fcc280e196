// Unpacking the DARE zip: renaming to the lot, refusing entries that would
// land outside the lot folder, and the folder layout.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <utility>
#include <vector>

#include "ZipTeste.h"
#include "common/Base64.h"
#include "lots/dare/DarePastas.h"
#include "lots/dare/DareZip.h"

using namespace quarvo;
using quarvo::teste::ZipBase64;

namespace {

// Only files, sorted by name, so the expected lists can be compared in a fixed order.
QStringList Arquivos(const QString& pasta) { return QDir(pasta).entryList(QDir::Files, QDir::Name); }

}  // namespace

TEST(DareZip, RenomeiaDocumentoDareParaOLote) {
  QTemporaryDir raiz;
  // The lot folder is ArqPDFDareSP/Lote_N under the given root.
  const QString pasta = getDirPdfDareSP(raiz.path(), 7);
  EXPECT_EQ(pasta, raiz.path() + "/ArqPDFDareSP/Lote_7");
  auto recusadas = ExtrairZipDareSP(
      ZipBase64({{"DocumentoDare_1.pdf", "%PDF-1"}, {"DocumentoDare_2.pdf", "%PDF-2"}, {"outro.pdf", "x"}}),
      pasta, 7);
  EXPECT_TRUE(recusadas.isEmpty());
  // Each DocumentoDare_N becomes Lote_7_N; other names are extracted unchanged and nothing is
  // refused.
  EXPECT_EQ(Arquivos(pasta), (QStringList{"Lote_7_1.pdf", "Lote_7_2.pdf", "outro.pdf"}));
  QFile f(pasta + "/Lote_7_2.pdf");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Renaming keeps each entry's content.
  EXPECT_EQ(f.readAll(), QByteArray("%PDF-2"));
}

TEST(DareZip, RecusaEntradasForaDaPasta) {
  QTemporaryDir raiz;
  const QString pasta = getDirPdfDareSP(raiz.path(), 3);
  auto recusadas = ExtrairZipDareSP(ZipBase64({{"../../fora.pdf", "mal"},
                                               {"/tmp/absoluto_dare_teste.pdf", "mal"},
                                               {"sub/../../tambem_fora.pdf", "mal"},
                                               {"DocumentoDare_1.pdf", "bom"}}),
                                    pasta, 3);
  // Every escaping name, whether with "..", absolute or dotted through a subfolder, is returned in
  // zip order, and the one valid entry is still extracted.
  EXPECT_EQ(recusadas,
            (QStringList{"../../fora.pdf", "/tmp/absoluto_dare_teste.pdf", "sub/../../tambem_fora.pdf"}));
  EXPECT_EQ(Arquivos(pasta), QStringList{"Lote_3_1.pdf"});
  // Nothing was written above the lot folder, in the DARE root or at the absolute path.
  EXPECT_FALSE(QFile::exists(raiz.path() + "/fora.pdf"));
  EXPECT_FALSE(QFile::exists(raiz.path() + "/ArqPDFDareSP/tambem_fora.pdf"));
  EXPECT_FALSE(QFile::exists("/tmp/absoluto_dare_teste.pdf"));
}

TEST(DareZip, Base64OuZipCorrompidoFalha) {
  QTemporaryDir raiz;
  // Text that is not Base64, and Base64 that is not a zip, both throw.
  EXPECT_THROW(ExtrairZipDareSP("!!!", raiz.path(), 1), std::runtime_error);
  EXPECT_THROW(ExtrairZipDareSP(QString::fromStdString(zelt::EncodeBase64("não é zip")), raiz.path(), 1),
               std::runtime_error);
}

TEST(DareZip, PastaComDocumentoDareNoCaminhoMantemONome) {
  // The replacement runs on the whole path: the folder part changes too, the
  // move fails, and the file keeps its name.
  QTemporaryDir raiz;
  const QString pasta = raiz.path() + "/DocumentoDare";
  QDir().mkpath(pasta);
  ExtrairZipDareSP(ZipBase64({{"DocumentoDare_1.pdf", "x"}}), pasta, 9);
  // The file keeps its name and the call does not throw; the failed move is silent.
  EXPECT_EQ(Arquivos(pasta), QStringList{"DocumentoDare_1.pdf"});
}

TEST(DarePastas, JsonNaPastaDoMes) {
  QTemporaryDir raiz;
  // The JSON folder is GNRE/yyyyMM/GNRE from the date's year and month, and it is created by the
  // call.
  EXPECT_EQ(getDirJsonDareSP(raiz.path(), QDate(2024, 3, 10)), raiz.path() + "/GNRE/202403/GNRE");
  EXPECT_TRUE(QDir(raiz.path() + "/GNRE/202403/GNRE").exists());
}
