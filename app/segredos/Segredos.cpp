/*
 * Keeps secret parameters out of the parameter store. A stored value of the form "segredo:<id>" is
 * a reference resolved through zelt::CofreSegredos, and any other value is used as it stands.
 * GuardarSegredo writes or removes the secret under the id, and MigrarSegredos turns the plain
 * values of the listed parameters into references. InstalarCofreSegredos is meant to run before
 * these calls, so that the keyring is used when one answers.
 */
#include "segredos/Segredos.h"

#include <mutex>

#include "data/Parametros.h"
#include "security/CofreSegredos.h"
#include "segredos/ChaveiroDesktop.h"

namespace quarvo {

namespace {

const QString kPrefixo = QStringLiteral("segredo:");

// The id is the text after the prefix: "segredo:proxy-senha" gives "proxy-senha".
std::string IdDe(const QString& referencia) { return referencia.mid(kPrefixo.size()).toStdString(); }

}  // namespace

void InstalarCofreSegredos() {
  static std::once_flag uma;
  // Repeated or concurrent calls install at most once. With no keyring, the vault already in place
  // is left as it is.
  std::call_once(uma, [] {
    if (auto chaveiro = ChaveiroDesktop()) zelt::DefinirCofreSegredos(std::move(chaveiro));
  });
}

bool EhReferenciaSegredo(const QString& valor) {
  // A bare "segredo:" is not a reference and is treated as a plain value.
  return valor.startsWith(kPrefixo) && valor.size() > kPrefixo.size();
}

QString ResolverSegredo(const QString& valorGuardado) {
  if (!EhReferenciaSegredo(valorGuardado)) return valorGuardado;
  std::optional<std::string> v = zelt::CofreSegredos()->Ler(IdDe(valorGuardado));
  if (!v) return {};
  const QString s = QString::fromStdString(*v);
  // The std::string copy is wiped once converted. Only the returned QString keeps the secret.
  zelt::ApagarTexto(*v);
  return s;
}

QString GuardarSegredo(const QString& referencia, const QString& valor) {
  // An empty value removes the stored secret and returns the empty text, so the caller stores ""
  // instead of the reference.
  if (valor.isEmpty()) {
    zelt::CofreSegredos()->Apagar(IdDe(referencia));
    return QStringLiteral("");
  }
  std::string v = valor.toStdString();
  zelt::CofreSegredos()->Gravar(IdDe(referencia), v);
  zelt::ApagarTexto(v);
  return referencia;
}

const QList<TParametroSecreto>& ParametrosSecretos() {
  static const QList<TParametroSecreto> l{
      {QStringLiteral("Certificado"), QStringLiteral("Senha"), kRefSenhaCertificado},
      {QStringLiteral("Proxy"), QStringLiteral("Pass"), kRefSenhaProxy},
      {QStringLiteral("Servicos"), QStringLiteral("ApiKeyDareProducao"), kRefChaveDareProducao},
      {QStringLiteral("Servicos"), QStringLiteral("ApiKeyDareHomologacao"), kRefChaveDareHomologacao},
  };
  return l;
}

bool MigrarSegredos(TParametros& parametros, const std::function<void(const QString&)>& log) {
  bool moveu = false;
  for (const TParametroSecreto& p : ParametrosSecretos()) {
    const QString atual = parametros.Ler(p.Grupo, p.Nome, {});
    // The new database's seed row holds one space: no password there.
    if (atual.trimmed().isEmpty() || EhReferenciaSegredo(atual)) continue;
    parametros.Gravar(p.Grupo, p.Nome, GuardarSegredo(p.Referencia, atual));
    if (log)
      log(QStringLiteral("Senha de %1/%2 movida do banco de dados para o cofre de segredos do usuário")
              .arg(p.Grupo, p.Nome));
    moveu = true;
  }
  return moveu;
}

}  // namespace quarvo
