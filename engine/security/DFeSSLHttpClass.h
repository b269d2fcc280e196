#pragma once
// HTTP transport of the security facade. The base class only resets its
// state; TDFeHttpWinHttp and TDFeHttpOpenSSL run the exchange over libcurl.
// Settings are copied from the facade on the caller's thread
// (CapturarConfiguracao), so an exchange on a worker thread never touches
// the facade.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "security/DFeSSLCryptClass.h"

namespace zelt {

struct TConfiguracaoTransporte {
  std::string ProxyHost, ProxyPort, ProxyUser, ProxyPass;
  int TimeOut = 5000;
  TSSLType SSLType = TSSLType::LT_TLSv1_2;
  bool UsarCertificado = false;      // UseCertificateHTTP with a loaded certificate
  TCertificadoCliente Certificado;  // what is presented when UsarCertificado
  std::vector<std::string> PastasCA;
};

class TDFeSSLHttpClass {
 public:
  explicit TDFeSSLHttpClass(TDFeSSL& ADFeSSL);
  virtual ~TDFeSSLHttpClass();
  TDFeSSLHttpClass(const TDFeSSLHttpClass&) = delete;
  TDFeSSLHttpClass& operator=(const TDFeSSLHttpClass&) = delete;

  virtual void PrepararRequisicao();  // clears the reply and both codes
  virtual std::string LastErrorDesc() const { return ""; }
  virtual void Execute();  // base: PrepararRequisicao only
  // From another thread: ends the exchange under way. True when its request
  // had already started going out (the body may have reached the server).
  virtual bool Abortar() { return false; }
  // A new transport of the same class, for a worker thread.
  virtual std::unique_ptr<TDFeSSLHttpClass> NovoTransporte() const;
  virtual std::string NomeClasse() const { return "TDFeSSLHttpClass"; }

  // Copies the facade's transport settings and client certificate.
  void CapturarConfiguracao(bool AUsarCertificado);
  // One exchange with the captured settings (see Trocar); failures are
  // EZeltDFeException with the "Erro Interno" text.
  std::string Enviar(const std::string& ConteudoXML, const std::string& AURL, const std::string& ASoapAction,
                     const std::string& AMimeType, const std::string& AAuthorizationHeader,
                     bool AValidateReturnCode);
  // The same without capturing: safe on a worker thread.
  std::string Trocar(const std::string& ConteudoXML, const std::string& AURL, const std::string& ASoapAction,
                     const std::string& AMimeType, const std::string& AAuthorizationHeader,
                     bool AValidateReturnCode);

  const TConfiguracaoTransporte& Configuracao() const { return FConf; }

  std::string DataReq;   // request body
  std::string DataResp;  // reply body
  std::vector<std::string> HeaderReq;   // extra request header lines ("Nome: valor")
  std::vector<std::string> HeaderResp;  // reply header lines
  std::string URL;
  std::string Method = "POST";
  std::string MimeType;
  std::string SoapAction;
  int HTTPResultCode = 0;
  int InternalErrorCode = 0;
  bool CorpoEnviado = false;      // some of DataReq may have reached the server
  bool RespostaCompleta = false;  // the reply was read to its end

  // What the last exchange got through (see TResultadoEnvio).
  TResultadoEnvio UltimoEnvio() const;

 protected:
  TDFeSSL& FpDFeSSL;
  TConfiguracaoTransporte FConf;
};

}  // namespace zelt
