/*
 * Keeps the SSL library preset and its three parts in step, and stores the general settings in an
 * INI file. Setting a preset writes the three parts from the table. Setting a part forwards it to
 * the security facade, stores it and recomputes the preset from the table, falling back to
 * libCustom. The SSL parts go to the shared DFe section, and the other options go only to the
 * owner's session section when it has one. The GNRE variant adds the layout version.
 */
#include "services/GeralConf.h"

#include <array>
#include <tuple>

#include "common/ConfUtil.h"
#include "common/ISSLForwarding.h"
#include "services/Configuracoes.h"

namespace zelt {
namespace {

// One table row per preset, holding the part values that preset implies.
struct Preset {
  TSSLLib Lib;
  TSSLCryptLib Crypt;
  TSSLHttpLib Http;
  TSSLXmlSignLib XmlSign;
};

// libCustom has no row: it leaves the parts as they are.
constexpr std::array<Preset, 5> kPresets{{
    {TSSLLib::libNone, TSSLCryptLib::cryNone, TSSLHttpLib::httpNone, TSSLXmlSignLib::xsNone},
    {TSSLLib::libOpenSSL, TSSLCryptLib::cryOpenSSL, TSSLHttpLib::httpOpenSSL, TSSLXmlSignLib::xsLibXml2},
    {TSSLLib::libCapicom, TSSLCryptLib::cryCapicom, TSSLHttpLib::httpWinINet, TSSLXmlSignLib::xsMsXmlCapicom},
    {TSSLLib::libCapicomSoap, TSSLCryptLib::cryCapicom, TSSLHttpLib::httpIndy,
     TSSLXmlSignLib::xsMsXmlCapicom},
    {TSSLLib::libWinCrypt, TSSLCryptLib::cryWinCrypt, TSSLHttpLib::httpWinHttp, TSSLXmlSignLib::xsLibXml2},
}};

// FormatoAlerta accepts a stored template only if it holds at least one of these placeholders.
constexpr std::array<std::string_view, 5> kMarcadores{"%TAGNIVEL%", "%TAG%", "%ID%", "%MSG%", "%DESCRICAO%"};

}  // namespace

TGeralConf::TGeralConf(TConfiguracoes& AOwner) : fpConfiguracoes(AOwner) {}

void TGeralConf::SetSSLLib(TSSLLib AValue) {
  const Preset* preset = nullptr;
  for (const Preset& p : kPresets)
    if (p.Lib == AValue) preset = &p;
  if (AValue != TSSLLib::libCustom && !preset) return;  // not an ordinal of TSSLLib

  if (preset) {
    const auto antes = std::tuple(FSSLCryptLib, FSSLHttpLib, FSSLXmlSignLib);
    // Blocks the recomputation each part setter would run, so the preset is not rewritten from a
    // half-applied row.
    FCalculandoSSLLib = true;
    try {
      SetSSLCryptLib(preset->Crypt);
      SetSSLHttpLib(preset->Http);
      SetSSLXmlSignLib(preset->XmlSign);
    } catch (...) {
      // Parts set before the refusal stay; SSLLib must then describe them.
      FCalculandoSSLLib = false;
      // If a later part is refused after an earlier one changed, the parts no longer match the old
      // preset, so SSLLib is recomputed to the matching row or to libCustom.
      if (antes != std::tuple(FSSLCryptLib, FSSLHttpLib, FSSLXmlSignLib)) RecalcularSSLLib();
      throw;
    }
    FCalculandoSSLLib = false;
  }
  // For libCustom the parts stay as they were and only the preset changes.
  FSSLLib = AValue;
}

void TGeralConf::SetSSLCryptLib(TSSLCryptLib AValue) {
  // The facade is called before the field is stored, so a value it refuses by throwing is never
  // stored.
  if (ISSLForwarding* ssl = fpConfiguracoes.SSLForwarding()) ssl->SetSSLCryptLib(AValue);
  FSSLCryptLib = AValue;
  RecalcularSSLLib();
}

void TGeralConf::SetSSLHttpLib(TSSLHttpLib AValue) {
  if (ISSLForwarding* ssl = fpConfiguracoes.SSLForwarding()) ssl->SetSSLHttpLib(AValue);
  FSSLHttpLib = AValue;
  RecalcularSSLLib();
}

void TGeralConf::SetSSLXmlSignLib(TSSLXmlSignLib AValue) {
  if (ISSLForwarding* ssl = fpConfiguracoes.SSLForwarding()) ssl->SetSSLXmlSignLib(AValue);
  FSSLXmlSignLib = AValue;
  RecalcularSSLLib();
}

void TGeralConf::RecalcularSSLLib() {
  if (FCalculandoSSLLib) return;
  FSSLLib = TSSLLib::libCustom;
  for (const Preset& p : kPresets)
    if (p.Crypt == FSSLCryptLib && p.Http == FSSLHttpLib && p.XmlSign == FSSLXmlSignLib) FSSLLib = p.Lib;
}

std::string TGeralConf::FormatoAlerta() const {
  for (std::string_view m : kMarcadores)
    if (FFormatoAlerta.find(m) != std::string::npos) return FFormatoAlerta;
  // An empty or placeholder-free template yields the default.
  return kFormatoAlertaPadrao;
}

void TGeralConf::Assign(const TGeralConf& Source) {
  // The parts first, then the preset: a libCustom source stays libCustom
  // even when its parts match a preset.
  SetSSLCryptLib(Source.SSLCryptLib());
  SetSSLHttpLib(Source.SSLHttpLib());
  SetSSLXmlSignLib(Source.SSLXmlSignLib());
  SetSSLLib(Source.SSLLib());
  SetFormaEmissao(Source.FormaEmissao());
  SetSalvar(Source.Salvar());
  SetExibirErroSchema(Source.ExibirErroSchema());
  SetFormatoAlerta(Source.FormatoAlerta());
  SetRetirarAcentos(Source.RetirarAcentos());
  SetRetirarEspacos(Source.RetirarEspacos());
  SetIdentarXML(Source.IdentarXML());
  SetValidarDigest(Source.ValidarDigest());
}

void TGeralConf::GravarIni(IniFile& AIni) const {
  // No SSLLib key is written; it is derived again from the three parts when they are read back.
  conf::GravarEnum(AIni, conf::kSecaoDFe, "SSLCryptLib", FSSLCryptLib);
  conf::GravarEnum(AIni, conf::kSecaoDFe, "SSLHttpLib", FSSLHttpLib);
  conf::GravarEnum(AIni, conf::kSecaoDFe, "SSLXmlSignLib", FSSLXmlSignLib);

  const std::string& sessao = fpConfiguracoes.SessaoIni();
  // Without a session name only the SSL parts are written.
  if (sessao.empty()) return;
  conf::GravarEnum(AIni, sessao, "FormaEmissao", FFormaEmissao);
  AIni.WriteBool(sessao, "SalvarGer", FSalvar);
  AIni.WriteBool(sessao, "ExibirErroSchema", FExibirErroSchema);
  // The effective template is written, so a placeholder-free one is saved as the default.
  AIni.WriteString(sessao, "FormatoAlerta", FormatoAlerta());
  AIni.WriteBool(sessao, "RetirarAcentos", FRetirarAcentos);
  AIni.WriteBool(sessao, "RetirarEspacos", FRetirarEspacos);
  AIni.WriteBool(sessao, "IdentarXML", FIdentarXML);
  AIni.WriteBool(sessao, "ValidarDigest", FValidarDigest);
}

void TGeralConf::LerIni(const IniFile& AIni) {
  // Read through the setters so each part reaches the facade and the preset is recomputed; a
  // missing key keeps the current value.
  SetSSLCryptLib(conf::LerEnum(AIni, conf::kSecaoDFe, "SSLCryptLib", FSSLCryptLib));
  SetSSLHttpLib(conf::LerEnum(AIni, conf::kSecaoDFe, "SSLHttpLib", FSSLHttpLib));
  SetSSLXmlSignLib(conf::LerEnum(AIni, conf::kSecaoDFe, "SSLXmlSignLib", FSSLXmlSignLib));

  const std::string& sessao = fpConfiguracoes.SessaoIni();
  if (sessao.empty()) return;
  // The remaining options are assigned directly, without their setters.
  FFormaEmissao = conf::LerEnum(AIni, sessao, "FormaEmissao", FFormaEmissao);
  FSalvar = AIni.ReadBool(sessao, "SalvarGer", FSalvar);
  FExibirErroSchema = AIni.ReadBool(sessao, "ExibirErroSchema", FExibirErroSchema);
  FFormatoAlerta = AIni.ReadString(sessao, "FormatoAlerta", FormatoAlerta());
  FRetirarAcentos = AIni.ReadBool(sessao, "RetirarAcentos", FRetirarAcentos);
  FRetirarEspacos = AIni.ReadBool(sessao, "RetirarEspacos", FRetirarEspacos);
  FIdentarXML = AIni.ReadBool(sessao, "IdentarXML", FIdentarXML);
  FValidarDigest = AIni.ReadBool(sessao, "ValidarDigest", FValidarDigest);
}

void TGeralConfGNRE::Assign(const TGeralConf& Source) {
  TGeralConf::Assign(Source);
  // VersaoDF is copied only from another GNRE configuration; a plain TGeralConf source leaves it
  // unchanged.
  if (const auto* gnre = dynamic_cast<const TGeralConfGNRE*>(&Source)) SetVersaoDF(gnre->VersaoDF());
}

void TGeralConfGNRE::GravarIni(IniFile& AIni) const {
  TGeralConf::GravarIni(AIni);
  const std::string& sessao = fpConfiguracoes.SessaoIni();
  if (!sessao.empty()) conf::GravarEnum(AIni, sessao, "VersaoDF", VersaoDF());
}

void TGeralConfGNRE::LerIni(const IniFile& AIni) {
  TGeralConf::LerIni(AIni);
  const std::string& sessao = fpConfiguracoes.SessaoIni();
  if (!sessao.empty()) SetVersaoDF(conf::LerEnum(AIni, sessao, "VersaoDF", VersaoDF()));
}

}  // namespace zelt
