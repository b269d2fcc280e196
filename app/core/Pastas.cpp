/*
 * Resolves the program and data folders from the program path, the package mark, the machine-wide
 * settings file and the XDG variables. Resolver starts from AoLadoDoPrograma and moves the data
 * folder only when the install counts as packaged. The static helpers read the environment on
 * every call, so a change to an XDG variable or FIREBIRD_LOCK shows at the next call. Descricao
 * renders the resolved folders and the lock folder for the log.
 */
#include "Pastas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace quarvo {
namespace {

// Surrounding whitespace is dropped, so a variable holding only blanks counts as unset.
QString Ambiente(const char* nome) { return qEnvironmentVariable(nome).trimmed(); }

// An absolute folder from the environment, or empty (relative ones are ignored, as XDG asks).
QString PastaDoAmbiente(const char* nome) {
  const QString pasta = Ambiente(nome);
  return QDir::isAbsolutePath(pasta) ? QDir::cleanPath(pasta) : QString();
}

QString PastaDadosDoUsuario() {
  QString base = PastaDoAmbiente("XDG_DATA_HOME");
  if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/share");
  return base + QStringLiteral("/quarvo-gnre");
}

// [Pastas] Dados of the machine-wide settings file; empty when absent or not absolute.
QString PastaDadosDoSistema() {
  const QString arquivo = TPastas::ArquivoConfSistema();
  if (!QFileInfo::exists(arquivo)) return {};
  const QSettings conf(arquivo, QSettings::IniFormat);
  const QString pasta = conf.value(QStringLiteral("Pastas/Dados")).toString().trimmed();
  return QDir::isAbsolutePath(pasta) ? QDir::cleanPath(pasta) : QString();
}

}  // namespace

TPastas TPastas::AoLadoDoPrograma(const QString& programa) {
  TPastas p;
  p.FPrograma = QDir::cleanPath(programa);
  // Data defaults to the program folder, and FOrigem keeps its default, Programa.
  p.FDados = p.FPrograma;
  return p;
}

TPastas TPastas::Resolver(const QString& programa) {
  TPastas p = AoLadoDoPrograma(programa);
  // The mark decides for root too, who may write anywhere.
  p.FEmpacotado = QFileInfo::exists(p.FPrograma + QLatin1Char('/') + QLatin1String(kMarcaPacote)) ||
                  !QFileInfo(p.FPrograma).isWritable();
  // A writable folder without the mark keeps everything beside the program, with origin Programa
  // and no settings file recorded.
  if (!p.FEmpacotado) return p;
  const QString sistema = PastaDadosDoSistema();
  // Example: with no usable [Pastas] Dados, data goes to $XDG_DATA_HOME/quarvo-gnre, or
  // ~/.local/share/quarvo-gnre, with origin Usuario and FArquivoConf left empty.
  p.FOrigem = sistema.isEmpty() ? TOrigem::Usuario : TOrigem::Sistema;
  if (!sistema.isEmpty()) p.FArquivoConf = ArquivoConfSistema();
  p.FDados = sistema.isEmpty() ? PastaDadosDoUsuario() : sistema;
  return p;
}

QString TPastas::ArquivoConfSistema() {
  const QString teste = Ambiente("QUARVO_CONF_SISTEMA");
  return teste.isEmpty() ? QStringLiteral("/etc/quarvo-gnre/quarvo.conf") : teste;
}

QString TPastas::ConfigUsuario() {
  QString base = PastaDoAmbiente("XDG_CONFIG_HOME");
  if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
  return base + QStringLiteral("/quarvo-gnre");
}

QString TPastas::TravaFirebird() {
  QString base = PastaDoAmbiente("XDG_RUNTIME_DIR");
  if (base.isEmpty()) {
    base = PastaDoAmbiente("XDG_CACHE_HOME");
    // Example: with neither XDG_RUNTIME_DIR nor XDG_CACHE_HOME set and home /home/u, the lock
    // folder is /home/u/.cache/quarvo-gnre/firebird.
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.cache");
  }
  return base + QStringLiteral("/quarvo-gnre/firebird");
}

void TPastas::PrepararTravaFirebird() {
  // An inherited FIREBIRD_LOCK is left as it is; its folder is neither created nor narrowed.
  if (!Ambiente("FIREBIRD_LOCK").isEmpty()) return;
  const QString pasta = TravaFirebird();
  QDir().mkpath(pasta);
  // Permissions are set after mkpath, so an existing folder is narrowed to the owner as well. Only
  // the last folder gets 0700; parents that mkpath creates follow the umask.
  QFile::setPermissions(pasta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // encodeName converts the path to the local file name encoding the environment expects.
  qputenv("FIREBIRD_LOCK", QFile::encodeName(pasta));
}

QStringList TPastas::Descricao(const QString& bancoNoServidor) const {
  const auto nativa = [](const QString& p) { return QDir::toNativeSeparators(p); };
  QString origem;
  switch (FOrigem) {
    case TOrigem::Programa:
      origem = QStringLiteral("ao lado do programa");
      break;
    case TOrigem::Sistema:
      origem = QStringLiteral("definida em %1").arg(nativa(FArquivoConf));
      break;
    case TOrigem::Usuario:
      origem = QStringLiteral("pasta de dados do usuário");
      break;
  }
  // Shows the folder the engine really uses: an inherited FIREBIRD_LOCK wins over TravaFirebird(),
  // as in PrepararTravaFirebird.
  const QString trava = Ambiente("FIREBIRD_LOCK").isEmpty() ? TravaFirebird() : Ambiente("FIREBIRD_LOCK");
  return {
      QStringLiteral("Pasta do programa: %1").arg(nativa(FPrograma)),
      QStringLiteral("Pasta de dados: %1 (%2)").arg(nativa(FDados), origem),
      QStringLiteral("Banco de dados: %1")
          .arg(bancoNoServidor.isEmpty() ? nativa(ArquivoBanco()) : bancoNoServidor),
      QStringLiteral("Log: %1").arg(nativa(ArquivoLog())),
      QStringLiteral("Arquivos GNRE: %1").arg(nativa(Trocas())),
      QStringLiteral("PDFs do DARE-SP: %1").arg(nativa(PdfDareSP())),
      QStringLiteral("PDFs das guias: %1").arg(nativa(Pdf())),
      QStringLiteral("Autoridades certificadoras: %1").arg(nativa(CertificadosAC())),
      QStringLiteral("Trava do Firebird: %1").arg(nativa(trava)),
  };
}

}  // namespace quarvo
