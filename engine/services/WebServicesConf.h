#pragma once
// Web-service settings: state, environment, retries, transport, proxy, and
// the service address table.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/TiposConfiguracao.h"

namespace zelt {

class IniFile;
class TConfiguracoes;

class TWebServicesConf {
 public:
  static constexpr const char* kNomeRecursoPadrao = "ZeltServicos";
  static constexpr const char* kUrlIBGEPadrao = "https://servicodados.ibge.gov.br";

  explicit TWebServicesConf(TConfiguracoes& AOwner);
  virtual ~TWebServicesConf() = default;
  TWebServicesConf(const TWebServicesConf&) = delete;
  TWebServicesConf& operator=(const TWebServicesConf&) = delete;

 protected:
  // Address-table sources: the file named by Arquivos().IniServicos() when it
  // exists and is not empty, then the resource compiled into the program.
  virtual std::optional<std::string> LerParamsArquivo() const;
  virtual std::string LerParamsRecurso() const;

 public:
  virtual void Assign(const TWebServicesConf& Source);
  virtual void GravarIni(IniFile& AIni) const;
  virtual void LerIni(const IniFile& AIni);
  // Fills Params with the address-table text; throws EZeltDFeException when
  // neither the file nor the resource exists.
  virtual void LerParams();

  // Issuer's state; only one of the 27 upper-case abbreviations is taken.
  const std::string& UF() const { return FUF; }
  void SetUF(const std::string& AValue);
  int UFCodigo() const { return FUFCodigo; }  // IBGE code of UF

  TTipoAmbiente Ambiente() const { return FAmbiente; }
  void SetAmbiente(TTipoAmbiente AValue) { FAmbiente = AValue; }
  int AmbienteCodigo() const { return FAmbiente == TTipoAmbiente::taProducao ? 1 : 2; }

  // Show user-visible log messages that the log handler did not take.
  bool Visualizar() const { return FVisualizar; }
  void SetVisualizar(bool AValue) { FVisualizar = AValue; }
  // Save the whole SOAP envelope and the raw reply.
  bool Salvar() const { return FSalvar; }
  void SetSalvar(bool AValue) { FSalvar = AValue; }

  // Milliseconds before the first lot-result query.
  uint32_t AguardarConsultaRet() const { return FAguardarConsultaRet; }
  void SetAguardarConsultaRet(uint32_t AValue) { FAguardarConsultaRet = AValue; }
  // Extra lot-result queries; 0 or less becomes 5.
  int Tentativas() const { return FTentativas; }
  void SetTentativas(int AValue);
  // Milliseconds between lot-result queries; at least 1000.
  uint32_t IntervaloTentativas() const { return FIntervaloTentativas; }
  void SetIntervaloTentativas(uint32_t AValue);
  bool AjustaAguardaConsultaRet() const { return FAjustaAguardaConsultaRet; }
  void SetAjustaAguardaConsultaRet(bool AValue) { FAjustaAguardaConsultaRet = AValue; }

  // Transport settings, forwarded to the security facade when they change.
  int TimeOut() const { return FTimeOut; }
  void SetTimeOut(int AValue);
  bool TimeOutPorThread() const { return FTimeOutPorThread; }
  void SetTimeOutPorThread(bool AValue);
  const std::string& ProxyHost() const { return FProxyHost; }
  void SetProxyHost(const std::string& AValue);
  const std::string& ProxyPort() const { return FProxyPort; }
  void SetProxyPort(const std::string& AValue);
  const std::string& ProxyUser() const { return FProxyUser; }
  void SetProxyUser(const std::string& AValue);
  const std::string& ProxyPass() const { return FProxyPass; }
  void SetProxyPass(const std::string& AValue);
  TSSLType SSLType() const { return FSSLType; }
  void SetSSLType(TSSLType AValue);

  const std::string& QuebradeLinha() const { return FQuebradeLinha; }
  void SetQuebradeLinha(const std::string& AValue) { FQuebradeLinha = AValue; }

  TTimeZoneConf& TimeZoneConf() { return FTimeZoneConf; }
  const TTimeZoneConf& TimeZoneConf() const { return FTimeZoneConf; }

  // The service address table as INI text, one line per item.
  const std::vector<std::string>& Params() const { return FParams; }
  void SetParams(const std::vector<std::string>& AValue) { FParams = AValue; }

  // Address of the IBGE localities service (municipality names of returned
  // guides); the application may point it elsewhere.
  const std::string& UrlIBGE() const { return FUrlIBGE; }
  void SetUrlIBGE(const std::string& AValue) { FUrlIBGE = AValue; }

  // Name of the built-in address table and of its file beside the program.
  const std::string& NomeRecurso() const { return FNomeRecurso; }
  void SetNomeRecurso(const std::string& AValue) { FNomeRecurso = AValue; }

 private:
  TConfiguracoes& fpConfiguracoes;

  std::string FUF = "SP";
  int FUFCodigo = 35;
  TTipoAmbiente FAmbiente = TTipoAmbiente::taHomologacao;
  bool FVisualizar = false;
  bool FSalvar = false;
  uint32_t FAguardarConsultaRet = 0;
  int FTentativas = 5;
  uint32_t FIntervaloTentativas = 1000;
  bool FAjustaAguardaConsultaRet = false;
  int FTimeOut = 5000;
  bool FTimeOutPorThread = false;
  std::string FProxyHost;
  std::string FProxyPort;
  std::string FProxyUser;
  std::string FProxyPass;
  TSSLType FSSLType = TSSLType::LT_TLSv1_2;
  std::string FQuebradeLinha = "|";
  TTimeZoneConf FTimeZoneConf;
  std::vector<std::string> FParams;
  std::string FNomeRecurso = kNomeRecursoPadrao;
  std::string FUrlIBGE = kUrlIBGEPadrao;
};

// Splits 8-bit text into lines (CR LF, LF or CR); bytes that are not UTF-8
// are taken as Windows-1252.
std::vector<std::string> TextoParaLinhas(const std::string& bytes);

}  // namespace zelt
