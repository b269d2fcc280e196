#pragma once
// The secrets of the program's settings (the certificate's password or PIN):
// the parameter store keeps only a reference ("segredo:<id>"), the value is in
// the user's keyring or encrypted file (zelt::CofreSegredos).
#include <QList>
#include <QString>
#include <functional>

namespace quarvo {

class TParametros;

// The references kept in PARAM for the certificate's password or PIN and the proxy's password.
inline const QString kRefSenhaCertificado = QStringLiteral("segredo:certificado-senha");
inline const QString kRefSenhaProxy = QStringLiteral("segredo:proxy-senha");
// The DARE-SP service's access keys (group "Servicos").
inline const QString kRefChaveDareProducao = QStringLiteral("segredo:dare-chave-producao");
inline const QString kRefChaveDareHomologacao = QStringLiteral("segredo:dare-chave-homologacao");

// The stored parameters that hold a secret, with the reference each keeps.
struct TParametroSecreto {
  QString Grupo, Nome, Referencia;
};
const QList<TParametroSecreto>& ParametrosSecretos();

// Uses the desktop's keyring when one answers, else the file vault. Once per run.
void InstalarCofreSegredos();
bool EhReferenciaSegredo(const QString& valor);
// The secret a stored value stands for: a reference is looked up (empty when
// the vault has nothing under it), any other value is itself.
QString ResolverSegredo(const QString& valorGuardado);
// Keeps `valor` under the reference's id and returns the reference; an empty
// value removes the secret and returns the empty text.
QString GuardarSegredo(const QString& referencia, const QString& valor);
// Moves every plain password found in PARAM (ParametrosSecretos) into the
// vault and puts the reference in its place, with one log line each that
// never holds the password. True when something was moved.
bool MigrarSegredos(TParametros& parametros, const std::function<void(const QString&)>& log);

}  // namespace quarvo
