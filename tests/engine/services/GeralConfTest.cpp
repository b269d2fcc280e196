/*
 * Tests for the general settings group. They check how an SSLLib preset expands into crypt, HTTP
 * and XML-signing parts and forwards each in turn. They check how changing one part turns SSLLib
 * into libCustom, or back into a preset when the parts match one again. They check how a refused
 * part stops a change partway, how FormatoAlerta falls back to its default, and that presets still
 * apply without an owner.
 */
#include <gtest/gtest.h>

#include "FakeOwner.h"
#include "services/Configuracoes.h"

using namespace zelt;
using namespace zelt::testing;

namespace {

class GeralConfTest : public ::testing::Test {
 protected:
  AmbienteTeste ambiente;
  FakeOwner owner;
  TConfiguracoesGNRE conf{&owner};
  // The reference is bound after conf because members are initialized in declaration order.
  TGeralConfGNRE& geral = conf.Geral();
};

struct PresetCase {
  TSSLLib lib;
  TSSLCryptLib crypt;
  TSSLHttpLib http;
  TSSLXmlSignLib xmlSign;
};

class SSLLibPreset : public GeralConfTest, public ::testing::WithParamInterface<PresetCase> {};

TEST_P(SSLLibPreset, SetsThePartsInOrderAndForwardsEach) {
  const PresetCase c = GetParam();
  // libCustom keeps the current parts, here the defaults. For the libNone case those already match
  // the preset, yet three calls are still expected, so a preset forwards every part even when it
  // is unchanged.
  geral.SetSSLLib(TSSLLib::libCustom);  // start from something other than the preset
  owner.Chamadas.clear();
  geral.SetSSLLib(c.lib);
  EXPECT_EQ(geral.SSLLib(), c.lib);
  EXPECT_EQ(geral.SSLCryptLib(), c.crypt);
  EXPECT_EQ(geral.SSLHttpLib(), c.http);
  EXPECT_EQ(geral.SSLXmlSignLib(), c.xmlSign);
  const std::vector<std::string> esperado{"SSLCryptLib=" + std::to_string(static_cast<int>(c.crypt)),
                                          "SSLHttpLib=" + std::to_string(static_cast<int>(c.http)),
                                          "SSLXmlSignLib=" + std::to_string(static_cast<int>(c.xmlSign))};
  // The parts are forwarded in this fixed order: crypt, HTTP, then XML signing.
  EXPECT_EQ(owner.Chamadas, esperado);
}

INSTANTIATE_TEST_SUITE_P(Presets, SSLLibPreset,
                         ::testing::Values(PresetCase{TSSLLib::libNone, TSSLCryptLib::cryNone,
                                                      TSSLHttpLib::httpNone, TSSLXmlSignLib::xsNone},
                                           PresetCase{TSSLLib::libOpenSSL, TSSLCryptLib::cryOpenSSL,
                                                      TSSLHttpLib::httpOpenSSL, TSSLXmlSignLib::xsLibXml2},
                                           PresetCase{TSSLLib::libCapicom, TSSLCryptLib::cryCapicom,
                                                      TSSLHttpLib::httpWinINet,
                                                      TSSLXmlSignLib::xsMsXmlCapicom},
                                           PresetCase{TSSLLib::libCapicomSoap, TSSLCryptLib::cryCapicom,
                                                      TSSLHttpLib::httpIndy, TSSLXmlSignLib::xsMsXmlCapicom},
                                           PresetCase{TSSLLib::libWinCrypt, TSSLCryptLib::cryWinCrypt,
                                                      TSSLHttpLib::httpWinHttp, TSSLXmlSignLib::xsLibXml2}));

TEST_F(GeralConfTest, ChangingOnePartTurnsToCustomAndBack) {
  geral.SetSSLLib(TSSLLib::libWinCrypt);
  // WinINet differs from the WinCrypt preset's HTTP part, so SSLLib becomes libCustom.
  geral.SetSSLHttpLib(TSSLHttpLib::httpWinINet);
  EXPECT_EQ(geral.SSLLib(), TSSLLib::libCustom);
  // Putting the preset's HTTP part back lets the reverse lookup find libWinCrypt again.
  geral.SetSSLHttpLib(TSSLHttpLib::httpWinHttp);
  EXPECT_EQ(geral.SSLLib(), TSSLLib::libWinCrypt);

  // libCustom itself keeps the parts and is kept until a part changes.
  owner.Chamadas.clear();
  geral.SetSSLLib(TSSLLib::libCustom);
  EXPECT_EQ(geral.SSLLib(), TSSLLib::libCustom);
  EXPECT_EQ(geral.SSLCryptLib(), TSSLCryptLib::cryWinCrypt);
  EXPECT_TRUE(owner.Chamadas.empty());
}

TEST_F(GeralConfTest, RefusedLibraryKeepsThePreviousChoice) {
  owner.CryptRecusados = {static_cast<int>(TSSLCryptLib::cryCapicom)};
  geral.SetSSLLib(TSSLLib::libWinCrypt);
  EXPECT_THROW(geral.SetSSLCryptLib(TSSLCryptLib::cryCapicom), EZeltDFeException);
  // The crypt part is applied first and is refused here, so no part changes and the preset is not
  // taken.
  EXPECT_THROW(geral.SetSSLLib(TSSLLib::libCapicom), EZeltDFeException);
  EXPECT_EQ(geral.SSLCryptLib(), TSSLCryptLib::cryWinCrypt);
  EXPECT_EQ(geral.SSLHttpLib(), TSSLHttpLib::httpWinHttp);
  EXPECT_EQ(geral.SSLLib(), TSSLLib::libWinCrypt);

  // A refusal after some parts changed leaves SSLLib describing the parts.
  owner.XmlSignRecusados = {static_cast<int>(TSSLXmlSignLib::xsLibXml2)};
  geral.SetSSLLib(TSSLLib::libNone);
  // The OpenSSL preset applies its crypt part and then fails on the refused XML-signing part. The
  // parts now match no preset, so SSLLib reads libCustom.
  EXPECT_THROW(geral.SetSSLLib(TSSLLib::libOpenSSL), EZeltDFeException);
  EXPECT_EQ(geral.SSLCryptLib(), TSSLCryptLib::cryOpenSSL);
  EXPECT_EQ(geral.SSLXmlSignLib(), TSSLXmlSignLib::xsNone);
  EXPECT_EQ(geral.SSLLib(), TSSLLib::libCustom);
  // The reverse calculation works again afterwards.
  geral.SetSSLCryptLib(TSSLCryptLib::cryNone);
  geral.SetSSLHttpLib(TSSLHttpLib::httpNone);
  EXPECT_EQ(geral.SSLLib(), TSSLLib::libNone);
}

TEST_F(GeralConfTest, FormatoAlertaNeedsAPlaceholder) {
  const std::string padrao = "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";
  struct Case {
    const char* stored;
    std::string read;
  };
  // Values containing %MSG%, %TAG% or %DESCRICAO% are kept. Empty text, text with no marker, and
  // the unrecognized %MENSAGEM% all read back as the default.
  const Case cases[] = {
      {"", padrao},           {"Alerta sem marcador", padrao},
      {"%MENSAGEM%", padrao}, {"Erro: %MSG%", "Erro: %MSG%"},
      {"[%TAG%]", "[%TAG%]"}, {"%DESCRICAO%", "%DESCRICAO%"},
  };
  for (const Case& c : cases) {
    geral.SetFormatoAlerta(c.stored);
    EXPECT_EQ(geral.FormatoAlerta(), c.read) << c.stored;
  }
}

TEST(GeralConfSemOwner, NothingIsForwardedAndPresetsStillApply) {
  // A tree built with no owner has nothing to forward to. The setters still apply presets and
  // codes.
  TConfiguracoesGNRE conf;
  conf.Geral().SetSSLLib(TSSLLib::libWinCrypt);
  EXPECT_EQ(conf.Geral().SSLXmlSignLib(), TSSLXmlSignLib::xsLibXml2);
  conf.Geral().SetFormaEmissao(TTipoEmissao::teOffLine);
  // teOffLine has issuing-form code 9.
  EXPECT_EQ(conf.Geral().FormaEmissaoCodigo(), 9);
}

}  // namespace
