#pragma once
// Where the database is: the [BancoDados] section of quarvo.conf, read before
// connecting. The file beside the program wins, else the user's
// ($XDG_CONFIG_HOME/quarvo-gnre/quarvo.conf). No server named = the embedded
// database of the data folder.
#include <QString>

namespace quarvo {

struct TLocalBanco {
  QString Servidor;  // host, or host/port; empty = embedded
  QString Banco;     // path or alias on the server
  QString Usuario;
  QString Senha;

  bool NoServidor() const { return !Servidor.trimmed().isEmpty(); }
  // The name the client library attaches to: "host/port:banco".
  QString NomeConexao() const;
  // Server and database as the log and the user read them (never the password).
  QString Descricao() const;
};

class TConfLocalBanco {
 public:
  // The settings file: the one beside the program when it exists, else the user's.
  static QString Arquivo(const QString& pastaPrograma);
  // The user's settings file, $XDG_CONFIG_HOME/quarvo-gnre/quarvo.conf.
  static QString ArquivoUsuario();
  static TLocalBanco Ler(const QString& pastaPrograma);
  static TLocalBanco LerArquivo(const QString& arquivo);
  // Writes the section (other sections stay), the file readable by its owner
  // only; throws with the reason when it cannot be written.
  static void Gravar(const QString& arquivo, const TLocalBanco& local);
};

}  // namespace quarvo
