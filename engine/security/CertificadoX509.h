#pragma once
// A certificate held in memory with OpenSSL: the certificate, its chain and,
// when it came with one, its private key. Kept out of the public headers so
// no OpenSSL header leaks out of the security folder's sources.
#include <functional>
#include <memory>
#include <string>

#include "security/DadosCertificado.h"

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace zelt {

class TCertificadoX509 {
 public:
  ~TCertificadoX509();
  TCertificadoX509(const TCertificadoX509&) = delete;
  TCertificadoX509& operator=(const TCertificadoX509&) = delete;

  // PKCS#12 bytes; raises the "PFXDataToCertContextWinApi: ..." messages for a
  // bad blob, a wrong password or a bundle without a certificate with its key.
  static std::unique_ptr<TCertificadoX509> DePFX(const std::string& dados, const std::string& senha);
  // PEM text with the certificate first, its chain, and optionally its key.
  static std::unique_ptr<TCertificadoX509> DePEM(const std::string& pem);
  // One DER-encoded certificate, no key.
  static std::unique_ptr<TCertificadoX509> DeDER(const std::string& der);

  X509* Certificado() const { return FCert; }
  EVP_PKEY* Chave() const { return FChave; }
  bool TemChave() const { return FChave != nullptr; }

  std::string CertificadoPem() const;  // certificate followed by its chain
  // A hook that puts the certificate, its chain and its key on an SSL_CTX;
  // it holds references of its own, so the key lives until the hook goes.
  std::function<bool(void* sslCtx)> ConfiguradorSsl() const;
  // PKCS#12 with key and chain protected by `senha`.
  std::string ParaPFX(const std::string& senha) const;
  // Every attribute except Tipo, which depends on where the key lives.
  void LerAtributos(TDadosCertificado& dados) const;

 private:
  TCertificadoX509() = default;
  X509* FCert = nullptr;
  EVP_PKEY* FChave = nullptr;
  struct TCadeia;
  std::unique_ptr<TCadeia> FCadeia;
};

// Attributes of any OpenSSL certificate (X509*), Tipo left unknown.
void LerAtributosX509(const X509* cert, TDadosCertificado& dados);
// The subject or issuer in the X.500 text the store shows: "C=BR, O=..., CN=...".
std::string NomeX500(const void* x509Name);
// Upper-case hex, two digits per byte.
std::string Hexa(const unsigned char* dados, size_t tamanho);
// The CNPJ carried in the ICP-Brasil alternative names (2.16.76.1.3.3, else
// characters 9 to 19 of 2.16.76.1.3.1); empty when absent.
std::string CNPJDasAlternativas(const X509* cert);

}  // namespace zelt
