/*
 * TDFeSSL is the facade over three swappable backends: a certificate library, an HTTP transport
 * and an XML signing library, each replaced whole when its setting changes. The certificate
 * sources (PFX file, bytes, URL, store serial) exclude one another: setting one clears the others
 * and unloads a loaded certificate. CarregarCertificado takes the sources in a fixed order and
 * reads the attributes. Exchanges run either under FTravaEnvio on the current transport, or on a
 * detached worker with its own transport copy and a deadline; both paths record the result and
 * count the bodies sent.
 */
#include "security/DFeSSL.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "common/ConfUtil.h"
#include "common/Exceptions.h"
#include "common/GnreNamespace.h"
#include "common/PastaExecutavel.h"
#include "security/DFeHttpWinHttp.h"
#include "security/DFeOpenSSL.h"
#include "security/DFeSSLCryptClass.h"
#include "security/DFeSSLHttpClass.h"
#include "security/DFeSSLXmlSignLibXml2.h"
#include "security/DFeWinCrypt.h"
#include "validators/DocumentoCNPJ.h"
#include "validators/ZeltValidador.h"

namespace zelt {

namespace {

[[noreturn]] void BibliotecaDesativada(const std::string& nome) {
  throw EZeltDFeException("O suporte à biblioteca " + nome + " foi desativado na compilação do sistema");
}

}  // namespace

// Starts with base-class objects for all three libraries. FTravaEnvio is shared so that a detached
// worker keeps the lock alive even after the facade is gone.
TDFeSSL::TDFeSSL()
    : FSSLCryptClass(std::make_unique<TDFeSSLCryptClass>(*this)),
      FSSLHttpClass(std::make_unique<TDFeSSLHttpClass>(*this)),
      FSSLXmlSignClass(std::make_unique<TDFeSSLXmlSignClass>(*this)),
      FNameSpaceURI(GnreNamespace),
      FTravaEnvio(std::make_shared<std::mutex>()) {}

TDFeSSL::~TDFeSSL() {
  // Exceptions are swallowed because a destructor must not throw.
  try {
    FSSLCryptClass->DescarregarCertificado();
  } catch (...) {
  }
}

// --- Library selection ---

void TDFeSSL::SetSSLCryptLib(TSSLCryptLib AValue) {
  // An unchanged value keeps the loaded certificate.
  if (AValue == FSSLCryptLib) return;
  std::unique_ptr<TDFeSSLCryptClass> nova;
  switch (AValue) {
    case TSSLCryptLib::cryOpenSSL: nova = std::make_unique<TDFeOpenSSL>(*this); break;
    case TSSLCryptLib::cryWinCrypt: nova = std::make_unique<TDFeWinCrypt>(*this); break;
    case TSSLCryptLib::cryNone: nova = std::make_unique<TDFeSSLCryptClass>(*this); break;
    // Throws before anything changes, so the current library and its certificate stay.
    case TSSLCryptLib::cryCapicom: BibliotecaDesativada("Capicom");
  }
  // The old library unloads its certificate before it is dropped.
  FSSLCryptClass->DescarregarCertificado();
  FSSLCryptClass = std::move(nova);
  FSSLCryptLib = AValue;
}

void TDFeSSL::SetSSLHttpLib(TSSLHttpLib AValue) {
  if (AValue == FSSLHttpLib) return;
  std::unique_ptr<TDFeSSLHttpClass> nova;
  switch (AValue) {
    case TSSLHttpLib::httpWinINet: nova = std::make_unique<TDFeHttpWinHttp>(*this, true); break;
    case TSSLHttpLib::httpWinHttp: nova = std::make_unique<TDFeHttpWinHttp>(*this, false); break;
    case TSSLHttpLib::httpOpenSSL: nova = std::make_unique<TDFeHttpOpenSSL>(*this); break;
    case TSSLHttpLib::httpIndy: nova = std::make_unique<TDFeHttpIndy>(*this); break;
    case TSSLHttpLib::httpNone: nova = std::make_unique<TDFeSSLHttpClass>(*this); break;
  }
  // A swap waits for a running synchronous exchange; detached workers hold their own transport
  // copies.
  std::lock_guard trava(*FTravaEnvio);  // never swapped under an exchange
  FSSLHttpClass = std::move(nova);
  FSSLHttpLib = AValue;
}

void TDFeSSL::SetSSLXmlSignLib(TSSLXmlSignLib AValue) {
  if (AValue == FSSLXmlSignLib) return;
  // The previous object goes first: a refused value leaves the base class.
  FSSLXmlSignClass = std::make_unique<TDFeSSLXmlSignClass>(*this);
  FSSLXmlSignLib = TSSLXmlSignLib::xsNone;
  switch (AValue) {
    case TSSLXmlSignLib::xsMsXml: FSSLXmlSignClass = std::make_unique<TDFeSSLXmlSignMsXml>(*this); break;
    case TSSLXmlSignLib::xsLibXml2: FSSLXmlSignClass = std::make_unique<TDFeSSLXmlSignLibXml2>(*this); break;
    case TSSLXmlSignLib::xsNone: break;
    // Both disabled cases throw, leaving the base class in place and FSSLXmlSignLib at xsNone.
    case TSSLXmlSignLib::xsXmlSec: BibliotecaDesativada("XmlSec");
    case TSSLXmlSignLib::xsMsXmlCapicom: BibliotecaDesativada("MsXmlCapicom");
  }
  FSSLXmlSignLib = AValue;
}

// --- Certificate sources ---

void TDFeSSL::DescarregarSeCarregado() {
  // Unloads only when something is loaded.
  if (FSSLCryptClass->CertificadoLido()) DescarregarCertificado();
}

void TDFeSSL::SetArquivoPFX(const std::string& AValue) {
  if (AValue == FArquivoPFX) return;
  FArquivoPFX = AValue;
  // An empty name only forgets the file. A non-empty one clears the serial and the PFX bytes and
  // unloads.
  if (AValue.empty()) return;
  FNumeroSerie.clear();
  FDadosPFX.clear();
  DescarregarSeCarregado();
}

void TDFeSSL::SetDadosPFX(const std::string& AValue) {
  if (AValue == FDadosPFX) return;
  FDadosPFX = AValue;
  if (AValue.empty()) return;
  // PFX bytes clear every other source.
  FArquivoPFX.clear();
  FURLPFX.clear();
  FNumeroSerie.clear();
  DescarregarSeCarregado();
}

void TDFeSSL::SetURLPFX(const std::string& AValue) {
  if (AValue == FURLPFX) return;
  FURLPFX = AValue;
  if (AValue.empty()) return;
  FNumeroSerie.clear();
  FDadosPFX.clear();
  DescarregarSeCarregado();
}

void TDFeSSL::SetNumeroSerie(const std::string& AValue) {
  std::string serie;
  // Spaces are removed and letters upper-cased, so "ab 12 cd" becomes "AB12CD" and compares equal
  // to "AB12CD".
  for (char c : AValue)
    if (c != ' ') serie += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  serie = conf::Trim(serie);
  if (serie == FNumeroSerie) return;
  FNumeroSerie = serie;
  if (serie.empty()) return;
  FArquivoPFX.clear();
  FDadosPFX.clear();
  FURLPFX.clear();
  DescarregarSeCarregado();
}

void TDFeSSL::SetSenha(const std::string& AValue) {
  // The certificate is unloaded only when Definir returns true.
  if (!FSenha.Definir(AValue)) return;
  DescarregarSeCarregado();
}

void TDFeSSL::SetStoreLocation(TSSLStoreLocation AValue) {
  if (AValue == FStoreLocation) return;
  FStoreLocation = AValue;
  DescarregarSeCarregado();
}

void TDFeSSL::SetStoreName(const std::string& AValue) {
  if (AValue == FStoreName) return;
  FStoreName = AValue;
  DescarregarSeCarregado();
}

std::vector<std::string> TDFeSSL::PastasCA() const {
  if (FPastasCA) return *FPastasCA;
  // When no folders are set, the default is certificados/AC beside the executable.
  return {PastaDoExecutavel() + "certificados/AC"};
}

// --- Loading ---

void TDFeSSL::CarregarCertificado() {
  // Unload and Clear come first, so a failed load leaves nothing marked as loaded.
  DescarregarCertificado();
  FSSLCryptClass->Clear();
  // When several sources are set, the priority is URL, then bytes, then file, then serial.
  if (!FURLPFX.empty())
    FSSLCryptClass->CarregarCertificadoDeURLPFX();
  else if (!FDadosPFX.empty())
    FSSLCryptClass->CarregarCertificadoDeDadosPFX();
  else if (!FArquivoPFX.empty())
    FSSLCryptClass->CarregarCertificadoDeArquivoPFX();
  else if (!FNumeroSerie.empty())
    FSSLCryptClass->CarregarCertificadoDeNumeroSerie();
  else
    throw EZeltDFeException("DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie não especificados !");
  FSSLCryptClass->LerDadosCertificado();
  // The certificate is marked loaded only after its attributes have been read.
  FSSLCryptClass->SetCertificadoLido(true);
}

void TDFeSSL::CarregarCertificadoSeNecessario() {
  if (!CertificadoLido()) CarregarCertificado();
}

void TDFeSSL::DescarregarCertificado() { FSSLCryptClass->DescarregarCertificado(); }

bool TDFeSSL::CertificadoLido() const { return FSSLCryptClass->CertificadoLido(); }

void* TDFeSSL::CertContextWinApi() {
  CarregarCertificadoSeNecessario();
  return FSSLCryptClass->CertContextWinApi();
}

TDadosCertificado& TDFeSSL::DadosCertificado() { return FSSLCryptClass->DadosCertificado(); }

TListaCertificados& TDFeSSL::ListaCertificados() { return FSSLCryptClass->ListaCertificados(); }

namespace {
// Attribute readers load the certificate when no serial was read yet.
TDadosCertificado& Lidos(TDFeSSL& ssl) {
  // An empty serial means no attributes have been read yet, so a full load is forced.
  if (ssl.DadosCertificado().NumeroSerie.empty()) ssl.CarregarCertificado();
  return ssl.DadosCertificado();
}
}  // namespace

std::string TDFeSSL::CertNumeroSerie() { return Lidos(*this).NumeroSerie; }
TDateTime TDFeSSL::CertDataVenc() { return Lidos(*this).DataVenc; }
std::string TDFeSSL::CertCertificadora() { return Lidos(*this).Certificadora(); }
std::string TDFeSSL::CertIssuerName() { return Lidos(*this).IssuerName(); }
std::string TDFeSSL::CertSubjectName() { return Lidos(*this).SubjectName(); }
std::string TDFeSSL::CertRazaoSocial() { return Lidos(*this).RazaoSocial(); }
std::string TDFeSSL::CertCNPJ() { return Lidos(*this).CNPJ; }
TSSLTipoCertificado TDFeSSL::CertTipo() { return Lidos(*this).Tipo; }

std::string TDFeSSL::CertPFXData() { return FSSLCryptClass->CertPFXData(); }

std::string TDFeSSL::SelecionarCertificado() { return FSSLCryptClass->SelecionarCertificado(); }

void TDFeSSL::LerCertificadosStore() { FSSLCryptClass->LerCertificadosStore(); }

bool TDFeSSL::CarregarCertificadoPublico(const std::string& DadosX509Base64) {
  return FSSLCryptClass->CarregarCertificadoPublico(DadosX509Base64);
}

std::string TDFeSSL::ImportarCertificadoPFX(const std::string& ADadosPFX, const std::string& ASenha) {
  return FSSLCryptClass->ImportarPFX(ADadosPFX, ASenha);
}

void TDFeSSL::ValidarCNPJCertificado(const std::string& CNPJDocumento) {
  const std::string doc = LimparCNPJ(CNPJDocumento);
  // The check runs only when both texts clean to 14 digits; anything else passes. The document's
  // CNPJ is checked first, and then only the first 8 digits must match, so the document and the
  // certificate may have different final 6 digits.
  if (doc.size() != 14) return;
  const std::string cert = LimparCNPJ(CertCNPJ());
  if (cert.size() != 14) return;
  if (const std::string msg = ConferirCNPJ(doc); !msg.empty())
    throw EZeltDFeException("Erro CNPJ Documento: " + msg);
  if (doc.compare(0, 8, cert, 0, 8) != 0)
    throw EZeltDFeException("O CNPJ do Documento é diferente do CNPJ do Certificado Digital");
}

// --- Exchanges ---

std::string TDFeSSL::Enviar(std::string& ConteudoXML, const std::string& AURL, const std::string& ASoapAction,
                            const std::string& AMimeType, const std::string& AAuthorizationHeader,
                            bool AValidateReturnCode) {
  // Codes and the send record are reset, so a failure before the exchange does not show the
  // previous exchange's values.
  FHTTPResultCode = 0;
  FInternalErrorCode = 0;
  FUltimoEnvio = {};
  // The certificate is loaded here, outside the lock, when the exchange uses it.
  if (FUseCertificateHTTP) CarregarCertificadoSeNecessario();
  const std::string mime = AMimeType.empty() ? "application/soap+xml; charset=utf-8" : AMimeType;

  // Synchronous path: the current transport runs under FTravaEnvio, and the codes and send record
  // are copied on success and on failure.
  if (!FTimeOutPorThread) {
    std::lock_guard trava(*FTravaEnvio);
    FSSLHttpClass->CapturarConfiguracao(FUseCertificateHTTP);
    try {
      std::string resp =
          FSSLHttpClass->Trocar(ConteudoXML, AURL, ASoapAction, mime, AAuthorizationHeader, AValidateReturnCode);
      FHTTPResultCode = FSSLHttpClass->HTTPResultCode;
      FInternalErrorCode = FSSLHttpClass->InternalErrorCode;
      RegistrarEnvio(FSSLHttpClass->UltimoEnvio());
      return resp;
    } catch (...) {
      FHTTPResultCode = FSSLHttpClass->HTTPResultCode;
      FInternalErrorCode = FSSLHttpClass->InternalErrorCode;
      RegistrarEnvio(FSSLHttpClass->UltimoEnvio());
      throw;
    }
  }

  // Worker thread with a deadline. The state is shared, so a thread left
  // behind after the deadline ends on its own without touching the facade.
  struct TEstado {
    std::mutex Mutex;
    bool Pronto = false;
    std::string Resposta, Erro;
    int Status = 0, Interno = 0;
    TResultadoEnvio Envio;
  };
  auto estado = std::make_shared<TEstado>();
  // A fresh transport captures the configuration now, so the worker never touches the facade's
  // transport.
  std::shared_ptr<TDFeSSLHttpClass> transporte = FSSLHttpClass->NovoTransporte();
  transporte->CapturarConfiguracao(FUseCertificateHTTP);
  // The worker copies the request data and shares only the state, the transport and the lock. It
  // passes an empty authorization header and always validates the return code.
  std::thread([estado, transporte, trava = FTravaEnvio, dados = ConteudoXML, AURL, ASoapAction, mime] {
    std::string resp, erro;
    TResultadoEnvio envio;
    {
      std::lock_guard l(*trava);
      try {
        resp = transporte->Trocar(dados, AURL, ASoapAction, mime, "", true);
      } catch (const std::exception& e) {
        // Only the text of a std::exception is carried back.
        erro = e.what();
      }
      envio = transporte->UltimoEnvio();
    }
    std::lock_guard l(estado->Mutex);
    estado->Resposta = std::move(resp);
    estado->Erro = std::move(erro);
    estado->Status = transporte->HTTPResultCode;
    estado->Interno = transporte->InternalErrorCode;
    estado->Envio = std::move(envio);
    estado->Pronto = true;
  }).detach();

  // Whole seconds, at least one: a TimeOut below 1000 behaves as 1000.
  const auto prazo = std::chrono::steady_clock::now() + std::chrono::seconds(std::max(FTimeOut, 1000) / 1000);
  bool pronto = false;
  // Polls every 50 ms. For example, FTimeOut 2500 gives a 2-second deadline and 800 gives 1
  // second.
  for (;;) {
    {
      std::lock_guard l(estado->Mutex);
      pronto = estado->Pronto;
    }
    if (pronto || std::chrono::steady_clock::now() >= prazo) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::string resposta, erro;
  if (pronto) {
    std::lock_guard l(estado->Mutex);
    resposta = estado->Resposta;
    erro = estado->Erro;
    FHTTPResultCode = estado->Status;
    FInternalErrorCode = estado->Interno;
    RegistrarEnvio(estado->Envio);
  } else {
    // Abortar answers whether the request had started going out; if not, it
    // never will, so the answer is final even though the thread runs on.
    const bool corpoEnviado = transporte->Abortar();
    // Records the timeout text, and counts a body only when Abortar reports that it had gone out.
    RegistrarEnvio({corpoEnviado, false, 12002, "Timeout - Não foi possível obter a resposta do servidor"});
  }
  // A worker error takes precedence. An empty response, from a timeout or an empty reply, is
  // reported as a timeout.
  if (!erro.empty()) throw EZeltDFeException("Erro na thread de envio: " + erro);
  if (resposta.empty()) throw EZeltDFeException("Timeout - Não foi possível obter a resposta do servidor");
  return resposta;
}

void TDFeSSL::RegistrarEnvio(const TResultadoEnvio& envio) {
  FUltimoEnvio = envio;
  // FCorposEnviados counts every exchange whose body left, on either path.
  if (envio.CorpoEnviado) ++FCorposEnviados;
}

// Always runs synchronously under the lock, regardless of FTimeOutPorThread, with no SOAP action,
// MIME type or authorization, and without validating the return code.
std::string TDFeSSL::HTTPExecutar(const std::string& ADados, const std::string& AURL, bool AUsarCertificado) {
  std::lock_guard trava(*FTravaEnvio);
  FHTTPResultCode = 0;
  FInternalErrorCode = 0;
  FUltimoEnvio = {};
  FSSLHttpClass->CapturarConfiguracao(AUsarCertificado);
  try {
    std::string resp = FSSLHttpClass->Trocar(ADados, AURL, "", "", "", false);
    FHTTPResultCode = FSSLHttpClass->HTTPResultCode;
    FInternalErrorCode = FSSLHttpClass->InternalErrorCode;
    RegistrarEnvio(FSSLHttpClass->UltimoEnvio());
    return resp;
  } catch (...) {
    FHTTPResultCode = FSSLHttpClass->HTTPResultCode;
    FInternalErrorCode = FSSLHttpClass->InternalErrorCode;
    RegistrarEnvio(FSSLHttpClass->UltimoEnvio());
    throw;
  }
}

// --- Signing library ---

bool TDFeSSL::Validar(const std::string& ConteudoXML, const std::string& ArqSchema, std::string& MsgErro) {
  // The schema path is checked here, before the signing library sees it.
  if (ArqSchema.empty()) throw EZeltDFeException("Arquivo de Schema não especificado");
  if (!std::filesystem::exists(ArqSchema))
    throw EZeltDFeException("Arquivo \r\n" + ArqSchema + "\r\nNão encontrado");
  return FSSLXmlSignClass->Validar(ConteudoXML, ArqSchema, MsgErro);
}

}  // namespace zelt
