#pragma once
// The request objects of the Windows-named transports, on the project's
// libcurl client: one request/reply with the header lines in a fixed order,
// our own redirect rules and Portuguese failure texts. The server's
// certificate is verified against the system's authorities plus the CA
// folders given.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/HttpCliente.h"
#include "common/TiposConfiguracao.h"
#include "security/DFeSSLCryptClass.h"

namespace zelt {

// A failing step of the request object; the transport wraps it into an
// engine exception.
class EZeltWinReqResp : public std::runtime_error {
 public:
  explicit EZeltWinReqResp(const std::string& msg) : std::runtime_error(msg) {}
};

class TZeltWinReqResp {
 public:
  explicit TZeltWinReqResp(std::string AAgente);
  virtual ~TZeltWinReqResp() = default;

  // Back to the start: GET, "text/html", charsets "utf-8", no SOAP action,
  // no certificate, no redirections, codes 0, time-out 10000. An abort stays.
  void Clear();
  // Runs the exchange, following redirects (at most 10); raises
  // EZeltWinReqResp on a failed step. TimeOut limits establishing each
  // connection and any stall with no byte sent or received, not the whole
  // exchange.
  void Execute();
  // From another thread: the exchange under way ends as aborted, and so does
  // any later one of this object. True when a request had already started
  // going out (its body may have reached the server); when false, none will.
  bool Abortar() { return FCancelamento->Cancelar(); }
  // Drops the client certificate and key of the last exchange.
  void LiberarCertificado() {
    Certificado = {};
    FUltima.ConfigurarSsl = nullptr;
  }
  // "Erro: <code> - <text>" for the internal error code, or the text of a
  // step that failed before reaching the server; empty when none.
  std::string LastErrorDesc() const;

  std::string Url;
  std::string Method;
  std::string MimeType;
  std::string Charsets;
  std::string SoapAction;
  std::string Data;
  std::vector<std::string> HeaderReq;  // extra header lines
  bool UsarCertificado = false;
  TCertificadoCliente Certificado;
  TSSLType SSLType = TSSLType::LT_TLSv1_2;
  int TimeOut = 10000;
  std::string ProxyHost, ProxyPort, ProxyUser, ProxyPass;
  std::vector<std::string> PastasCA;

  std::string DataResp;
  std::vector<std::string> HeaderResp;  // "Nome: valor" lines of the last reply
  int HTTPResultCode = 0;
  int InternalErrorCode = 0;
  int Redirecionamentos = 0;
  // Of the last Execute: some request body may have reached the server (a
  // request started going out over an established connection), and the
  // last reply was read to its end.
  bool CorpoEnviado = false;
  bool RespostaCompleta = false;
  // The last request handed to libcurl (tests read the proxy settings here).
  const THttpRequisicao& UltimaRequisicao() const { return FUltima; }

 protected:
  // WinINet does not apply the TLS protocol choice.
  virtual bool AplicaProtocolo() const { return true; }

 private:
  THttpRequisicao Montar(const std::string& url) const;
  [[noreturn]] void Falhar(const char* modelo);

  std::string FAgente;
  std::string FDescricao;  // detail of the failure behind InternalErrorCode
  std::shared_ptr<THttpCancelamento> FCancelamento = std::make_shared<THttpCancelamento>();
  THttpRequisicao FUltima;
};

class TZeltWinHTTPReqResp : public TZeltWinReqResp {
 public:
  TZeltWinHTTPReqResp() : TZeltWinReqResp("WinHTTP Zelt/1.0") {}
};

class TZeltWinINetReqResp : public TZeltWinReqResp {
 public:
  TZeltWinINetReqResp() : TZeltWinReqResp("WinINet Zelt/1.0") {}

 protected:
  bool AplicaProtocolo() const override { return false; }
};

}  // namespace zelt
