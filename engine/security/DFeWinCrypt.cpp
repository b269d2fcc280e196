/*
 * TDFeWinCrypt adds to TDFeOpenSSL a folder certificate store and PKCS#11 token certificates.
 * FToken, when set, holds the loaded token certificate, and the overridden operations use it
 * before falling back to the base class. Loading by serial searches the folder store first and the
 * tokens after. It logs into the token before FToken is set, and DescarregarCertificado releases
 * the token before the base unload.
 */
#include "security/DFeWinCrypt.h"

#include "common/Exceptions.h"
#include "security/CertificadoX509.h"
#include "security/RepositorioCertificados.h"
#include "security/TokensPKCS11.h"

namespace zelt {

TDFeWinCrypt::TDFeWinCrypt(TDFeSSL& ADFeSSL) : TDFeOpenSSL(ADFeSSL) {}

TDFeWinCrypt::~TDFeWinCrypt() = default;

std::vector<std::string> TDFeWinCrypt::Modulos() const {
  return ModulosPKCS11(FpDFeSSL.UsarModulosP11Kit(), FpDFeSSL.ModulosPKCS11());
}

// With a token loaded this is the token certificate's own X509 reference, which stays valid while
// FToken holds it.
void* TDFeWinCrypt::CertContextWinApi() { return FToken ? FToken->Certificado() : TDFeOpenSSL::CertContextWinApi(); }

std::string TDFeWinCrypt::CertPFXData() {
  // A token key cannot be exported, so with a token loaded only PFX data already held by the
  // facade can be returned.
  if (FToken && FpDFeSSL.DadosPFX().empty())
    throw EZeltDFeExceptionNoPrivateKey("Certificado não permite Exportar Chave Privada.");
  return TDFeOpenSSL::CertPFXData();
}

void TDFeWinCrypt::CarregarCertificadoDeNumeroSerie() {
  const std::string serie = FpDFeSSL.NumeroSerie();
  // slSmartCard skips the folder store, whose constructor would throw for that location, and goes
  // straight to the tokens.
  if (FpDFeSSL.StoreLocation() != TSSLStoreLocation::slSmartCard) {
    const TRepositorioCertificados store(FpDFeSSL.StoreName(), FpDFeSSL.StoreLocation());
    FCertificado = store.Procurar(serie);
    if (FCertificado) return;
  }
  // Reached when the store has no such serial or the location is slSmartCard.
  auto token = ProcurarCertificadoToken(Modulos(), serie);
  if (!token) throw EZeltDFeException("Certificado Série: \"" + serie + "\", não encontrado!");
  const std::string senha = FpDFeSSL.Senha();
  try {
    // The facade's stored password is tried as the PIN; an empty one makes Entrar ask through
    // OnPedirPIN.
    token->Entrar(senha, FpDFeSSL.OnPedirPIN);
  } catch (const EZeltDFeException&) {
    // A stored PIN that failed is dropped, so it cannot lock the token.
    if (!senha.empty()) FpDFeSSL.SetSenha("");
    throw;
  }
  // Set only after a successful login, so a failed or cancelled PIN leaves no token certificate
  // loaded.
  FToken = std::move(token);
}

void TDFeWinCrypt::LerDadosCertificado() {
  if (!FToken) return TDFeOpenSSL::LerDadosCertificado();
  FDadosCertificado = FToken->Dados();
  FCertificadoLido = true;
}

void TDFeWinCrypt::DescarregarCertificado() {
  FToken.reset();
  TDFeOpenSSL::DescarregarCertificado();
}

TCertificadoCliente TDFeWinCrypt::CertificadoCliente() {
  return FToken ? FToken->CertificadoCliente() : TDFeOpenSSL::CertificadoCliente();
}

void TDFeWinCrypt::LerCertificadosStore() {
  FListaCertificados.clear();
  if (FpDFeSSL.StoreLocation() != TSSLStoreLocation::slSmartCard) {
    const TRepositorioCertificados store(FpDFeSSL.StoreName(), FpDFeSSL.StoreLocation());
    FListaCertificados = store.Listar();
  }
  // Token certificates are appended after the store's, so each token certificate is listed with
  // Tipo tpcA3.
  for (auto& d : ListarCertificadosToken(Modulos())) FListaCertificados.push_back(std::move(d));
}

std::string TDFeWinCrypt::SelecionarCertificado() {
  // Unloaded before listing and again after the callback, so CarregarCertificado starts clean; an
  // empty serial (no callback or none chosen) leaves no certificate loaded at all.
  DescarregarCertificado();
  LerCertificadosStore();
  std::string serie;
  if (FpDFeSSL.OnSelecionarCertificado) serie = FpDFeSSL.OnSelecionarCertificado(FListaCertificados);
  DescarregarCertificado();
  if (!serie.empty()) {
    FpDFeSSL.SetNumeroSerie(serie);
    FpDFeSSL.CarregarCertificado();
  }
  return serie;
}

std::string TDFeWinCrypt::ImportarPFX(const std::string& ADadosPFX, const std::string& ASenha) {
  // The stored copy gets a new random password from Gravar, not ASenha; the serial Gravar returns
  // is what the store files it under.
  const auto cert = TCertificadoX509::DePFX(ADadosPFX, ASenha);
  TRepositorioCertificados store(FpDFeSSL.StoreName(), FpDFeSSL.StoreLocation());
  return store.Gravar(*cert);
}

}  // namespace zelt
