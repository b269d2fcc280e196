/*
 * Checks the GNRE configuration tree against its persisted form. The checks cover the
 * GNRE-specific groups and section, the defaults, an INI round trip with scrambled passwords, keys
 * that are missing or invalid, Assign, and loading a parameter file. Preencher moves every
 * persisted setting off its default, so a key dropped on write or read shows up as a difference.
 * TextoIni turns a whole tree into one string, so two trees compare with a single equality. Each
 * fixture gets a temporary program folder and a fixed clock from AmbienteTeste, and a FakeOwner
 * that records every value the tree forwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FakeOwner.h"
#include "common/Base64.h"
#include "common/IniFile.h"
#include "services/Configuracoes.h"
#include "services/SenhaEmbaralhada.h"

using namespace zelt;
using namespace zelt::testing;

namespace {

// A tree in which every persisted setting differs from its default.
void Preencher(TConfiguracoesGNRE& c, const std::string& pasta) {
  auto& g = c.Geral();
  g.SetSSLLib(TSSLLib::libWinCrypt);
  // WinINet is not the HTTP part of the WinCrypt preset, so from here on SSLLib reads libCustom.
  // That is why the round trip expects libCustom back and finds no SSLLib key in the file.
  g.SetSSLHttpLib(TSSLHttpLib::httpWinINet);
  g.SetFormaEmissao(TTipoEmissao::teFSDA);
  g.SetSalvar(false);
  g.SetExibirErroSchema(false);
  // The format contains %TAG% and %MSG%, so it is stored as given and not replaced by the default
  // format.
  g.SetFormatoAlerta("%TAG% -> %MSG%");
  g.SetRetirarAcentos(false);
  g.SetRetirarEspacos(false);
  g.SetIdentarXML(true);
  g.SetValidarDigest(false);
  g.SetVersaoDF(TVersaoGNRE::ve200);

  auto& w = c.WebServices();
  w.SetUF("PE");
  // Production is written as Ambiente=0 in the GNRe section.
  w.SetAmbiente(TTipoAmbiente::taProducao);
  w.SetVisualizar(true);
  w.SetSalvar(true);
  w.SetAguardarConsultaRet(3000);
  w.SetTentativas(8);
  w.SetIntervaloTentativas(2500);
  w.SetAjustaAguardaConsultaRet(true);
  w.SetTimeOut(12000);
  w.SetTimeOutPorThread(true);
  w.SetProxyHost("proxy.local");
  w.SetProxyPort("3128");
  w.SetProxyUser("ana");
  // The semicolon, equals sign and brackets are INI syntax; the file keeps the password only
  // because it is written Base64-encoded.
  w.SetProxyPass("pr0xy;=[pass]");
  w.SetSSLType(TSSLType::LT_TLSv1_3);
  // The leading and trailing blanks check that the writer and reader do not trim this value.
  w.SetQuebradeLinha(" ; ");  // blanks must survive the file
  w.TimeZoneConf() = TTimeZoneConf{TTimeZoneModo::tzManual, "-03:00"};

  auto& ce = c.Certificados();
  ce.SetURLPFX("https://127.0.0.1/c.pfx");
  ce.SetArquivoPFX(pasta + "cert.pfx");
  // The explicit length of 6 keeps the embedded zero byte, which a plain C-string constructor
  // would cut off. The newline also tests the Base64 encoding.
  ce.SetDadosPFX(std::string("\x30\x82\x00\xFF\n=", 6));
  ce.SetSenha("s3nh@ çá");
  // The file expects NumeroSerie=ABCD01, so the value is stored upper-cased with its blanks
  // removed.
  ce.SetNumeroSerie("ab cd 01");
  ce.SetVerificarValidade(false);

  auto& a = c.Arquivos();
  // The file expects a trailing slash on PathSalvar. PathGNRE, set below in the same way, is
  // written without one.
  a.SetPathSalvar(pasta + "salvar");
  a.SetPathSchemas(pasta + "schemas");
  a.SetIniServicos(pasta + "servicos.ini");
  a.SetSalvar(false);
  a.SetAdicionarLiteral(true);
  a.SetSepararPorCNPJ(true);
  a.SetSepararPorIE(true);
  a.SetSepararPorModelo(true);
  a.SetSepararPorAno(true);
  // The round-trip table expects SepararPorMes=1 in the file, although only SepararPorDia is set
  // here.
  a.SetSepararPorDia(true);
  // The true flag is written as Download.SepararPorNome=1.
  a.DownloadDFe() = TDownloadConf{pasta + "down", true};
  a.SetEmissaoPathGNRE(true);
  a.SetSalvarApenasGNREProcessadas(true);
  a.SetPathGNRE(pasta + "GNRE");
  a.SetPathArqTXT(pasta + "txt");
  a.SetSalvarTXT(true);

  c.RespTec().SetIdCSRT(7);
  c.RespTec().SetCSRT("CSRT-123");
}

// This uses only what GravarIni writes. Anything it leaves out, such as OrdenacaoPath or Params,
// is not compared, so those get separate checks.
std::string TextoIni(const TConfiguracoes& c) {
  IniFile ini;
  c.GravarIni(ini);
  return ini.Text();
}

// Members are built in declaration order. The program folder and clock are set before conf is
// built, and conf's default services file depends on that folder. The owner also exists before
// conf takes its address, and conf is destroyed first.
class ConfiguracoesTest : public ::testing::Test {
 protected:
  AmbienteTeste ambiente;
  FakeOwner owner;
  TConfiguracoesGNRE conf{&owner};
};

TEST_F(ConfiguracoesTest, GnreRootUsesItsOwnGroupsSectionAndTable) {
  EXPECT_EQ(conf.SessaoIni(), "GNRe");
  EXPECT_EQ(conf.WebServices().NomeRecurso(), "ZeltGNREServicos");
  // The static_cast reaches the accessor declared on the base class. The dynamic_cast then proves
  // that the object it returns is the GNRE subclass.
  EXPECT_NE(dynamic_cast<TGeralConfGNRE*>(&static_cast<TConfiguracoes&>(conf).Geral()), nullptr);
  EXPECT_NE(dynamic_cast<TArquivosConfGNRE*>(&static_cast<TConfiguracoes&>(conf).Arquivos()), nullptr);

  // A root built without an owner has an empty section name and the plain group types.
  TConfiguracoes generica;
  EXPECT_EQ(generica.SessaoIni(), "");
  EXPECT_EQ(dynamic_cast<TGeralConfGNRE*>(&generica.Geral()), nullptr);
}

TEST_F(ConfiguracoesTest, DefaultsOfANewTree) {
  const auto& g = conf.Geral();
  EXPECT_EQ(g.SSLLib(), TSSLLib::libNone);
  // The numeric code of the default issuing form is 1; teOffLine gives 9 in GeralConfTest.
  EXPECT_EQ(g.FormaEmissaoCodigo(), 1);
  EXPECT_TRUE(g.Salvar() && g.ExibirErroSchema() && g.RetirarAcentos() && g.RetirarEspacos() &&
              g.ValidarDigest());
  EXPECT_FALSE(g.IdentarXML());
  EXPECT_EQ(g.VersaoDF(), TVersaoGNRE::ve100);
  const auto& w = conf.WebServices();
  EXPECT_EQ(w.UF(), "SP");
  EXPECT_EQ(w.UFCodigo(), 35);
  EXPECT_EQ(w.Ambiente(), TTipoAmbiente::taHomologacao);
  // Homologação has code 2 and production has code 1, as checked in WebServicesConfTest.
  EXPECT_EQ(w.AmbienteCodigo(), 2);
  EXPECT_EQ(w.Tentativas(), 5);
  EXPECT_EQ(w.IntervaloTentativas(), 1000u);
  EXPECT_EQ(w.AguardarConsultaRet(), 0u);
  EXPECT_EQ(w.TimeOut(), 5000);
  EXPECT_EQ(w.SSLType(), TSSLType::LT_TLSv1_2);
  EXPECT_EQ(w.QuebradeLinha(), "|");
  EXPECT_FALSE(w.Salvar() || w.Visualizar() || w.TimeOutPorThread());
  EXPECT_TRUE(conf.Certificados().VerificarValidade());
  EXPECT_TRUE(conf.Arquivos().Salvar());
  // Building a tree forwards none of its defaults to the owner.
  EXPECT_TRUE(owner.Chamadas.empty());
}

TEST_F(ConfiguracoesTest, IniWrittenAndReadBackGivesAnEqualTree) {
  // The key has to be in place before GravarIni, because it scrambles both passwords.
  conf.SetChaveCryptINI("chave-ini");
  Preencher(conf, ambiente.Dir());
  IniFile ini;
  conf.GravarIni(ini);

  // Where the keys go, and how the passwords are written.
  struct Chave {
    const char* secao;
    const char* chave;
    std::string valor;
  };
  // The library parts are written as enum numbers under DFe, while SSLLib is left out. Both
  // passwords are written as Base64 of the text scrambled with the INI key.
  const Chave chaves[] = {
      {"DFe", "SSLCryptLib", "3"},
      {"DFe", "SSLHttpLib", "1"},
      {"DFe", "SSLXmlSignLib", "4"},
      {"DFe", "UF", "PE"},
      {"DFe", "TimeZone.Modo", "1"},
      {"DFe", "TimeZone.Str", "-03:00"},
      {"DFe", "NumeroSerie", "ABCD01"},
      {"DFe", "VerificarValidade", "0"},
      {"DFe", "DadosPFX", EncodeBase64(std::string("\x30\x82\x00\xFF\n=", 6))},
      {"DFe", "Senha", EncodeBase64(EmbaralharTexto("s3nh@ çá", "chave-ini"))},
      {"Proxy", "Servidor", "proxy.local"},
      {"Proxy", "Senha", EncodeBase64(EmbaralharTexto("pr0xy;=[pass]", "chave-ini"))},
      {"GNRe", "FormaEmissao", "4"},
      {"GNRe", "SalvarGer", "0"},
      {"GNRe", "VersaoDF", "1"},
      {"GNRe", "Ambiente", "0"},
      {"GNRe", "SalvarWS", "1"},
      {"GNRe", "Timeout", "12000"},
      {"GNRe", "IntervaloTentativas", "2500"},
      {"GNRe", "SSLType", "6"},
      {"GNRe", "SalvarArq", "0"},
      {"GNRe", "PathSalvar", ambiente.Dir() + "salvar/"},
      {"GNRe", "SepararPorMes", "1"},
      {"GNRe", "Download.SepararPorNome", "1"},
      {"GNRe", "PathGNRE", ambiente.Dir() + "GNRE"},
      {"GNRe", "IdCSRT", "7"},
  };
  // The "<ausente>" fallback makes a missing key fail with a visible value, instead of matching an
  // expected empty string.
  for (const Chave& k : chaves)
    EXPECT_EQ(ini.ReadString(k.secao, k.chave, "<ausente>"), k.valor) << k.secao << "/" << k.chave;
  EXPECT_FALSE(ini.ValueExists("DFe", "SSLLib"));

  // Read back through the file, into a tree whose facade records what it gets.
  const std::string arquivo = ambiente.Dir() + "conf.ini";
  // Going through a real file also tests how the blanks and non-ASCII bytes survive saving and
  // loading.
  ini.SaveToFile(arquivo);
  FakeOwner owner2;
  TConfiguracoesGNRE lida{&owner2};
  // Without the same key the scrambled passwords could not be restored.
  lida.SetChaveCryptINI("chave-ini");
  lida.LerIni(IniFile(arquivo));

  EXPECT_EQ(TextoIni(lida), TextoIni(conf));
  EXPECT_EQ(lida.Certificados().Senha(), "s3nh@ çá");
  EXPECT_EQ(lida.WebServices().ProxyPass(), "pr0xy;=[pass]");
  EXPECT_EQ(lida.Certificados().DadosPFX(), std::string("\x30\x82\x00\xFF\n=", 6));
  EXPECT_EQ(lida.Geral().SSLLib(), TSSLLib::libCustom);
  EXPECT_EQ(lida.WebServices().UFCodigo(), 26);
  EXPECT_TRUE(lida.Arquivos().SepararPorDia());
  EXPECT_EQ(lida.WebServices().TimeZoneConf(), (TTimeZoneConf{TTimeZoneModo::tzManual, "-03:00"}));
  EXPECT_EQ(lida.RespTec().CSRT(), "CSRT-123");
  // Reading pushes the restored passwords and timeout to the owner. std::find is used because
  // other calls are recorded as well.
  const std::vector<std::string> encaminhados{"Senha=s3nh@ çá", "ProxyPass=pr0xy;=[pass]", "TimeOut=12000"};
  for (const std::string& e : encaminhados)
    EXPECT_NE(std::find(owner2.Chamadas.begin(), owner2.Chamadas.end(), e), owner2.Chamadas.end()) << e;
}

TEST_F(ConfiguracoesTest, PasswordsWithoutAnIniKey) {
  Preencher(conf, ambiente.Dir());
  IniFile ini;
  conf.GravarIni(ini);
  // The certificate password goes in plain Base64; the proxy one is scrambled with the host.
  EXPECT_EQ(ini.ReadString("DFe", "Senha", ""), EncodeBase64("s3nh@ çá"));
  EXPECT_EQ(ini.ReadString("Proxy", "Senha", ""),
            EncodeBase64(EmbaralharTexto("pr0xy;=[pass]", "proxy.local")));

  TConfiguracoesGNRE lida{&owner};
  // The file's certificate password is rewritten, scrambled with the blank key, and still reads
  // back. So a blank key is still applied to that password, while the proxy password written with
  // the host still decodes.
  lida.SetChaveCryptINI("   ");  // blank: still the proxy host for the proxy password
  ini.WriteString("DFe", "Senha", EncodeBase64(EmbaralharTexto("s3nh@ çá", "   ")));
  lida.LerIni(ini);
  EXPECT_EQ(lida.Certificados().Senha(), "s3nh@ çá");
  EXPECT_EQ(lida.WebServices().ProxyPass(), "pr0xy;=[pass]");
}

TEST_F(ConfiguracoesTest, MissingOrBadKeysKeepTheCurrentValues) {
  Preencher(conf, ambiente.Dir());
  const std::string antes = TextoIni(conf);
  // Clearing the calls here leaves only those made by the LerIni below.
  owner.Chamadas.clear();
  // Every value is invalid. SSLCryptLib is out of range, xx is no UF, Senha is not Base64,
  // Tentativas is not a number, and SSLType and AguardarConsultaRet are negative. The two adjacent
  // literals join into "-1".
  conf.LerIni(
      IniFile::FromText("[DFe]\nSSLCryptLib=9\nUF=xx\nSenha=%%%\n[GNRe]\nTentativas=abc\nSSLType=-"
                        "1\nAguardarConsultaRet=-5\n"));
  EXPECT_EQ(TextoIni(conf), antes);
  // Re-applying the library parts forwards them again, nothing else changed.
  EXPECT_EQ(owner.Chamadas, (std::vector<std::string>{"SSLCryptLib=3", "SSLHttpLib=1", "SSLXmlSignLib=4"}));
}

TEST_F(ConfiguracoesTest, WithoutSessaoIniOnlyTheSharedSectionsAreUsed) {
  TConfiguracoes generica;
  IniFile ini;
  generica.GravarIni(ini);
  // With an empty section name, only the shared DFe and Proxy sections are written.
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"DFe", "Proxy"}));
}

TEST_F(ConfiguracoesTest, AssignCopiesThroughTheSetters) {
  Preencher(conf, ambiente.Dir());
  // OrdenacaoPath and Params are not in the INI text, so they are set and compared directly.
  conf.Arquivos().OrdenacaoPath() = {{TTagOrdenacaoPath::opIE}, {TTagOrdenacaoPath::opCNPJ}};
  conf.WebServices().SetParams({"[GNRE_PE_H]", "GnreRecepcao=http://127.0.0.1/"});

  FakeOwner owner2;
  TConfiguracoesGNRE copia{&owner2};
  // These prior values show whether Assign replaces them. The OrdenacaoPath list must come out
  // equal, not appended to.
  copia.RespTec().SetCSRT("fica");
  copia.Arquivos().OrdenacaoPath() = {{TTagOrdenacaoPath::opModelo}};
  copia.Assign(conf);

  // The GNRE root leaves RespTec untouched, so it is set by hand before the text comparison.
  copia.RespTec().SetIdCSRT(7);  // RespTec is not copied by the GNRE root
  copia.RespTec().SetCSRT("CSRT-123");
  EXPECT_EQ(TextoIni(copia), TextoIni(conf));
  EXPECT_EQ(copia.Arquivos().OrdenacaoPath(), conf.Arquivos().OrdenacaoPath());
  EXPECT_EQ(copia.WebServices().Params(), conf.WebServices().Params());
  EXPECT_EQ(copia.WebServices().TimeZoneConf(), conf.WebServices().TimeZoneConf());
  EXPECT_EQ(copia.Certificados().Senha(), "s3nh@ çá");
  // Assign goes through the setters, so owner2 receives the forwarded values. The series number
  // arrives already normalized.
  const std::vector<std::string> encaminhados{"Senha=s3nh@ çá", "NumeroSerie=ABCD01", "ProxyHost=proxy.local",
                                              "SSLHttpLib=1"};
  for (const std::string& e : encaminhados)
    EXPECT_NE(std::find(owner2.Chamadas.begin(), owner2.Chamadas.end(), e), owner2.Chamadas.end()) << e;

  TConfiguracoes generica1, generica2;
  generica1.RespTec().SetCSRT("copiado");
  generica2.Assign(generica1);
  // The generic root, unlike the GNRE one, does copy RespTec.
  EXPECT_EQ(generica2.RespTec().CSRT(), "copiado");
}

TEST_F(ConfiguracoesTest, LerParamsNeedsAnExistingFile) {
  // This value must survive the failed load below.
  conf.WebServices().SetParams({"[antes]"});
  const std::string faltando = ambiente.Dir() + "nao-existe.ini";
  try {
    conf.LerParams(faltando);
    FAIL() << "no exception";
  } catch (const EZeltDFeException& e) {
    EXPECT_STREQ(e.what(), ("Arquivo de Parâmetro não encontrado: " + faltando).c_str());
  }
  EXPECT_EQ(conf.WebServices().Params(), std::vector<std::string>{"[antes]"});

  const std::string arquivo = ambiente.Dir() + "params.ini";
  // The temporary stream is flushed and closed at the end of this statement, before LerParams
  // opens the file.
  std::ofstream(arquivo, std::ios::binary) << "[GNRE_PE_P]\nGnreRecepcao=http://127.0.0.1:1/\n";
  conf.LerParams(arquivo);
  // Each line of the file becomes one entry of Params.
  EXPECT_EQ(conf.WebServices().Params(),
            (std::vector<std::string>{"[GNRE_PE_P]", "GnreRecepcao=http://127.0.0.1:1/"}));
}

}  // namespace
