#pragma once
// Where the program's files are. The program folder holds what is read
// (the program, the launcher, Report/, schemas/, the Firebird tool); the data
// folder holds what is written (DADOS/, log/, GNRE/, ArqPDFDareSP/, pdf/,
// certificados/AC). Every path the application writes to is asked
// from here.
#include <QString>
#include <QStringList>

namespace quarvo {

class TPastas {
 public:
  // Where the data folder was taken from.
  enum class TOrigem { Programa, Sistema, Usuario };

  // Everything beside the program (the build folder, a portable copy, tests).
  static TPastas AoLadoDoPrograma(const QString& programa);
  // The folders of this machine: beside the program when its folder is
  // writable and no package installed it; otherwise the folder named by the
  // machine-wide settings file ([Pastas] Dados), else the user's data folder
  // ($XDG_DATA_HOME/quarvo-gnre, by default ~/.local/share/quarvo-gnre).
  static TPastas Resolver(const QString& programa);

  // The machine-wide settings file: /etc/quarvo-gnre/quarvo.conf, or the file
  // named by QUARVO_CONF_SISTEMA (tests).
  static QString ArquivoConfSistema();
  // The file an installed package leaves in the program folder.
  static constexpr const char* kMarcaPacote = "instalado-por-pacote";

  const QString& Programa() const { return FPrograma; }
  const QString& Dados() const { return FDados; }
  TOrigem Origem() const { return FOrigem; }
  // True when the program's files belong to a package (or cannot be
  // written): the program never replaces itself, the package manager does.
  bool Empacotado() const { return FEmpacotado; }

  QString Banco() const { return FDados + QStringLiteral("/DADOS"); }
  QString ArquivoBanco() const { return Banco() + QStringLiteral("/QUARVO_GNRE.FDB"); }
  QString ArquivoLog() const { return FDados + QStringLiteral("/log/quarvo.log"); }
  QString Trocas() const { return FDados + QStringLiteral("/GNRE"); }
  QString PdfDareSP() const { return FDados + QStringLiteral("/ArqPDFDareSP"); }
  QString Pdf() const { return FDados + QStringLiteral("/pdf"); }
  QString CertificadosAC() const { return FDados + QStringLiteral("/certificados/AC"); }
  QString Isql() const { return FPrograma + QStringLiteral("/isql"); }
  // The user's own settings of the windows (sizes, positions, column widths),
  // never shared through the database: $XDG_CONFIG_HOME/quarvo-gnre, by
  // default ~/.config/quarvo-gnre.
  static QString ConfigUsuario();
  // The embedded database engine's lock folder, one per user:
  // $XDG_RUNTIME_DIR/quarvo-gnre/firebird, else quarvo-gnre/firebird under the
  // user's cache folder.
  static QString TravaFirebird();
  // Points the embedded engine at TravaFirebird() (created with mode 0700)
  // unless FIREBIRD_LOCK is already set; runs before the first attachment.
  // Users of one machine then never share (or block) one lock folder; the
  // database lock file keeps one process per database.
  static void PrepararTravaFirebird();

  // One line per folder, as the log and "versao --pastas" show them;
  // `bancoNoServidor`, when given, names a database on a server in place of
  // the embedded file.
  QStringList Descricao(const QString& bancoNoServidor = {}) const;

 private:
  QString FPrograma;
  QString FDados;
  TOrigem FOrigem = TOrigem::Programa;
  QString FArquivoConf;  // the settings file that named the data folder
  bool FEmpacotado = false;
};

}  // namespace quarvo
