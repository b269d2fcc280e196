#pragma once
// The parameter store: the whole PARAM table (group, key) -> text value, read
// once and kept for the run; writes reach the database at once.
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

#include "ConfigParametros.h"

namespace quarvo {

class TParametros {
 public:
  // `conexao` gives the open connection.
  explicit TParametros(std::function<QSqlDatabase()> conexao);

  // Reads the whole table; throws when it cannot.
  void Abrir();
  QString Ler(const QString& grupo, const QString& param, const QString& valorDefault) const;
  // The stored text; empty when there is no row.
  std::optional<QString> LerOpcional(const QString& grupo, const QString& param) const;
  // The default when absent or not a whole number.
  int LerInt(const QString& grupo, const QString& param, int valorDefault) const;
  // "1" is true, anything else false; the default when absent or empty.
  bool LerBool(const QString& grupo, const QString& param, bool valorDefault) const;
  void Gravar(const QString& grupo, const QString& param, const QString& valor);
  void Gravar(const QString& grupo, const QString& param, int valor);
  void Gravar(const QString& grupo, const QString& param, bool valor);
  // A literal is text: without this it would be taken as a bool.
  void Gravar(const QString& grupo, const QString& param, const char* valor) {
    Gravar(grupo, param, QString::fromUtf8(valor));
  }
  // "1" production, "2" homologation, from WebService/Ambiente.
  QString CodAmbiente() const;

  // Typed settings, read from the table as it stands.
  TConfigCertificado Certificado() const;
  TConfigBibliotecas Bibliotecas() const;
  TConfigGeral Geral() const;
  TConfigWebService WebService() const;
  TConfigProxy Proxy() const;
  TConfigArquivos Arquivos() const;
  TConfigServicos Servicos() const;
  TConfigAtualizacao Atualizacao() const;

  // The certificate of the system's store with serial `numSerie`, read through `cryptLib`; no PFX file.
  void GravarCertificadoDoRepositorio(const QString& numSerie, int cryptLib);
  // The folder last chosen for XML files.
  void GravarDirArqXml(const QString& pasta);
  // The version offered by the update check, and the one the user declined.
  void GravarVersaoOferecida(const QString& versao);
  void GravarVersaoRecusada(const QString& versao);
  TConfigRegrasUF RegrasUF() const;

 private:
  std::function<QSqlDatabase()> FConexao;
  QHash<std::pair<QString, QString>, QString> FParam;
};

}  // namespace quarvo
