/*
 * Loads certificates for the security facade, reading the bytes behind a PFX file or address into
 * the facade's DadosPFX and handing them to CarregarCertificadoDeDadosPFX, which this base class
 * does not implement. A derived library must override that method for file or address loading to
 * succeed. Every other store or import operation here raises through Recusar.
 */
#include "security/DFeSSLCryptClass.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/ArquivosPrivados.h"
#include "common/Clock.h"
#include "common/Exceptions.h"

namespace zelt {

namespace {

// A missing or unreadable file gives an empty string, not an error.
std::string LerArquivo(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// When status is given it is passed before the URL, so a template must put %d before %s. Text
// longer than the buffer is cut.
std::string Formatar(const char* modelo, const std::string& url, int status = -1) {
  char buf[2048];
  if (status >= 0)
    std::snprintf(buf, sizeof buf, modelo, status, url.c_str());
  else
    std::snprintf(buf, sizeof buf, modelo, url.c_str());
  return buf;
}

// Local date of the file's last write.
TDateTime DataDoArquivo(const std::string& caminho) {
  struct stat st {};
  // If stat fails, this returns a default TDateTime.
  if (::stat(caminho.c_str(), &st) != 0) return TDateTime();
  const time_t instante = st.st_mtime;
  struct tm local {};
  localtime_r(&instante, &local);
  // tm_year counts from 1900 and tm_mon from zero, so 2024-03-05 arrives as 124, 2, 5.
  return TDateTime::EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

}  // namespace

TDFeSSLCryptClass::TDFeSSLCryptClass(TDFeSSL& ADFeSSL) : FpDFeSSL(ADFeSSL) {}

TDFeSSLCryptClass::~TDFeSSLCryptClass() = default;

void TDFeSSLCryptClass::Recusar(const std::string& operacao) const {
  throw EZeltDFeException("\"" + operacao + "\" não suportado em: " + NomeClasse());
}

void TDFeSSLCryptClass::CarregarCertificadoDeArquivoPFX() {
  const std::string arquivo = FpDFeSSL.ArquivoPFX();
  if (!std::filesystem::is_regular_file(arquivo))
    throw EZeltDFeException("Arquivo: " + arquivo + " não encontrado");
  // Becoming DadosPFX clears the other sources: later loads use the bytes.
  FpDFeSSL.SetDadosPFX(LerArquivo(arquivo));
  CarregarCertificadoDeDadosPFX();
}

void TDFeSSLCryptClass::CarregarCertificadoDeURLPFX() {
  const std::string url = FpDFeSSL.URLPFX();
  // ArquivoPFX serves as the local cache of the downloaded PFX here.
  const std::string cache = FpDFeSSL.ArquivoPFX();
  std::string cnpjAnterior;
  bool lidoDoCache = false;
  if (!cache.empty() && std::filesystem::is_regular_file(cache)) {
    FpDFeSSL.DefinirDadosPFXCarregados(LerArquivo(cache));
    CarregarCertificadoDeDadosPFX();
    LerDadosCertificado();
    lidoDoCache = true;
    cnpjAnterior = FDadosCertificado.CNPJ;
    const TDateTime hoje = Clock::Today();
    // The cached copy is kept when its expiry lies more than 15 beyond today's Value, or when the
    // cache file was already written today. Otherwise the PFX is downloaded again. For example, an
    // expiry of today+20 returns at once, while an expiry of today+10 in a file written yesterday
    // downloads.
    if (FDadosCertificado.DataVenc.Value > hoje.Value + 15 || DataDoArquivo(cache) == hoje) return;
  }

  const std::string corpo = FpDFeSSL.HTTPExecutar("", url, false);
  const int status = FpDFeSSL.HTTPResultCode();
  // Only 200, 201 and 202 are accepted, so 204 or 301 raise with the status in the text.
  if (status < 200 || status > 202) throw EZeltDFeException(Formatar("Http erro %d, baixando Certificado de %s", url, status));
  if (corpo.empty()) throw EZeltDFeException(Formatar("Certificado obtido de %s é inválido", url));
  FpDFeSSL.DefinirDadosPFXCarregados(corpo);
  try {
    // Any loading failure becomes the same "invalid" message that names the URL.
    CarregarCertificadoDeDadosPFX();
    LerDadosCertificado();
  } catch (const EZeltDFeException&) {
    throw EZeltDFeException(Formatar("Certificado obtido de %s é inválido", url));
  }
  // A cached certificate may only be renewed by one with the same CNPJ.
  if (lidoDoCache && cnpjAnterior != FDadosCertificado.CNPJ)
    throw EZeltDFeException(Formatar("CNPJ do Certificado obtido de %s é diferente do CNPJ atual", url));
  // The cache holds the whole PFX: owner-only, never written through a link.
  if (!cache.empty()) {
    try {
      GravarArquivoPrivado(cache, corpo);
    } catch (const std::runtime_error&) {
      throw EZeltDFeException("Não foi possível gravar o certificado obtido de " + url + " em " + cache);
    }
  }
}

void TDFeSSLCryptClass::CarregarCertificadoDeDadosPFX() {
  // The base class cannot parse PKCS#12.
  throw EZeltDFeException("\"CarregarCertificadoDeDadosPFX\" não implementado em: " + NomeClasse());
}

// Recusar is [[noreturn]], so these stubs need no return value.
void TDFeSSLCryptClass::CarregarCertificadoDeNumeroSerie() { Recusar("CarregarCertificadoDeNumeroSerie"); }

void TDFeSSLCryptClass::Clear() { FDadosCertificado.Clear(); }

void TDFeSSLCryptClass::DescarregarCertificado() {
  Clear();
  FCertificadoLido = false;
}

std::string TDFeSSLCryptClass::SelecionarCertificado() { Recusar("SelecionarCertificado"); }

void TDFeSSLCryptClass::LerCertificadosStore() { Recusar("LerCertificadosStore"); }

bool TDFeSSLCryptClass::CarregarCertificadoPublico(const std::string&) { Recusar("CarregarCertificadoPublico"); }

std::string TDFeSSLCryptClass::ImportarPFX(const std::string&, const std::string&) { Recusar("ImportarPFX"); }

}  // namespace zelt
