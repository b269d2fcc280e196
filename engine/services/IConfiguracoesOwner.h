#pragma once
// What the configuration tree needs from the engine component that owns it.
// A tree without an owner forwards nothing and fills no folder defaults.
#include <string>

namespace zelt {

class ISSLForwarding;

class IConfiguracoesOwner {
 public:
  virtual ~IConfiguracoesOwner() = default;

  // The security facade; null while the component is still creating it.
  virtual ISSLForwarding* SSLForwarding() = 0;
  // Name of the document model, used as a folder name ("GNRE").
  virtual std::string GetNomeModeloDFe() const = 0;
  // CNPJ of the issuer's certificate, loading the certificate when needed.
  virtual std::string CertCNPJ() = 0;
};

}  // namespace zelt
