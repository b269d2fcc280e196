#pragma once
// The HTTP transports over libcurl: TDFeHttpWinHttp (httpWinHttp, the stored
// choice, and httpWinINet), and TDFeHttpOpenSSL (httpOpenSSL) with
// TDFeHttpIndy (httpIndy) sharing its work.
#include <memory>
#include <string>

#include "security/DFeSSLHttpClass.h"
#include "security/ZeltReqResp.h"

namespace zelt {

class TDFeHttpWinHttp : public TDFeSSLHttpClass {
 public:
  // AWinINet chooses the WinINet request object (no TLS protocol choice).
  TDFeHttpWinHttp(TDFeSSL& ADFeSSL, bool AWinINet);
  ~TDFeHttpWinHttp() override;

  void PrepararRequisicao() override;
  std::string LastErrorDesc() const override { return FReqResp->LastErrorDesc(); }
  // Raises EZeltWinReqResp on a failed step.
  void Execute() override;
  bool Abortar() override { return FReqResp->Abortar(); }
  std::unique_ptr<TDFeSSLHttpClass> NovoTransporte() const override;
  std::string NomeClasse() const override { return "TDFeHttpWinHttp"; }

  TZeltWinReqResp& ReqResp() { return *FReqResp; }
  bool WinINet() const { return FWinINet; }

 protected:
  TDFeHttpWinHttp(TDFeSSL& ADFeSSL, std::unique_ptr<TZeltWinReqResp> AReqResp);

 private:
  bool FWinINet = false;
  std::unique_ptr<TZeltWinReqResp> FReqResp;
};

class TDFeHttpOpenSSL : public TDFeHttpWinHttp {
 public:
  explicit TDFeHttpOpenSSL(TDFeSSL& ADFeSSL);
  std::unique_ptr<TDFeSSLHttpClass> NovoTransporte() const override;
  std::string NomeClasse() const override { return "TDFeHttpOpenSSL"; }
};

class TDFeHttpIndy : public TDFeHttpOpenSSL {
 public:
  using TDFeHttpOpenSSL::TDFeHttpOpenSSL;
  std::unique_ptr<TDFeSSLHttpClass> NovoTransporte() const override;
  std::string NomeClasse() const override { return "TDFeHttpIndy"; }
};

}  // namespace zelt
