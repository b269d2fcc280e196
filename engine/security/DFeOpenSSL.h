#pragma once
// Certificate library on OpenSSL (cryOpenSSL): PKCS#12 from a file, bytes or
// an address, and a public certificate from Base64. TDFeWinCrypt adds the
// user's certificate store on top of it.
#include <memory>
#include <string>

#include "security/DFeSSLCryptClass.h"

namespace zelt {

class TCertificadoX509;

class TDFeOpenSSL : public TDFeSSLCryptClass {
 public:
  explicit TDFeOpenSSL(TDFeSSL& ADFeSSL);
  ~TDFeOpenSSL() override;

  void* CertContextWinApi() override;
  std::string CertPFXData() override;
  void CarregarCertificadoDeDadosPFX() override;
  // Fails with "Certificado Digital não Carregado!" when nothing is loaded.
  void LerDadosCertificado() override;
  std::string Versao() override;
  void DescarregarCertificado() override;
  bool CarregarCertificadoPublico(const std::string& DadosX509Base64) override;
  TCertificadoCliente CertificadoCliente() override;
  std::string NomeClasse() const override { return "TDFeOpenSSL"; }

 protected:
  // Where the loaded key lives decides Tipo.
  virtual TSSLTipoCertificado TipoDoCarregado() const;

  std::unique_ptr<TCertificadoX509> FCertificado;
};

}  // namespace zelt
