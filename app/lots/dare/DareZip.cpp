/*
 * Turns the Base64 zip returned by the DARE service into files in a lot folder. The text is
 * decoded in memory and opened read-only with libzip. Each file entry is written under the folder
 * after DestinoSeguro checks its name; refused names are collected and returned, while a bad
 * archive, entry or output file throws. The PDFs are then renamed by RenomearPdfsDareSP.
 */
#include "DareZip.h"

#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <stdexcept>

#include "common/Base64.h"

namespace quarvo {

namespace {

[[noreturn]] void Falhar(const QString& msg) { throw std::runtime_error(msg.toStdString()); }

// The entry's path inside the folder, or empty when it would land outside it.
QString DestinoSeguro(const QString& pasta, const QString& nome) {
  // Rejects names that are absolute with either separator or that carry a drive letter, as in
  // "C:x" or "\x.pdf".
  if (nome.isEmpty() || nome.startsWith(QLatin1Char('/')) || nome.startsWith(QLatin1Char('\\')) ||
      (nome.size() > 1 && nome[1] == QLatin1Char(':')))
    return {};
  // Backslashes become slashes before cleaning, so "sub\..\..\x.pdf" cleans to "../x.pdf" and is
  // refused, while "sub\f.pdf" becomes "<pasta>/sub/f.pdf".
  const QString relativo = QDir::cleanPath(QString(nome).replace(QLatin1Char('\\'), QLatin1Char('/')));
  if (relativo == QStringLiteral("..") || relativo.startsWith(QStringLiteral("../"))) return {};
  return QDir(pasta).filePath(relativo);
}

}  // namespace

QStringList ExtrairZipDareSP(const QString& base64, const QString& pasta, int idLote) {
  std::optional<std::string> bytes = zelt::DecodeBase64(base64.toStdString());
  if (!bytes || bytes->empty()) Falhar(QStringLiteral("O arquivo ZIP das guias DARE veio vazio ou inválido."));

  zip_error_t erro;
  zip_error_init(&erro);
  // The buffer is created without freeing rights, so `bytes` must outlive the archive; it does,
  // since it lives until the function returns.
  zip_source_t* fonte = zip_source_buffer_create(bytes->data(), bytes->size(), 0, &erro);
  zip_t* arquivo = fonte ? zip_open_from_source(fonte, ZIP_RDONLY, &erro) : nullptr;
  if (!arquivo) {
    const QString motivo = QString::fromUtf8(zip_error_strerror(&erro));
    // When opening fails, no archive has taken over the source, so it is freed here. Once opened,
    // zip_discard releases the source together with the archive.
    if (fonte) zip_source_free(fonte);
    zip_error_fini(&erro);
    Falhar(QStringLiteral("O arquivo ZIP das guias DARE não pôde ser aberto: ") + motivo);
  }
  zip_error_fini(&erro);
  std::unique_ptr<zip_t, decltype(&zip_discard)> zip(arquivo, &zip_discard);

  QStringList recusadas;
  const zip_int64_t total = zip_get_num_entries(zip.get(), 0);
  for (zip_int64_t i = 0; i < total; ++i) {
    const QString nome = QString::fromUtf8(zip_get_name(zip.get(), static_cast<zip_uint64_t>(i), 0));
    if (nome.endsWith(QLatin1Char('/'))) continue;  // folder entries are created with their files
    const QString destino = DestinoSeguro(pasta, nome);
    if (destino.isEmpty()) {
      recusadas << nome;
      continue;
    }
    // Parent folders of nested entries are created before the file is opened, since folder entries
    // themselves are skipped.
    QDir().mkpath(QFileInfo(destino).absolutePath());
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> entrada(
        zip_fopen_index(zip.get(), static_cast<zip_uint64_t>(i), 0), &zip_fclose);
    if (!entrada) Falhar(QStringLiteral("O arquivo ZIP das guias DARE está corrompido (%1).").arg(nome));
    QFile saida(destino);
    if (!saida.open(QIODevice::WriteOnly | QIODevice::Truncate))
      Falhar(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                 .arg(QDir::toNativeSeparators(destino), saida.errorString()));
    char buf[65536];
    zip_int64_t n;
    while ((n = zip_fread(entrada.get(), buf, sizeof buf)) > 0) saida.write(buf, n);
    // A negative read means an error rather than the end of the entry. Files already written stay
    // on disk when this throws.
    if (n < 0) Falhar(QStringLiteral("O arquivo ZIP das guias DARE está corrompido (%1).").arg(nome));
  }
  // Renaming runs over the whole folder after extraction, so PDFs left there by an earlier
  // extraction are renamed too.
  RenomearPdfsDareSP(pasta, idLote);
  return recusadas;
}

// The replacement runs on the full path: in lot 7, "DocumentoDare_1.pdf" becomes "Lote_7_1.pdf". A
// folder name holding the text is changed as well.
void RenomearPdfsDareSP(const QString& pasta, int idLote) {
  QDir dir(pasta);
  const QStringList pdfs = dir.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
  const QString novo = QStringLiteral("Lote_") + QString::number(idLote);
  for (const QString& arquivo : pdfs) {
    const QString antigo = dir.filePath(arquivo);
    QString destino = antigo;
    destino.replace(QStringLiteral("DocumentoDare"), novo);
    if (destino != antigo) {
      // QFile::rename does not overwrite, so a target that already exists leaves the source under
      // its old name.
      QFile::rename(antigo, destino);
    }
  }
}

}  // namespace quarvo
