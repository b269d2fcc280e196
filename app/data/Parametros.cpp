// The parameter store: every setting is a PARAM row (group, key, text value).
#include "Parametros.h"

#include <QSqlError>
#include <QSqlQuery>
#include <stdexcept>

#include "segredos/Segredos.h"

namespace quarvo {
namespace {

[[noreturn]] void FalhaParam(const QString& acao, const QSqlQuery& q) {
  throw std::runtime_error(QStringLiteral("Não foi possível %1 os parâmetros do programa: %2")
                               .arg(acao, q.lastError().text())
                               .toStdString());
}

}  // namespace

TParametros::TParametros(std::function<QSqlDatabase()> conexao) : FConexao(std::move(conexao)) {}

void TParametros::Abrir() {
  QSqlQuery q(FConexao());
  if (!q.exec(QStringLiteral("select GRUPO, PARAM, VALOR from PARAM"))) FalhaParam(QStringLiteral("ler"), q);
  FParam.clear();
  while (q.next()) FParam.insert({q.value(0).toString(), q.value(1).toString()}, q.value(2).toString());
}

QString TParametros::Ler(const QString& grupo, const QString& param, const QString& valorDefault) const {
  const auto it = FParam.constFind({grupo, param});
  return it == FParam.cend() ? valorDefault : *it;
}

int TParametros::LerInt(const QString& grupo, const QString& param, int valorDefault) const {
  bool ok = false;
  const int v = Ler(grupo, param, QString::number(valorDefault)).toInt(&ok);
  return ok ? v : valorDefault;
}

bool TParametros::LerBool(const QString& grupo, const QString& param, bool valorDefault) const {
  const QString v = Ler(grupo, param, QString());
  if (v.isEmpty()) return valorDefault;
  return v == QLatin1String("1");
}

void TParametros::Gravar(const QString& grupo, const QString& param, const QString& valor) {
  // One statement whatever this process's copy holds: another station may
  // have written the row since it was read.
  QSqlQuery q(FConexao());
  q.prepare(QStringLiteral(
      "update or insert into PARAM (VALOR, GRUPO, PARAM) values (?, ?, ?) matching (GRUPO, PARAM)"));
  q.addBindValue(valor);
  q.addBindValue(grupo);
  q.addBindValue(param);
  if (!q.exec()) FalhaParam(QStringLiteral("gravar"), q);
  FParam.insert({grupo, param}, valor);
}

void TParametros::Gravar(const QString& grupo, const QString& param, int valor) {
  Gravar(grupo, param, QString::number(valor));
}

void TParametros::Gravar(const QString& grupo, const QString& param, bool valor) {
  Gravar(grupo, param, valor ? QStringLiteral("1") : QStringLiteral("0"));
}

QString TParametros::CodAmbiente() const {
  return LerInt(QStringLiteral("WebService"), QStringLiteral("Ambiente"), 0) != 0 ? QStringLiteral("2")
                                                                                  : QStringLiteral("1");
}

TConfigCertificado TParametros::Certificado() const {
  const QString g = QStringLiteral("Certificado");
  return {Ler(g, QStringLiteral("Caminho"), {}), ResolverSegredo(Ler(g, QStringLiteral("Senha"), {})),
          Ler(g, QStringLiteral("NumSerie"), {})};
}

std::optional<QString> TParametros::LerOpcional(const QString& grupo, const QString& param) const {
  const auto it = FParam.constFind({grupo, param});
  if (it == FParam.cend()) return std::nullopt;
  return *it;
}

TConfigServicos TParametros::Servicos() const {
  const QString g = QStringLiteral("Servicos");
  return {LerOpcional(g, QStringLiteral("UrlAtualizacao")), LerOpcional(g, QStringLiteral("UrlDareProducao")),
          LerOpcional(g, QStringLiteral("UrlDareHomologacao")),
          LerOpcional(g, QStringLiteral("ApiKeyDareProducao")),
          LerOpcional(g, QStringLiteral("ApiKeyDareHomologacao"))};
}

}  // namespace quarvo
