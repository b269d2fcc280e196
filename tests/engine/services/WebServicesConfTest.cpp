/*
 * Tests for the web-services group. They cover UF validation and its numeric codes, and the lower
 * limits on retries and retry interval. They check that transport settings are forwarded only when
 * they change. They also cover where the address table comes from: the built-in one, or a
 * non-empty file beside the program that replaces it. Tabela parses the Params lines into an
 * IniFile so tests can look up sections and keys.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include "FakeOwner.h"
#include "TestPaths.h"
#include "common/IniFile.h"
#include "services/Configuracoes.h"

using namespace zelt;
using namespace zelt::testing;

namespace {

class WebServicesConfTest : public ::testing::Test {
 protected:
  AmbienteTeste ambiente;
  FakeOwner owner;
  TConfiguracoesGNRE conf{&owner};
  // The reference is bound after conf because members are initialized in declaration order.
  TWebServicesConf& ws = conf.WebServices();

  // Params holds the table as INI text lines, and SetStrings parses them back.
  IniFile Tabela() const {
    IniFile ini;
    ini.SetStrings(ws.Params());
    return ini;
  }
};

TEST_F(WebServicesConfTest, UFAcceptsOnlyUpperCaseAbbreviations) {
  struct Case {
    const char* uf;
    const char* ufLida;
    int codigo;
  };
  // Applied in order: each rejected value keeps the previous one.
  const Case cases[] = {{"sp", "SP", 35}, {"PE", "PE", 26}, {"Pe", "PE", 26},  {"XX", "PE", 26},
                        {"", "PE", 26},   {"DF", "DF", 53}, {"RO", "RO", 11},  {"TO", "TO", 17},
                        {"MS", "MS", 50}, {"MG", "MG", 31}, {" MG", "MG", 31}, {"RS", "RS", 43},
                        {"GO", "GO", 52}};
  for (const Case& c : cases) {
    ws.SetUF(c.uf);
    EXPECT_EQ(ws.UF(), c.ufLida) << c.uf;
    EXPECT_EQ(ws.UFCodigo(), c.codigo) << c.uf;
  }
}

TEST_F(WebServicesConfTest, RetriesAndIntervalHaveAFloor) {
  // A count below 1 falls back to the default of 5, not to 1.
  const std::pair<int, int> tentativas[] = {{-1, 5}, {0, 5}, {1, 1}, {12, 12}};
  for (auto [dado, lido] : tentativas) {
    ws.SetTentativas(dado);
    EXPECT_EQ(ws.Tentativas(), lido) << dado;
  }
  // Intervals below 1000 are raised to 1000.
  const std::pair<uint32_t, uint32_t> intervalos[] = {{999, 1000}, {0, 1000}, {1000, 1000}, {2500, 2500}};
  for (auto [dado, lido] : intervalos) {
    ws.SetIntervaloTentativas(dado);
    EXPECT_EQ(ws.IntervaloTentativas(), lido) << dado;
  }
}

TEST_F(WebServicesConfTest, TransportSettingsAreForwardedOnlyWhenTheyChange) {
  struct Case {
    const char* nome;
    std::function<void()> definir;
    const char* chamada;
  };
  const Case cases[] = {
      {"ProxyHost", [&] { ws.SetProxyHost("proxy.local"); }, "ProxyHost=proxy.local"},
      {"ProxyPort", [&] { ws.SetProxyPort("3128"); }, "ProxyPort=3128"},
      {"ProxyUser", [&] { ws.SetProxyUser("ana"); }, "ProxyUser=ana"},
      {"ProxyPass", [&] { ws.SetProxyPass("s3nh@"); }, "ProxyPass=s3nh@"},
      {"SSLType", [&] { ws.SetSSLType(TSSLType::LT_TLSv1_3); }, "SSLType=6"},
      {"TimeOut", [&] { ws.SetTimeOut(2500); }, "TimeOut=2500"},
      {"TimeOutPorThread", [&] { ws.SetTimeOutPorThread(true); }, "TimeOutPorThread=1"},
  };
  for (const Case& c : cases) {
    owner.Chamadas.clear();
    // The second call sets the same value again. Exactly one recorded call proves an unchanged
    // value is not forwarded.
    c.definir();
    c.definir();
    EXPECT_EQ(owner.Chamadas, std::vector<std::string>{c.chamada}) << c.nome;
  }
  // The defaults themselves are no change.
  TConfiguracoesGNRE outra{&owner};
  owner.Chamadas.clear();
  outra.WebServices().SetTimeOut(5000);
  outra.WebServices().SetSSLType(TSSLType::LT_TLSv1_2);
  outra.WebServices().SetProxyHost("");
  outra.WebServices().SetUF("PE");
  outra.WebServices().SetAmbiente(TTipoAmbiente::taProducao);
  EXPECT_TRUE(owner.Chamadas.empty());
  EXPECT_EQ(outra.WebServices().AmbienteCodigo(), 1);
}

TEST_F(WebServicesConfTest, BuiltInAddressTableWithoutAFile) {
  // The default services file is the program folder plus the resource name and ".ini". It is
  // asserted because the built-in table is used only when that file is absent.
  ASSERT_EQ(conf.Arquivos().IniServicos(), ambiente.Dir() + "ZeltGNREServicos.ini");
  ws.LerParams();
  const IniFile tabela = Tabela();
  // Production comes first, then homologação.
  EXPECT_EQ(tabela.ReadSections(), (std::vector<std::string>{"GNRE_PE_P", "GNRE_PE_H"}));
  const char* servicos[][2] = {{"GnreRecepcao", "GnreLoteRecepcao"},
                               {"GnreRetRecepcao", "GnreResultadoLote"},
                               {"GnreConsultaConfigUF", "GnreConfigUF"}};
  // Each service is listed under both versions with the same path. The production and test hosts
  // differ.
  for (const auto& [servico, caminho] : servicos) {
    for (const char* versao : {"_1.00", "_2.00"}) {
      const std::string chave = std::string(servico) + versao;
      EXPECT_EQ(tabela.ReadString("GNRE_PE_P", chave, ""),
                std::string("https://www.gnre.pe.gov.br/gnreWS/services/") + caminho);
      EXPECT_EQ(tabela.ReadString("GNRE_PE_H", chave, ""),
                std::string("https://www.testegnre.pe.gov.br/gnreWS/services/") + caminho);
    }
  }
}

TEST_F(WebServicesConfTest, ProductionAddressesMatchThePortalWsdls) {
  const std::filesystem::path wsdl = std::filesystem::path(QUARVO_REFERENCE_DIR) / "gnre" / "wsdl";
  // The comparison runs only when the reference folder named by QUARVO_REFERENCE_DIR is present.
  if (!std::filesystem::is_directory(wsdl)) GTEST_SKIP() << "Reference WSDL folder absent: " << wsdl;
  ws.LerParams();
  const IniFile tabela = Tabela();
  const std::pair<const char*, const char*> servicos[] = {{"GnreRecepcao_2.00", "GnreLoteRecepcao.wsdl"},
                                                          {"GnreRetRecepcao_2.00", "GnreResultadoLote.wsdl"},
                                                          {"GnreConsultaConfigUF_2.00", "GnreConfigUF.wsdl"}};
  // The capture group takes the value of the WSDL's address location attribute.
  const std::regex endereco(R"(address\s+location="([^"]+)\")");
  for (const auto& [chave, arquivo] : servicos) {
    std::ifstream in(wsdl / arquivo);
    const std::string texto{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::smatch m;
    // ASSERT stops this test before m is read, if nothing matched.
    ASSERT_TRUE(std::regex_search(texto, m, endereco)) << arquivo;
    EXPECT_EQ(tabela.ReadString("GNRE_PE_P", chave, ""), m[1].str()) << arquivo;
  }
}

TEST_F(WebServicesConfTest, AFileBesideTheProgramReplacesTheTable) {
  const std::string arquivo = ambiente.Dir() + "ZeltGNREServicos.ini";
  { std::ofstream(arquivo, std::ios::binary) << ""; }
  // The empty file is ignored and the built-in table stays.
  ws.LerParams();  // an empty file does not count
  EXPECT_TRUE(Tabela().SectionExists("GNRE_PE_P"));

  {
    // 8-bit text: the Windows-1252 byte E7 is read as "ç".
    std::ofstream(arquivo, std::ios::binary)
        << "[GNRE_PE_H]\r\nGnreRecepcao=http://127.0.0.1:8080/recep\xE7\xE3o\r\n";
  }
  ws.LerParams();
  // The carriage returns are dropped and the file's two lines replace the whole table.
  EXPECT_EQ(ws.Params(),
            (std::vector<std::string>{"[GNRE_PE_H]", "GnreRecepcao=http://127.0.0.1:8080/recepção"}));

  // The file name is taken trimmed.
  conf.Arquivos().SetIniServicos("  " + arquivo + "  ");
  // Emptying Params first means the size of 2 can only come from rereading the file under the
  // trimmed name.
  ws.SetParams({});
  ws.LerParams();
  EXPECT_EQ(ws.Params().size(), 2u);
}

TEST(WebServicesConfSemRecurso, GenericRootHasNoBuiltInTable) {
  TConfiguracoes conf;
  EXPECT_EQ(conf.WebServices().NomeRecurso(), "ZeltServicos");
  // A root without an owner gets no default services file.
  EXPECT_EQ(conf.Arquivos().IniServicos(), "");  // no owner: no default
  // With neither a file nor a built-in table, LerParams throws and leaves Params empty.
  EXPECT_THROW(conf.WebServices().LerParams(), EZeltDFeException);
  EXPECT_TRUE(conf.WebServices().Params().empty());
}

}  // namespace
