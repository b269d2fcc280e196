/*
 * Walks a folder tree depth-first and passes each file that matches to a callback as a new row.
 * Listar stores the canonical root and empties the visited set. ListarArquivosPasta then lists a
 * folder's files and goes down into its sub-folders, using DentroDaArvore and FVisitadas to limit
 * which links are followed. The shared atomic flag is polled before each entry.
 */
#include "VarreduraPasta.h"

#include <QDir>
#include <QFileInfo>

namespace quarvo {

TVarreduraPasta::TVarreduraPasta(QString mascara, QDate dataInicial, const std::atomic<bool>& cancelar)
    : FMascara(std::move(mascara)), FDataInicial(dataInicial), FCancelar(cancelar) {}

bool TVarreduraPasta::Listar(const QString& pasta, const std::function<void(TRegArquivo&&)>& aoListar) {
  FRaiz = QFileInfo(pasta).canonicalFilePath();
  FVisitadas.clear();
  // A path that does not resolve gives an empty canonical path; nothing is listed, and the result
  // counts as not cancelled.
  if (FRaiz.isEmpty()) return true;
  return ListarArquivosPasta(QDir::cleanPath(pasta), aoListar);
}

bool TVarreduraPasta::DentroDaArvore(const QString& canonico) const {
  // The trailing slash keeps a root "/a/b" from accepting "/a/bc"; a root that already ends with a
  // slash, such as "/", is used as it is.
  return canonico == FRaiz || canonico.startsWith(FRaiz.endsWith(QLatin1Char('/')) ? FRaiz : FRaiz + QLatin1Char('/'));
}

bool TVarreduraPasta::ListarArquivosPasta(const QString& pasta, const std::function<void(TRegArquivo&&)>& aoListar) {
  FVisitadas.insert(QFileInfo(pasta).canonicalFilePath());
  QString dir = pasta;
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  // A null start date gives an invalid limit, so no file is dropped for its date; otherwise the
  // limit is midnight at the start of that day, and files written later that day pass.
  const QDateTime limite = FDataInicial.isValid() ? FDataInicial.startOfDay() : QDateTime();

  // The mask is matched against names only (letter case ignored), so it
  // cannot reach outside the folder.
  const QFileInfoList arquivos = QDir(dir).entryInfoList(
      {FMascara}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& fi : arquivos) {
    if (FCancelar.load(std::memory_order_relaxed)) return false;
    // A link that leads out of the tree is skipped; a broken link has an empty canonical path and
    // fails the same check.
    if (fi.isSymLink() && !DentroDaArvore(fi.canonicalFilePath())) continue;
    const QDateTime gravacao = fi.lastModified();
    if (limite.isValid() && limite > gravacao) continue;
    TRegArquivo r;
    r.SELEC = true;
    r.DATA = gravacao;
    r.NOMEARQ = fi.fileName();
    r.DIRARQ = dir;
    r.SIT_REG = QStringLiteral("N");
    aoListar(std::move(r));
  }

  const QFileInfoList pastas =
      QDir(dir).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& fi : pastas) {
    if (FCancelar.load(std::memory_order_relaxed)) return false;
    const QString canonico = fi.canonicalFilePath();
    if (canonico.isEmpty() || FVisitadas.contains(canonico) || !DentroDaArvore(canonico)) continue;
    // Rows name the folder as reached from the root, links included.
    if (!ListarArquivosPasta(fi.isSymLink() ? dir + fi.fileName() : fi.absoluteFilePath(), aoListar)) return false;
  }
  return true;
}

}  // namespace quarvo
