#pragma once
// The stored choice of certificate library (cryWinCrypt): PKCS#12 like
// TDFeOpenSSL, plus the user's certificate store (RepositorioCertificados.h):
// look-up by serial, the list for the picker and PFX import.
#include <string>

#include "security/DFeOpenSSL.h"

namespace zelt {

class TDFeWinCrypt : public TDFeOpenSSL {
 public:
  explicit TDFeWinCrypt(TDFeSSL& ADFeSSL);
  ~TDFeWinCrypt() override;

  void CarregarCertificadoDeNumeroSerie() override;
  std::string SelecionarCertificado() override;
  void LerCertificadosStore() override;
  std::string ImportarPFX(const std::string& ADadosPFX, const std::string& ASenha) override;
  std::string NomeClasse() const override { return "TDFeWinCrypt"; }
};

}  // namespace zelt
