// The service address table: versions, environments, redirections, and the
// message version taken from the schema files.
#include "AmbienteGNRE.h"
#include "common/IniFile.h"
#include "services/TabelaServicos.h"

namespace zelt::testing {
namespace {

// The result of one table lookup. Versao goes in as the requested version and comes back as the
// version actually used. Servico and SoapAction hold the namespace and the action read for the
// service.
struct TEncontrado {
  std::string URL;
  double Versao = 0;
  std::string Servico;
  std::string SoapAction;
};

// Fixture whose engines read ZeltGNREServicos.ini from the test folder. Each case builds its own
// engine through MotorCom, so a table written by one case never reaches another.
class TabelaServicosTest : public MotorGNRETest {
 protected:
  // A fresh engine (the table is loaded once per engine) on the given table
  // text; the built-in table when empty.
  std::unique_ptr<TZeltGNRE> MotorCom(const std::string& tabela) {
    // Removing the file, rather than writing an empty one, is what makes the engine fall back to
    // its built-in table.
    if (tabela.empty())
      std::filesystem::remove(Pasta / "ZeltGNREServicos.ini");
    else
      quarvo::teste::GravarArquivoTeste((Pasta / "ZeltGNREServicos.ini").string(), tabela);
    auto m = std::make_unique<TZeltGNRE>();
    // The new engine gets the same settings as the fixture's own Motor, so only the table text
    // differs between cases.
    Configurar(*m);
    return m;
  }
  static TEncontrado Ler(TZeltGNRE& m, TTipoAmbiente amb, const std::string& servico, double versao,
                         const std::string& uf = "PE") {
    TEncontrado r;
    // LerServicoDeParams takes the version in and out, so it is seeded with the request before the
    // call. For example, asking 3.0 where the keys stop at 2.00 returns 2.0 here.
    r.Versao = versao;
    m.LerServicoDeParams("GNRE", uf, amb, servico, r.Versao, r.URL, r.Servico, r.SoapAction);
    return r;
  }
};

// The built-in table's address is the environment's base plus the service path. The version may
// come back lower than asked, either from the keys or from the schema files.
TEST_F(TabelaServicosTest, TabelaEmbutida) {
  struct Caso {
    TTipoAmbiente ambiente;
    const char* servico;
    double desejada;
    const char* url;
    double versao;
  };
  const std::string prod = "https://www.gnre.pe.gov.br/gnreWS/services/";
  const std::string homo = "https://www.testegnre.pe.gov.br/gnreWS/services/";
  const Caso casos[] = {
      {TTipoAmbiente::taProducao, "GNRERecepcao", 2.0, "GnreLoteRecepcao", 2.0},
      {TTipoAmbiente::taProducao, "GNRERecepcao", 1.0, "GnreLoteRecepcao", 1.0},
      // Homologation is the section GNRE_PE_H.
      {TTipoAmbiente::taHomologacao, "GNRERecepcao", 2.0, "GnreLoteRecepcao", 2.0},
      // A version above every key falls back to the highest one.
      {TTipoAmbiente::taProducao, "GNRERecepcao", 3.0, "GnreLoteRecepcao", 2.0},
      // The result query's message has a schema of version 1.00 only.
      {TTipoAmbiente::taProducao, "GNRERetRecepcao", 2.0, "GnreResultadoLote", 1.0},
      {TTipoAmbiente::taHomologacao, "GNREConsultaConfigUF", 2.0, "GnreConfigUF", 1.0},
  };
  // An empty text removes the ini file, so the lookups below use the built-in table.
  auto m = MotorCom("");
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.servico) + " " + std::to_string(c.desejada));
    const TEncontrado r = Ler(*m, c.ambiente, c.servico, c.desejada);
    // Only the environment chooses the base: production takes the www host and homologation the
    // testegnre host.
    EXPECT_EQ(r.URL, (c.ambiente == TTipoAmbiente::taProducao ? prod : homo) + c.url);
    EXPECT_EQ(r.Versao, c.versao);
  }
}

TEST_F(TabelaServicosTest, VersaoDoSchemaPrevaleceSobreADaTabela) {
  // Only the 1.00 lot schema: a 2.00 lot goes out as 1.00, to the 2.00 address.
  for (const char* nome : {"GNRE_v2.00.xsd", "retGNRE_v1.00.xsd", "consReciGNRE_v1.00.xsd"})
    std::filesystem::remove(Pasta / "schemas" / nome);
  // The homologation section has keys for 1.00 and 2.00. The 2.0 request picks the 2.00 address,
  // but with GNRE_v2.00.xsd removed the version drops to the 1.00 schema.
  auto m = MotorCom(
      "[GNRE_PE_H]\nGnreRecepcao_1.00=https://um\nGnreRecepcao_2.00=https://dois\nGnreOutro_1.50=https://"
      "outro\n");
  const TEncontrado r = Ler(*m, TTipoAmbiente::taHomologacao, "GNRERecepcao", 2.0);
  EXPECT_EQ(r.URL, "https://dois");
  EXPECT_EQ(r.Versao, 1.0);
  // A service without a schema keeps the version of its key.
  EXPECT_EQ(m->NomeSchemaServico("GnreOutro"), "");
  // Asked for 2.0, GnreOutro only has a 1.50 key, so that key is taken and its 1.5 is kept,
  // because no schema lowers it.
  const TEncontrado s = Ler(*m, TTipoAmbiente::taHomologacao, "GnreOutro", 2.0);
  EXPECT_EQ(s.URL, "https://outro");
  EXPECT_EQ(s.Versao, 1.5);
}

