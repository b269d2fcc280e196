// PDF export of the prepared pages through QPdfWriter. Qt writes the title
// and the creator only; the other document properties (author, subject,
// keywords, producer) are added afterwards as an incremental update of the
// file: a new information dictionary, its cross-reference section and a
// trailer that points back to Qt's, as any PDF reader expects.
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <stdexcept>

#include "PintorRelatorio.h"
#include "Relatorio.h"

namespace zelt::relatorio {
namespace {

// DesenharPagina turns millimetres into dots with this value: 1 mm is about 47.24 dots.
constexpr int kResolucao = 1200;  // dots per inch: bar widths land within a micrometre

// A PDF hex string with the UTF-16BE byte-order mark: each UTF-16 unit becomes four upper-case hex
// digits. For example, "Aé" gives <FEFF004100E9>.
QByteArray TextoPdf(const QString& s) {
  QByteArray r = "<FEFF";
  for (QChar c : s) r += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
  return r + '>';
}

// If the file cannot be opened or its tail is not understood, nothing is written, and the file
// keeps only the properties Qt set.
void GravarPropriedades(const QString& arquivo, const TFiltroPDF& f) {
  QFile pdf(arquivo);
  if (!pdf.open(QIODevice::ReadWrite)) return;
  const QByteArray conteudo = pdf.readAll();
  static const QRegularExpression fim(QStringLiteral(R"(startxref\s+(\d+)\s+%%EOF\s*$)"));
  static const QRegularExpression trailer(QStringLiteral(R"(trailer\s*<<(.*?)>>)"),
                                          QRegularExpression::DotMatchesEverythingOption);
  // Only the last 4096 bytes are searched, where Qt puts its trailer and startxref. The loop keeps
  // the last trailer found.
  const QString cauda = QString::fromLatin1(conteudo.right(4096));
  const auto mFim = fim.match(cauda);
  QRegularExpressionMatch mTrailer;
  for (auto it = trailer.globalMatch(cauda); it.hasNext();) mTrailer = it.next();
  if (!mFim.hasMatch() || !mTrailer.hasMatch()) return;  // not the classic layout Qt writes: leave Qt's
  const QString dic = mTrailer.captured(1);
  const auto tam = QRegularExpression(QStringLiteral(R"(/Size\s+(\d+))")).match(dic);
  const auto raiz = QRegularExpression(QStringLiteral(R"(/Root\s+(\d+\s+\d+\s+R))")).match(dic);
  if (!tam.hasMatch() || !raiz.hasMatch()) return;
  // /Size is one past the highest object number, so it is free for the new information dictionary.
  // For example, /Size 12 gives object 12 and a new /Size of 13.
  const int obj = tam.captured(1).toInt();

  QByteArray extra = "\n";
  // The byte offset of the new object: the file length plus the leading newline.
  const qint64 posObj = conteudo.size() + extra.size();
  extra += QByteArray::number(obj) + " 0 obj\n<<";
  // Title and Creator are written again because this dictionary replaces Qt's as /Info.
  const std::pair<const char*, const QString*> campos[] = {{"/Title", &f.Titulo},   {"/Author", &f.Autor},
                                                           {"/Subject", &f.Assunto}, {"/Keywords", &f.PalavrasChave},
                                                           {"/Creator", &f.Criador}, {"/Producer", &f.Produtor}};
  for (const auto& [chave, valor] : campos) extra += QByteArray(" ") + chave + ' ' + TextoPdf(*valor);
  extra += " /CreationDate (D:" + QDateTime::currentDateTimeUtc().toString(u"yyyyMMddHHmmss").toLatin1() +
           "Z)";
  extra += " >>\nendobj\n";
  const qint64 posXref = conteudo.size() + extra.size();
  // A one-entry subsection starting at obj. The offset takes ten digits and the generation 00000,
  // and " \n" makes each entry the 20 bytes the format requires.
  extra += "xref\n" + QByteArray::number(obj) + " 1\n" + QByteArray::number(posObj).rightJustified(10, '0') +
           " 00000 n \n";
  // /Prev points at Qt's cross-reference section, so readers still find every earlier object.
  // /Root is copied unchanged.
  extra += "trailer\n<< /Size " + QByteArray::number(obj + 1) + " /Root " + raiz.captured(1).toLatin1() +
           " /Info " + QByteArray::number(obj) + " 0 R /Prev " + mFim.captured(1).toLatin1() + " >>\n";
  extra += "startxref\n" + QByteArray::number(posXref) + "\n%%EOF\n";
  pdf.seek(conteudo.size());
  pdf.write(extra);
}

}  // namespace

// The writer lives in an inner scope so that its destructor finishes the file before the existence
// check and the appended update.
void TRelatorio::ExportarPDF(const TFiltroPDF& AFiltro) const {
  {
    QPdfWriter w(AFiltro.NomeArquivo);
    w.setResolution(kResolucao);
    w.setTitle(AFiltro.Titulo);
    w.setCreator(AFiltro.Criador);
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p;
    for (int i = 0; i < FPaginas.size(); ++i) {
      const TPaginaPreparada& pg = FPaginas[i];
      // The size is set before begin or newPage so that each page takes its own size in
      // millimetres.
      w.setPageSize(QPageSize(QSizeF(pg.Largura, pg.Altura), QPageSize::Millimeter));
      if (i == 0) {
        if (!p.begin(&w))
          throw std::runtime_error("Não foi possível gravar o PDF \"" + AFiltro.NomeArquivo.toStdString() + "\"");
      } else {
        w.newPage();
      }
      DesenharPagina(p, pg, kResolucao);
    }
    // With no pages the painter never begins.
    if (p.isActive()) p.end();
  }
  if (!QFile::exists(AFiltro.NomeArquivo))
    throw std::runtime_error("Não foi possível gravar o PDF \"" + AFiltro.NomeArquivo.toStdString() + "\"");
  GravarPropriedades(AFiltro.NomeArquivo, AFiltro);
}

}  // namespace zelt::relatorio
