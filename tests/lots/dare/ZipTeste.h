#pragma once
// A zip archive built in a test, returned as the Base64 text the DARE service sends.
#include <zip.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <string>
#include <utility>
#include <vector>

#include "common/Base64.h"

namespace quarvo::teste {

inline QString ZipBase64(const std::vector<std::pair<std::string, std::string>>& entradas) {
  QTemporaryDir dir;
  const std::string caminho = (dir.path() + "/a.zip").toStdString();
  int erro = 0;
  zip_t* z = zip_open(caminho.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
  for (const auto& [nome, conteudo] : entradas) {
    zip_source_t* s = zip_source_buffer(z, conteudo.data(), conteudo.size(), 0);
    zip_file_add(z, nome.c_str(), s, ZIP_FL_ENC_UTF_8);
  }
  zip_close(z);
  QFile f(QString::fromStdString(caminho));
  f.open(QIODevice::ReadOnly);
  return QString::fromStdString(zelt::EncodeBase64(f.readAll().toStdString()));
}

}  // namespace quarvo::teste
