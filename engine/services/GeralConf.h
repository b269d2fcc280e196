#pragma once
// General settings: security libraries, emission form, XML writing options.
#include <string>

#include "common/TiposConfiguracao.h"

namespace zelt {

class IniFile;
class TConfiguracoes;

class TGeralConf {
 public:
  static constexpr const char* kFormatoAlertaPadrao = "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";

  explicit TGeralConf(TConfiguracoes& AOwner);
  virtual ~TGeralConf() = default;
  TGeralConf(const TGeralConf&) = delete;
  TGeralConf& operator=(const TGeralConf&) = delete;

  virtual void Assign(const TGeralConf& Source);
  virtual void GravarIni(IniFile& AIni) const;
  virtual void LerIni(const IniFile& AIni);

  // Library preset: sets the three parts below; libCustom leaves them alone.
  TSSLLib SSLLib() const { return FSSLLib; }
  void SetSSLLib(TSSLLib AValue);
  // Each part is forwarded to the security facade, then SSLLib follows it.
  TSSLCryptLib SSLCryptLib() const { return FSSLCryptLib; }
  void SetSSLCryptLib(TSSLCryptLib AValue);
  TSSLHttpLib SSLHttpLib() const { return FSSLHttpLib; }
  void SetSSLHttpLib(TSSLHttpLib AValue);
  TSSLXmlSignLib SSLXmlSignLib() const { return FSSLXmlSignLib; }
  void SetSSLXmlSignLib(TSSLXmlSignLib AValue);

  TTipoEmissao FormaEmissao() const { return FFormaEmissao; }
  void SetFormaEmissao(TTipoEmissao AValue) { FFormaEmissao = AValue; }
  int FormaEmissaoCodigo() const { return static_cast<int>(FFormaEmissao) + 1; }

  // Save the data part of each request and the extracted reply.
  bool Salvar() const { return FSalvar; }
  void SetSalvar(bool AValue) { FSalvar = AValue; }
  bool ExibirErroSchema() const { return FExibirErroSchema; }
  void SetExibirErroSchema(bool AValue) { FExibirErroSchema = AValue; }
  // The stored template when it holds a placeholder, the default one otherwise.
  std::string FormatoAlerta() const;
  void SetFormatoAlerta(const std::string& AValue) { FFormatoAlerta = AValue; }
  bool RetirarAcentos() const { return FRetirarAcentos; }
  void SetRetirarAcentos(bool AValue) { FRetirarAcentos = AValue; }
  bool RetirarEspacos() const { return FRetirarEspacos; }
  void SetRetirarEspacos(bool AValue) { FRetirarEspacos = AValue; }
  bool IdentarXML() const { return FIdentarXML; }
  void SetIdentarXML(bool AValue) { FIdentarXML = AValue; }
  bool ValidarDigest() const { return FValidarDigest; }
  void SetValidarDigest(bool AValue) { FValidarDigest = AValue; }

 protected:
  TConfiguracoes& fpConfiguracoes;

 private:
  void RecalcularSSLLib();

  TSSLLib FSSLLib = TSSLLib::libNone;
  TSSLCryptLib FSSLCryptLib = TSSLCryptLib::cryNone;
  TSSLHttpLib FSSLHttpLib = TSSLHttpLib::httpNone;
  TSSLXmlSignLib FSSLXmlSignLib = TSSLXmlSignLib::xsNone;
  bool FCalculandoSSLLib = false;  // presets being applied: no reverse calculation
  TTipoEmissao FFormaEmissao = TTipoEmissao::teNormal;
  bool FSalvar = true;
  bool FExibirErroSchema = true;
  std::string FFormatoAlerta = kFormatoAlertaPadrao;
  bool FRetirarAcentos = true;
  bool FRetirarEspacos = true;
  bool FIdentarXML = false;
  bool FValidarDigest = true;
};

class TGeralConfGNRE : public TGeralConf {
 public:
  using TGeralConf::TGeralConf;

  void Assign(const TGeralConf& Source) override;
  void GravarIni(IniFile& AIni) const override;
  void LerIni(const IniFile& AIni) override;

  // GNRE layout version: selects the lot layout and the service version.
  TVersaoGNRE VersaoDF() const { return FVersaoDF; }
  void SetVersaoDF(TVersaoGNRE AValue) { FVersaoDF = AValue; }

 private:
  TVersaoGNRE FVersaoDF = TVersaoGNRE::ve100;
};

}  // namespace zelt
