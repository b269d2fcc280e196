/*
 * Defines the base HTTPS transport. Enviar snapshots the facade's proxy, timeout, TLS, CA-folder
 * and client-certificate settings into FConf. Trocar then fills the request fields, runs the
 * virtual Execute and turns any failure or rejected status into one exception. The base Execute
 * only resets the result fields, so real traffic needs a derived transport.
 */
#include "security/DFeSSLHttpClass.h"

#include <algorithm>
#include <cstdio>

#include "common/Exceptions.h"

namespace zelt {

TDFeSSLHttpClass::TDFeSSLHttpClass(TDFeSSL& ADFeSSL) : FpDFeSSL(ADFeSSL) {}

TDFeSSLHttpClass::~TDFeSSLHttpClass() = default;

// Clearing the results stops a failed exchange from showing the previous reply or codes.
void TDFeSSLHttpClass::PrepararRequisicao() {
  DataResp.clear();
  HeaderResp.clear();
  HTTPResultCode = 0;
  InternalErrorCode = 0;
  CorpoEnviado = false;
  RespostaCompleta = false;
}

TResultadoEnvio TDFeSSLHttpClass::UltimoEnvio() const {
  return {CorpoEnviado, RespostaCompleta, InternalErrorCode, LastErrorDesc()};
}

void TDFeSSLHttpClass::Execute() { PrepararRequisicao(); }

std::unique_ptr<TDFeSSLHttpClass> TDFeSSLHttpClass::NovoTransporte() const {
  return std::make_unique<TDFeSSLHttpClass>(FpDFeSSL);
}

// The exchange works from this copy, not from the facade.
void TDFeSSLHttpClass::CapturarConfiguracao(bool AUsarCertificado) {
  FConf.ProxyHost = FpDFeSSL.ProxyHost();
  FConf.ProxyPort = FpDFeSSL.ProxyPort();
  FConf.ProxyUser = FpDFeSSL.ProxyUser();
  FConf.ProxyPass = FpDFeSSL.ProxyPass();
  // On the worker thread a TimeOut below 1000 behaves as 1000, as its deadline does.
  FConf.TimeOut = FpDFeSSL.TimeOutPorThread() ? std::max(FpDFeSSL.TimeOut(), 1000) : FpDFeSSL.TimeOut();
  FConf.SSLType = FpDFeSSL.SSLType();
  FConf.PastasCA = FpDFeSSL.PastasCA();
  // The certificate is presented only when requested and already loaded.
  FConf.UsarCertificado = AUsarCertificado && FpDFeSSL.CertificadoLido();
  FConf.Certificado = FConf.UsarCertificado ? FpDFeSSL.SSLCryptClass().CertificadoCliente() : TCertificadoCliente{};
}

std::string TDFeSSLHttpClass::Enviar(const std::string& ConteudoXML, const std::string& AURL,
                                     const std::string& ASoapAction, const std::string& AMimeType,
                                     const std::string& AAuthorizationHeader, bool AValidateReturnCode) {
  CapturarConfiguracao(FpDFeSSL.UseCertificateHTTP());
  return Trocar(ConteudoXML, AURL, ASoapAction, AMimeType, AAuthorizationHeader, AValidateReturnCode);
}

std::string TDFeSSLHttpClass::Trocar(const std::string& ConteudoXML, const std::string& AURL,
                                     const std::string& ASoapAction, const std::string& AMimeType,
                                     const std::string& AAuthorizationHeader, bool AValidateReturnCode) {
  DataReq = ConteudoXML;
  URL = AURL;
  SoapAction = ASoapAction;
  MimeType = AMimeType;
  // An empty body makes the request a GET.
  Method = ConteudoXML.empty() ? "GET" : "POST";
  HeaderReq.clear();
  if (!AAuthorizationHeader.empty()) HeaderReq.push_back("Authorization: " + AAuthorizationHeader);

  bool ok = true;
  try {
    // Any std::exception is turned into a failure whose message is built from the codes the
    // exchange left set.
    Execute();
  } catch (const std::exception&) {
    ok = false;
  }
  // The client key is held for this exchange only.
  FConf.Certificado = {};
  // With validation on, a 204 reply counts as a failure.
  if (ok && AValidateReturnCode) ok = HTTPResultCode >= 200 && HTTPResultCode <= 202;
  if (!ok) {
    char buf[4096];
    std::snprintf(buf, sizeof buf, "Erro Interno: %d\r\nErro HTTP: %d\r\nURL: %s", InternalErrorCode,
                  HTTPResultCode, URL.c_str());
    // The message ends with the transport's error text and whatever reply body arrived.
    throw EZeltDFeException(std::string(buf) + "\r\n" + LastErrorDesc() + "\r\n" + DataResp);
  }
  return DataResp;
}

}  // namespace zelt
