#pragma once
// The stored choice of certificate library (cryWinCrypt): PKCS#12 like
// TDFeOpenSSL, plus the user's certificate store (RepositorioCertificados.h):
// look-up by serial, the list for the picker and PFX import, and the
// certificates of PKCS#11 tokens (A3), whose keys never leave the token.
#include <memory>
#include <string>
#include <vector>

#include "security/DFeOpenSSL.h"

namespace zelt {

class TCertificadoToken;

class TDFeWinCrypt : public TDFeOpenSSL {
 public:
  explicit TDFeWinCrypt(TDFeSSL& ADFeSSL);
  ~TDFeWinCrypt() override;

  void* CertContextWinApi() override;
  std::string CertPFXData() override;
  // The folder store first, then the tokens (asking for the PIN).
  void CarregarCertificadoDeNumeroSerie() override;
  void LerDadosCertificado() override;
  void DescarregarCertificado() override;
  TCertificadoCliente CertificadoCliente() override;
  std::string SelecionarCertificado() override;
  void LerCertificadosStore() override;
  std::string ImportarPFX(const std::string& ADadosPFX, const std::string& ASenha) override;
  std::string NomeClasse() const override { return "TDFeWinCrypt"; }

 private:
  std::vector<std::string> Modulos() const;
  std::shared_ptr<TCertificadoToken> FToken;
};

}  // namespace zelt
