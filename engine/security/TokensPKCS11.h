#pragma once
// A3 certificates: the certificates of every PKCS#11 token or smart card
// present, through the modules p11-kit registers plus the paths the user
// adds. A loaded token certificate keeps its key on the token: the TLS
// handshake asks the token to sign.
#include <memory>
#include <string>
#include <vector>

#include "security/DFeSSL.h"
#include "security/DFeSSLCryptClass.h"
#include "security/DadosCertificado.h"

namespace zelt {

class TCertificadoToken {
 public:
  struct TImpl;
  explicit TCertificadoToken(std::unique_ptr<TImpl> AImpl);
  ~TCertificadoToken();

  const TDadosCertificado& Dados() const;  // Tipo is tpcA3
  void* Certificado() const;               // X509*
  // Logs in with `pin`, or asks OnPedirPIN when it is empty. Wrong PIN:
  // "O cartão não pode ser acessado porque o PIN errado foi apresentado."
  // plus the tries left when the token says; locked token: the maximum of
  // tries message. The PIN is wiped after use.
  void Entrar(std::string pin, const TOnPedirPIN& pedirPin);
  // Certificate and key set up on an SSL_CTX (the key stays on the token);
  // fails with a clear message when the token was removed.
  TCertificadoCliente CertificadoCliente();
  // Raises when the token is no longer present.
  void ConferirPresenca() const;

 private:
  std::unique_ptr<TImpl> FImpl;
};

// Module paths to search: the p11-kit ones (when asked; trust modules
// skipped) and then `extras`, without repetitions.
std::vector<std::string> ModulosPKCS11(bool usarP11Kit, const std::vector<std::string>& extras);
// Attributes of every end-entity certificate on the tokens present.
TListaCertificados ListarCertificadosToken(const std::vector<std::string>& modulos);
// The token certificate with that serial, or null.
std::shared_ptr<TCertificadoToken> ProcurarCertificadoToken(const std::vector<std::string>& modulos,
                                                            const std::string& numeroSerie);

}  // namespace zelt
