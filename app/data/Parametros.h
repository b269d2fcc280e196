#pragma once
// The parameter store: the whole PARAM table (group, key) -> text value, read
// once and kept for the run; writes reach the database at once.
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

namespace quarvo {

// The stored certificate (group "Certificado"): a PFX file with its password,
// or the serial number of one in the system's store; empty when not set.
struct TConfigCertificado {
  QString Caminho;
  QString Senha;
  QString NumSerie;
};

// The addresses and keys of the outside services (group "Servicos"); an
// absent or blank row leaves the program's built-in value. A key may be a
// reference to the secrets' vault (ResolverSegredo).
struct TConfigServicos {
  std::optional<QString> UrlAtualizacao;
  std::optional<QString> UrlDareProducao;
  std::optional<QString> UrlDareHomologacao;
  std::optional<QString> ApiKeyDareProducao;
  std::optional<QString> ApiKeyDareHomologacao;
};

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
  // "1" production, "2" homologation, from WebService/Ambiente.
  QString CodAmbiente() const;

  // Typed settings, read from the table as it stands.
  TConfigCertificado Certificado() const;
  TConfigServicos Servicos() const;

 private:
  std::function<QSqlDatabase()> FConexao;
  QHash<std::pair<QString, QString>, QString> FParam;
};

}  // namespace quarvo
