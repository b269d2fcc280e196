/*
 * Adapts the request/response object to the transport interface. PrepararRequisicao copies the
 * captured configuration and request fields into the object. Execute runs it and copies the codes,
 * the sent body and the response back. NovoTransporte builds a fresh transport of the same kind
 * for a worker thread. The OpenSSL and Indy variants share this work and differ only in the
 * request object they supply and the name they report.
 */
#include "security/DFeHttpWinHttp.h"

namespace zelt {

namespace {

std::unique_ptr<TZeltWinReqResp> NovoReqResp(bool winINet) {
  // The request object is chosen once, at construction.
  if (winINet) return std::make_unique<TZeltWinINetReqResp>();
  return std::make_unique<TZeltWinHTTPReqResp>();
}

}  // namespace

TDFeHttpWinHttp::TDFeHttpWinHttp(TDFeSSL& ADFeSSL, bool AWinINet)
    : TDFeSSLHttpClass(ADFeSSL), FWinINet(AWinINet), FReqResp(NovoReqResp(AWinINet)) {}

TDFeHttpWinHttp::TDFeHttpWinHttp(TDFeSSL& ADFeSSL, std::unique_ptr<TZeltWinReqResp> AReqResp)
    : TDFeSSLHttpClass(ADFeSSL), FReqResp(std::move(AReqResp)) {}

TDFeHttpWinHttp::~TDFeHttpWinHttp() = default;

void TDFeHttpWinHttp::PrepararRequisicao() {
  TDFeSSLHttpClass::PrepararRequisicao();
  TZeltWinReqResp& r = *FReqResp;
  // Each request starts from a cleared object before its fields are set.
  r.Clear();
  r.ProxyHost = FConf.ProxyHost;
  r.ProxyPort = FConf.ProxyPort;
  r.ProxyUser = FConf.ProxyUser;
  r.ProxyPass = FConf.ProxyPass;
  r.Url = URL;
  r.Method = Method;
  // An empty MimeType leaves the request object's value as Clear set it.
  if (!MimeType.empty()) r.MimeType = MimeType;
  r.SoapAction = SoapAction;
  r.HeaderReq = HeaderReq;
  r.UsarCertificado = FConf.UsarCertificado;
  // The certificate is copied only when it will be used.
  if (FConf.UsarCertificado) r.Certificado = FConf.Certificado;
  r.SSLType = FConf.SSLType;
  r.TimeOut = FConf.TimeOut;
  r.PastasCA = FConf.PastasCA;
  r.Data = DataReq;
}

void TDFeHttpWinHttp::Execute() {
  PrepararRequisicao();
  const auto copiarCodigos = [this] {
    HTTPResultCode = FReqResp->HTTPResultCode;
    InternalErrorCode = FReqResp->InternalErrorCode;
    CorpoEnviado = FReqResp->CorpoEnviado;
    RespostaCompleta = FReqResp->RespostaCompleta;
  };
  try {
    FReqResp->Execute();
  } catch (...) {
    FReqResp->LiberarCertificado();
    copiarCodigos();
    throw;
  }
  FReqResp->LiberarCertificado();
  copiarCodigos();
  DataResp = FReqResp->DataResp;
  HeaderResp = FReqResp->HeaderResp;
}

std::unique_ptr<TDFeSSLHttpClass> TDFeHttpWinHttp::NovoTransporte() const {
  // The copy keeps this transport's WinINet choice.
  return std::make_unique<TDFeHttpWinHttp>(FpDFeSSL, FWinINet);
}

TDFeHttpOpenSSL::TDFeHttpOpenSSL(TDFeSSL& ADFeSSL)
    : TDFeHttpWinHttp(ADFeSSL, std::make_unique<TZeltWinReqResp>("Zelt/1.0 OpenSSL")) {}

std::unique_ptr<TDFeSSLHttpClass> TDFeHttpOpenSSL::NovoTransporte() const {
  return std::make_unique<TDFeHttpOpenSSL>(FpDFeSSL);
}

std::unique_ptr<TDFeSSLHttpClass> TDFeHttpIndy::NovoTransporte() const {
  return std::make_unique<TDFeHttpIndy>(FpDFeSSL);
}

}  // namespace zelt
