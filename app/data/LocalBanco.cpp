/*
 * Reads and writes the database location as an INI section of a settings file, preferring the file
 * beside the program over the per-user one. Reading a missing file yields an all-empty location,
 * which NoServidor reports as embedded. Writing creates the folder and the file and limits the
 * file to its owner before the password is stored.
 */
#include "LocalBanco.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <stdexcept>

namespace quarvo {
namespace {

constexpr auto kNomeArquivo = "quarvo.conf";

// Every key sits under the BancoDados group, so QSettings keeps them in the [BancoDados] section
// and leaves other sections alone.
QString Chave(const char* nome) { return QStringLiteral("BancoDados/") + QLatin1String(nome); }

}  // namespace

// Both parts are trimmed: " srv/3050 " and "db" give "srv/3050:db".
QString TLocalBanco::NomeConexao() const { return Servidor.trimmed() + QLatin1Char(':') + Banco.trimmed(); }

QString TLocalBanco::Descricao() const {
  return QStringLiteral("%1 no servidor %2").arg(Banco.trimmed(), Servidor.trimmed());
}

QString TConfLocalBanco::ArquivoUsuario() {
  QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
  // An unset or empty XDG_CONFIG_HOME falls back to ~/.config, as the XDG base directory rule
  // does.
  if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
  return base + QStringLiteral("/quarvo-gnre/") + QLatin1String(kNomeArquivo);
}

QString TConfLocalBanco::Arquivo(const QString& pastaPrograma) {
  const QString aoLado = QDir(pastaPrograma).filePath(QLatin1String(kNomeArquivo));
  // Only existence is checked, so a file beside the program wins even when it holds no
  // [BancoDados] section.
  return QFileInfo::exists(aoLado) ? aoLado : ArquivoUsuario();
}

TLocalBanco TConfLocalBanco::Ler(const QString& pastaPrograma) { return LerArquivo(Arquivo(pastaPrograma)); }

TLocalBanco TConfLocalBanco::LerArquivo(const QString& arquivo) {
  TLocalBanco local;
  // A missing file gives every field empty instead of an error.
  if (!QFileInfo::exists(arquivo)) return local;
  const QSettings conf(arquivo, QSettings::IniFormat);
  local.Servidor = conf.value(Chave("Servidor")).toString().trimmed();
  local.Banco = conf.value(Chave("Banco")).toString().trimmed();
  local.Usuario = conf.value(Chave("Usuario")).toString().trimmed();
  // The password alone is not trimmed, so leading or trailing spaces stay part of it.
  local.Senha = conf.value(Chave("Senha")).toString();
  return local;
}

void TConfLocalBanco::Gravar(const QString& arquivo, const TLocalBanco& local) {
  const QFileInfo info(arquivo);
  if (!QDir().mkpath(info.absolutePath()))
    throw std::runtime_error(
        QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(info.absolutePath()).toStdString());
  // The file exists, owner-only, before the password goes in.
  const QFile::Permissions dono = QFile::ReadOwner | QFile::WriteOwner;
  if (!info.exists()) {
    QFile novo(arquivo);
    if (!novo.open(QIODevice::WriteOnly)) {
      throw std::runtime_error(QStringLiteral("Não foi possível gravar \"%1\": %2")
                                   .arg(arquivo, novo.errorString())
                                   .toStdString());
    }
  }
  // Set even when the file already existed, so an older, wider-open file is narrowed before the
  // password goes in.
  QFile::setPermissions(arquivo, dono);
  {
    QSettings conf(arquivo, QSettings::IniFormat);
    conf.setValue(Chave("Servidor"), local.Servidor.trimmed());
    conf.setValue(Chave("Banco"), local.Banco.trimmed());
    conf.setValue(Chave("Usuario"), local.Usuario.trimmed());
    conf.setValue(Chave("Senha"), local.Senha);
    // sync writes at once, so a failure shows in status() here and can be thrown with the file
    // name.
    conf.sync();
    if (conf.status() != QSettings::NoError)
      throw std::runtime_error(QStringLiteral("Não foi possível gravar \"%1\".").arg(arquivo).toStdString());
  }
  // Repeated after the write in case saving replaced the file and its permissions.
  QFile::setPermissions(arquivo, dono);
}

}  // namespace quarvo
