/*
 * Builds the DARE-SP folders under the data folder and creates each one, with every missing
 * parent, on each call. A creation failure throws a std::runtime_error whose message names the
 * folder in native separators.
 */
#include "DarePastas.h"

#include <QDir>
#include <stdexcept>

namespace quarvo {

namespace {

QString Criar(const QString& pasta) {
  // mkpath also succeeds when the folder already exists, so only a real creation failure throws.
  if (!QDir().mkpath(pasta))
    throw std::runtime_error(
        QStringLiteral("Não foi possível criar a pasta \"%1\". Verifique as permissões da pasta do programa.")
            .arg(QDir::toNativeSeparators(pasta))
            .toStdString());
  return pasta;
}

}  // namespace

QString getDirPdfDareSP(const QString& dados, int idLote) {
  return Criar(dados + QStringLiteral("/ArqPDFDareSP/Lote_") + QString::number(idLote));
}

QString getDirJsonDareSP(const QString& dados, const QDate& hoje) {
  return Criar(dados + QStringLiteral("/GNRE/") + hoje.toString(QStringLiteral("yyyyMM")) +
               QStringLiteral("/GNRE"));
}

}  // namespace quarvo
