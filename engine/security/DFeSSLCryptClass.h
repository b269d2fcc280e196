#pragma once
// Certificate library of the security facade. The base class loads a PFX
// file into DadosPFX and refuses everything else; TDFeOpenSSL (PKCS#12) and
// TDFeWinCrypt (PKCS#12 plus the user's certificate store) do the work.
#include <functional>
#include <string>

#include "security/DFeSSL.h"
#include "security/DadosCertificado.h"

namespace zelt {

// What the transport needs to present the loaded certificate.
struct TCertificadoCliente {
  // Sets the certificate, its chain and its key on the TLS context: the key
  // is handed over as OpenSSL's key object (or stays on its token), never as
  // text, and is released with the last copy of this hook.
  std::function<bool(void* sslCtx)> ConfigurarSsl;
};

class TDFeSSLCryptClass {
 public:
  explicit TDFeSSLCryptClass(TDFeSSL& ADFeSSL);
  virtual ~TDFeSSLCryptClass();
  TDFeSSLCryptClass(const TDFeSSLCryptClass&) = delete;
  TDFeSSLCryptClass& operator=(const TDFeSSLCryptClass&) = delete;

  virtual void* CertContextWinApi() { return nullptr; }
  virtual std::string CertPFXData() { return ""; }
  // Reads ArquivoPFX into the facade's DadosPFX, then loads from data.
  virtual void CarregarCertificadoDeArquivoPFX();
  // Downloads (or takes from the ArquivoPFX cache) the PFX at URLPFX.
  virtual void CarregarCertificadoDeURLPFX();
  virtual void CarregarCertificadoDeDadosPFX();
  virtual void CarregarCertificadoDeNumeroSerie();
  virtual void LerDadosCertificado() {}
  virtual void Clear();
  virtual std::string Versao() { return ""; }
  virtual void DescarregarCertificado();
  virtual std::string SelecionarCertificado();
  virtual void LerCertificadosStore();
  virtual bool CarregarCertificadoPublico(const std::string& DadosX509Base64);
  // Presenting the loaded certificate to a server; empty when none is loaded.
  virtual TCertificadoCliente CertificadoCliente() { return {}; }
  virtual std::string ImportarPFX(const std::string& ADadosPFX, const std::string& ASenha);

  virtual std::string NomeClasse() const { return "TDFeSSLCryptClass"; }

  TDadosCertificado& DadosCertificado() { return FDadosCertificado; }
  TListaCertificados& ListaCertificados() { return FListaCertificados; }
  bool CertificadoLido() const { return FCertificadoLido; }
  void SetCertificadoLido(bool AValue) { FCertificadoLido = AValue; }

 protected:
  // "\"Operacao\" não suportado em: Classe"
  [[noreturn]] void Recusar(const std::string& operacao) const;

  TDFeSSL& FpDFeSSL;
  TDadosCertificado FDadosCertificado;
  TListaCertificados FListaCertificados;
  bool FCertificadoLido = false;
};

}  // namespace zelt
