#include "security/DFeWinCrypt.h"

#include "common/Exceptions.h"
#include "security/CertificadoX509.h"
#include "security/RepositorioCertificados.h"

namespace zelt {

TDFeWinCrypt::TDFeWinCrypt(TDFeSSL& ADFeSSL) : TDFeOpenSSL(ADFeSSL) {}

TDFeWinCrypt::~TDFeWinCrypt() = default;

void TDFeWinCrypt::CarregarCertificadoDeNumeroSerie() {
  const TRepositorioCertificados store(FpDFeSSL.StoreName(), FpDFeSSL.StoreLocation());
  FCertificado = store.Procurar(FpDFeSSL.NumeroSerie());
  if (!FCertificado)
    throw EZeltDFeException("Certificado Série: \"" + FpDFeSSL.NumeroSerie() + "\", não encontrado!");
}

void TDFeWinCrypt::LerCertificadosStore() {
  FListaCertificados.clear();
  const TRepositorioCertificados store(FpDFeSSL.StoreName(), FpDFeSSL.StoreLocation());
  FListaCertificados = store.Listar();
}

std::string TDFeWinCrypt::SelecionarCertificado() {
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
  const auto cert = TCertificadoX509::DePFX(ADadosPFX, ASenha);
  TRepositorioCertificados store(FpDFeSSL.StoreName(), FpDFeSSL.StoreLocation());
  return store.Gravar(*cert);
}

}  // namespace zelt