// Each case writes its own table and reads GNRERecepcao for homologation. It expects either an
// address and no error, or no address and the exact message.
TEST_F(TabelaServicosTest, RedirecionamentosEMensagens) {
  struct Caso {
    const char* nome;
    const char* tabela;
    const char* url;   // expected address, or empty when it fails
    const char* erro;  // expected message
  };
  // Usar sends a section on to another one, even along a chain. In "circular a dois", gnre_pe_h
  // matches GNRE_PE_H, so section names compare without case, yet the message quotes the spelling
  // that closed the loop. In "sem endereço", a GnreRetRecepcao key does not answer GnreRecepcao.
  const Caso casos[] = {
      {"usar", "[GNRE_PE_H]\nUsar=GNRE_AN_H\n[GNRE_AN_H]\nGnreRecepcao=https://an\n", "https://an", ""},
      {"usar em cadeia", "[GNRE_PE_H]\nUsar=A\n[A]\nUsar=B\n[B]\nGnreRecepcao_2.00=https://b\n", "https://b",
       ""},
      {"circular", "[GNRE_PE_H]\nUsar=GNRE_PE_H\n", "",
       "Redirecionamento circular detectado: Sessão \"GNRE_PE_H\" no arquivo \"ZeltGNREServicos\""},
      {"circular a dois", "[GNRE_PE_H]\nUsar=A\n[A]\nUsar=gnre_pe_h\n", "",
       "Redirecionamento circular detectado: Sessão \"gnre_pe_h\" no arquivo \"ZeltGNREServicos\""},
      {"sem sessão", "[GNRE_PE_P]\nGnreRecepcao=https://p\n", "",
       "Sessão \"GNRE_PE_H\", não encontrada no arquivo \"ZeltGNREServicos\""},
      {"usar sem destino", "[GNRE_PE_H]\nUsar=GNRE_XX_H\n", "",
       "Sessão \"GNRE_XX_H\", não encontrada no arquivo \"ZeltGNREServicos\""},
      {"sem endereço", "[GNRE_PE_H]\nGnreRetRecepcao=https://r\n", "",
       "URL para o serviço \"GNRERecepcao\" não encontrada na sessão \"GNRE_PE_H\" no arquivo "
       "\"ZeltGNREServicos\""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // The log is cleared per case, so EsperarErroNoLog only sees lines from this case.
    Log.clear();
    auto m = MotorCom(c.tabela);
    std::string url;
    // When the lookup throws, the assignment never runs, so url stays empty.
    const std::string erro =
        Erro([&] { url = Ler(*m, TTipoAmbiente::taHomologacao, "GNRERecepcao", 2.0).URL; });
    EXPECT_EQ(url, c.url);
    EXPECT_EQ(erro, c.erro);
    // Only failing cases are expected to leave their message in the log.
    if (*c.erro) EsperarErroNoLog(c.erro);
  }
}

TEST_F(TabelaServicosTest, NamespaceEAcaoDasSessoesIndicadas) {
  // WSDL and SoapAction name the sections that hold the namespace and the action. The action
  // section has 1.00 and 3.00, and the 2.0 request takes 1.00, the highest key not above it. The
  // reported version stays 2.0, so this side lookup does not change the version.
  auto m = MotorCom(
      "[GNRE_PE_P]\nGnreRecepcao_2.00=https://a\nWSDL=NS\nSoapAction=ACT\n"
      "[NS]\nGnreRecepcao=urn:ns\n[ACT]\nGnreRecepcao_1.00=urn:acao\nGnreRecepcao_3.00=urn:futura\n");
  const TEncontrado r = Ler(*m, TTipoAmbiente::taProducao, "GNRERecepcao", 2.0);
  EXPECT_EQ(r.URL, "https://a");
  EXPECT_EQ(r.Servico, "urn:ns");
  EXPECT_EQ(r.SoapAction, "urn:acao");
  EXPECT_EQ(r.Versao, 2.0);
}

TEST_F(TabelaServicosTest, ModeloEUfObrigatorios) {
  auto m = MotorCom("");
  double v = 2.0;
  std::string url;
  // The two checks run in order, model first. Only the UF message is then looked for in the log.
  EXPECT_EQ(Erro([&] { m->LerServicoDeParams("", "PE", TTipoAmbiente::taProducao, "GNRERecepcao", v, url); }),
            "ModeloDFe não pode ser vazio");
  EXPECT_EQ(
      Erro([&] { m->LerServicoDeParams("GNRE", "", TTipoAmbiente::taProducao, "GNRERecepcao", v, url); }),
      "UF não pode ser vazia");
  EsperarErroNoLog("UF não pode ser vazia");
}

// The table is read once, when an engine first looks it up.
TEST_F(TabelaServicosTest, TabelaCarregadaUmaVezPorMotor) {
  auto m = MotorCom("[GNRE_PE_H]\nGnreRecepcao=https://primeira\n");
  EXPECT_EQ(Ler(*m, TTipoAmbiente::taHomologacao, "GNRERecepcao", 2.0).URL, "https://primeira");
  quarvo::teste::GravarArquivoTeste((Pasta / "ZeltGNREServicos.ini").string(),
                                    "[GNRE_PE_H]\nGnreRecepcao=https://segunda\n");
  // The rewritten file is ignored by the engine that already loaded the first text.
  EXPECT_EQ(Ler(*m, TTipoAmbiente::taHomologacao, "GNRERecepcao", 2.0).URL, "https://primeira");
  // MotorCom("") removes the file, so the fresh engine falls back to the built-in homologation
  // address.
  EXPECT_EQ(Ler(*MotorCom(""), TTipoAmbiente::taHomologacao, "GNRERecepcao", 2.0).URL,
            "https://www.testegnre.pe.gov.br/gnreWS/services/GnreLoteRecepcao");
}

// LerChaveServico picks the key with the highest version not above the one asked. Service names
// compare without case, so SRV_2.00 answers "Srv". srv_x has no numeric version and is never
// chosen. The bare "srv" answers with version 0.0 when no versioned key fits, as for 0.5.
TEST(LerChaveServico, VersaoMaisAltaQueNaoPassaDaPedida) {
  const IniFile t = IniFile::FromText("[S]\nsrv_1.00=um\nSRV_2.00=dois\nsrv_x=nada\nsrv=qualquer\n");
  struct Caso {
    double pedida;
    const char* valor;
    double versao;
  };
  for (const Caso& c : {Caso{2.0, "dois", 2.0}, Caso{1.5, "um", 1.0}, Caso{9.0, "dois", 2.0},
                        Caso{0.5, "qualquer", 0.0}, Caso{0.0, "qualquer", 0.0}}) {
    SCOPED_TRACE(c.pedida);
    double v = c.pedida;
    EXPECT_EQ(dfe::LerChaveServico(t, "S", "Srv", v), c.valor);
    EXPECT_EQ(v, c.versao);
  }
  double v = 2.0;
  // A section that does not exist gives an empty value and leaves the version untouched.
  EXPECT_EQ(dfe::LerChaveServico(t, "Outra", "srv", v), "");
  EXPECT_EQ(v, 2.0);
}

TEST_F(TabelaServicosTest, AcharArquivoSchema) {
  // GNRE_vX.xsd and leiame.txt are written to show that names without a numeric version, or
  // without the .xsd form, are not taken as versions. GNRE.xsd is the unversioned schema.
  for (const char* nome : {"GNRE_v1.50.xsd", "GNRE.xsd", "GNRE_vX.xsd", "leiame.txt"})
    quarvo::teste::GravarArquivoTeste((Pasta / "schemas" / nome).string(), "<x/>");
  const std::string pasta = (Pasta / "schemas").string() + "/";
  struct Caso {
    double pedida;
    const char* arquivo;
    double versao;
  };
  // Asking 1.9 gets 1.50, the highest not above it. Asking 0.0 gets the unversioned GNRE.xsd.
  // Asking 0.5 finds no file and the version comes back 0.0.
  for (const Caso& c : {Caso{2.0, "GNRE_v2.00.xsd", 2.0}, Caso{1.9, "GNRE_v1.50.xsd", 1.5},
                        Caso{1.2, "GNRE_v1.00.xsd", 1.0}, Caso{0.0, "GNRE.xsd", 0.0}, Caso{0.5, "", 0.0}}) {
    SCOPED_TRACE(c.pedida);
    double v = c.pedida;
    EXPECT_EQ(Motor->AcharArquivoSchema("GNRE", v), *c.arquivo ? pasta + c.arquivo : "");
    EXPECT_EQ(v, c.versao);
  }
  // The list is kept until the folder changes.
  std::filesystem::remove(Pasta / "schemas" / "GNRE_v1.50.xsd");
  double v = 1.9;
  // The removed file is still answered, because the folder's listing was kept from the first
  // lookups.
  EXPECT_EQ(Motor->AcharArquivoSchema("GNRE", v), pasta + "GNRE_v1.50.xsd");
  // Pointing the schema path at another, empty folder drops the kept list. The lookup then raises
  // with that folder's path and a trailing slash.
  Motor->Configuracoes().Arquivos().SetPathSchemas((Pasta / "vazia").string());
  EXPECT_EQ(Erro([&] { Motor->AcharArquivoSchema("GNRE", v); }),
            "Nenhum arquivo de Schema encontrado na pasta: \r\n" + (Pasta / "vazia").string() + "/");
}

}  // namespace
}  // namespace zelt::testing
