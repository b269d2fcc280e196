/*
 * Each object owns a fresh QTemporaryDir, removed with it; the constructor fills it with an isql
 * link and an empty launcher file, while Banco and Log only build paths inside it, so those files
 * exist only once the program under test makes them.
 */
#pragma once
// A temporary installation folder: what the program expects beside its
// executable (the Firebird tool, the launcher), created per test.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "TestPaths.h"

namespace quarvo::test {

class TempInstall {
 public:
  explicit TempInstall(bool comIsql = true, bool comLauncher = true) {
    if (comIsql) QFile::link(IsqlDoSistema(), Dir() + "/isql");
    if (comLauncher) {
      QFile f(Dir() + "/QuarvoLauncher");
      f.open(QIODevice::WriteOnly);
    }
  }
  QString Dir() const { return FDir.path(); }
  QString Banco() const { return Dir() + "/DADOS/QUARVO_GNRE.FDB"; }
  QString Log() const { return Dir() + "/log/quarvo.log"; }

  // Splits on CRLF and drops the empty piece after the final line break; a missing log gives an
  // empty list.
  QStringList LinhasLog() const {
    QFile f(Log());
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList linhas = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
    if (!linhas.isEmpty() && linhas.last().isEmpty()) linhas.removeLast();
    return linhas;
  }

  static QString IsqlDoSistema() {
    const QString daBuild = QStringLiteral(QUARVO_BINARY_DIR "/isql");
    return QFileInfo::exists(daBuild) ? daBuild : QStringLiteral("/usr/bin/isql-fb");
  }

 private:
  QTemporaryDir FDir;
};

}  // namespace quarvo::test
