/*
 * Certificate library on OpenSSL. It loads a PKCS#12 or a DER public certificate into a
 * TCertificadoX509, fills the shared certificate record from it, and exposes the key to HTTP
 * through an SSL_CTX hook. TDFeSSL drives loading and supplies the PFX bytes and password.
 */
#include "security/DFeOpenSSL.h"

#include <openssl/crypto.h>

#include "common/Base64.h"
#include "common/Exceptions.h"
#include "security/CertificadoX509.h"

namespace zelt {

TDFeOpenSSL::TDFeOpenSSL(TDFeSSL& ADFeSSL) : TDFeSSLCryptClass(ADFeSSL) {}

TDFeOpenSSL::~TDFeOpenSSL() = default;

// The X509 pointer stays owned by FCertificado; null is returned when nothing is loaded.
void* TDFeOpenSSL::CertContextWinApi() { return FCertificado ? FCertificado->Certificado() : nullptr; }

std::string TDFeOpenSSL::CertPFXData() {
  // Stored PFX bytes are returned as given; otherwise the loaded certificate is re-exported under
  // the current password, which needs the key.
  if (!FpDFeSSL.DadosPFX().empty()) return FpDFeSSL.DadosPFX();
  if (!FCertificado) return "";
  if (!FCertificado->TemChave())
    throw EZeltDFeExceptionNoPrivateKey("Certificado não permite Exportar Chave Privada.");
  return FCertificado->ParaPFX(FpDFeSSL.Senha());
}

void TDFeOpenSSL::CarregarCertificadoDeDadosPFX() {
  FCertificado = TCertificadoX509::DePFX(FpDFeSSL.DadosPFX(), FpDFeSSL.Senha());
}

TSSLTipoCertificado TDFeOpenSSL::TipoDoCarregado() const {
  // Any certificate with a key counts as A1, and a public-only one as unknown. A certificate must
  // already be loaded, because FCertificado is dereferenced.
  return FCertificado->TemChave() ? TSSLTipoCertificado::tpcA1 : TSSLTipoCertificado::tpcDesconhecido;
}

void TDFeOpenSSL::LerDadosCertificado() {
  if (!FCertificado) throw EZeltDFeException("Certificado Digital não Carregado!");
  FCertificado->LerAtributos(FDadosCertificado);
  FDadosCertificado.Tipo = TipoDoCarregado();
  FCertificadoLido = true;
}

std::string TDFeOpenSSL::Versao() { return OpenSSL_version(OPENSSL_VERSION); }

void TDFeOpenSSL::DescarregarCertificado() {
  FCertificado.reset();
  TDFeSSLCryptClass::DescarregarCertificado();
}

bool TDFeOpenSSL::CarregarCertificadoPublico(const std::string& DadosX509Base64) {
  // Unloads first, so a failed decode leaves nothing loaded. Success also needs a non-empty
  // subject name.
  DescarregarCertificado();
  const auto der = DecodeBase64(DadosX509Base64);
  if (der && !der->empty()) FCertificado = TCertificadoX509::DeDER(*der);
  if (!FCertificado) return false;
  FCertificado->LerAtributos(FDadosCertificado);
  return !FDadosCertificado.SubjectName().empty();
}

TCertificadoCliente TDFeOpenSSL::CertificadoCliente() {
  // Without a key, an empty client certificate is returned.
  if (!FCertificado || !FCertificado->TemChave()) return {};
  TCertificadoCliente c;
  c.ConfigurarSsl = FCertificado->ConfiguradorSsl();
  return c;
}

}  // namespace zelt
