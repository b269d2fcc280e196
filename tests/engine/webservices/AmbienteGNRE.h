#pragma once
// What the web-service tests share: a test PKI made once per run, and per
// test a temporary installation (trusted CA, the team's schema files, an
// address table pointing at a local stand-in of the GNRE portal, the
// issuer's PFX) with a configured engine component whose log and waits are
// recorded instead of shown and slept.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "PkiTeste.h"
#include "PortalGNREFalso.h"
#include "TestPaths.h"
#include "common/Clock.h"
#include "common/Exceptions.h"
#include "document/Guias.h"
#include "security/RepositorioCertificados.h"
#include "services/GNREWebServices.h"
#include "services/PastaExecutavel.h"
#include "services/ZeltGNRE.h"

namespace zelt::testing {

inline constexpr const char* kCnpj = "11222333000181";
inline constexpr const char* kSenha = "senha-do-pfx";

struct TPkiGNRE {
  quarvo::teste::TPkiTeste Pki{"AC Teste GNRE"};
  quarvo::teste::TCertificadoTeste Servidor = Pki.EmitirServidor();
  quarvo::teste::TCertificadoTeste Cliente = Pki.EmitirCliente("EMPRESA TESTE LTDA", kCnpj);
  quarvo::teste::TCertificadoTeste Vencido = Pki.EmitirCliente("EMPRESA TESTE LTDA", kCnpj, -10);

  static TPkiGNRE& Get() {
    static TPkiGNRE p;  // key generation is the slow part: once per run
    return p;
  }
};

inline std::string LerArquivo(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Names of the files directly in a folder (or below it), sorted.
inline std::vector<std::string> Arquivos(const std::filesystem::path& pasta, bool recursivo = false) {
  std::vector<std::string> nomes;
  std::error_code ec;
  if (!std::filesystem::exists(pasta, ec)) return nomes;
  if (recursivo) {
    for (auto& e : std::filesystem::recursive_directory_iterator(pasta))
      if (e.is_regular_file()) nomes.push_back(e.path().filename().string());
  } else {
    for (auto& e : std::filesystem::directory_iterator(pasta))
      if (e.is_regular_file()) nomes.push_back(e.path().filename().string());
  }
  std::sort(nomes.begin(), nomes.end());
  return nomes;
}

// Fills `pasta` as an installation that talks to `portal`: the test CA, the
// schemas as the build fills them, the portal's service table and the client
// certificate (returned: its path); the engine looks there for its files and
// certificate store until the test puts them back.
inline std::string PrepararPastaPortal(const std::filesystem::path& pasta, const TPortalGNREFalso& portal) {
  std::filesystem::create_directories(pasta / "certificados" / "AC");
  quarvo::teste::GravarArquivoTeste((pasta / "certificados" / "AC" / "ac.pem").string(),
                                    TPkiGNRE::Get().Pki.CaPem());
  std::filesystem::copy(std::filesystem::path(QUARVO_BINARY_DIR) / "schemas", pasta / "schemas");
  quarvo::teste::GravarArquivoTeste((pasta / "ZeltGNREServicos.ini").string(), portal.TabelaServicos());
  const std::string pfx = (pasta / "cliente.pfx").string();
  quarvo::teste::GravarArquivoTeste(pfx, quarvo::teste::TPkiTeste::Pfx(TPkiGNRE::Get().Cliente, kSenha));
  DefinirPastaDoExecutavel(pasta.string() + "/");
  TRepositorioCertificados::DefinirPastaRaiz((pasta / "store").string());
  return pfx;
}

class MotorGNRETest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int contador = 0;
    Pasta = std::filesystem::temp_directory_path() /
            ("zelt_ws_" + std::to_string(::getpid()) + "_" + std::to_string(++contador));
    std::filesystem::remove_all(Pasta);
    Portal = std::make_unique<TPortalGNREFalso>(P().Servidor, P().Pki.CaPem());
    Pfx = PrepararPastaPortal(Pasta, *Portal);
    Clock::SetFixed(TDateTime::EncodeDateTime(2026, 3, 8, 14, 30, 0));
    Motor = std::make_unique<TZeltGNRE>();
    Configurar(*Motor);
  }

  void TearDown() override {
    Motor.reset();
    Portal.reset();
    Clock::SetFixed(std::nullopt);
    TRepositorioCertificados::DefinirPastaRaiz(std::nullopt);
    DefinirPastaDoExecutavel(std::nullopt);
    std::error_code ec;
    std::filesystem::remove_all(Pasta, ec);
  }

  // The settings the application stores, pointed at the temporary installation.
  void Configurar(TZeltGNRE& m) {
    TConfiguracoesGNRE& c = m.Configuracoes();
    c.Geral().SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);
    c.Geral().SetSSLHttpLib(TSSLHttpLib::httpWinHttp);
    c.Geral().SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    c.Geral().SetVersaoDF(TVersaoGNRE::ve200);
    c.Certificados().SetArquivoPFX(Pfx);
    c.Certificados().SetSenha(kSenha);
    c.WebServices().SetUF("SP");
    c.WebServices().SetAmbiente(TTipoAmbiente::taHomologacao);
    c.Arquivos().SetPathSalvar((Pasta / "Docs").string());
    c.Arquivos().SetPathSchemas((Pasta / "schemas").string());
    c.Arquivos().SetPathGNRE((Pasta / "GNRE").string());
    m.OnGerarLog = [this](const std::string& linha, bool&) { Log.push_back(linha); };
    m.OnAguardar = [this](uint32_t ms) { Esperas.push_back(ms); };
  }

  // One guide per call, as the application composes them for MG.
  Guia& AdicionarGuia(int numero, const std::string& razaoSocial = "EMPRESA TESTE LTDA") {
    Guia& guia = Motor->Guias().Add();
    TGNRE& g = guia.GNRE();
    const TDateTime dia = TDateTime::EncodeDate(2026, 3, 10);
    g.c01_UfFavorecida = "MG";
    g.tipoGNRE = TTipoGNRE::tgSimples;
    g.c02_receita = 100102;
    g.c03_idContribuinteEmitente = kCnpj;
    g.c27_tipoIdentificacaoEmitente = 1;
    g.c16_razaoSocialEmitente = razaoSocial;
    g.c18_enderecoEmitente = "Avenida Paulista, 1578";
    g.c19_municipioEmitente = "50308";
    g.c20_ufEnderecoEmitente = "SP";
    g.c21_cepEmitente = "01310200";
    g.c22_telefoneEmitente = "1132456789";
    g.c28_tipoDocOrigem = 10;
    g.c04_docOrigem = std::to_string(numero);
    g.c06_valorPrincipal = *Currency::Parse("148.14");
    g.c10_valorTotal = g.c06_valorPrincipal;
    g.c14_dataVencimento = dia;
    g.c33_dataPagamento = dia;
    g.c34_tipoIdentificacaoDestinatario = 1;
    g.c35_idContribuinteDestinatario = "04252011000110";
    g.c36_inscricaoEstadualDestinatario = "0623079040081";
    g.c37_razaoSocialDestinatario = "Comércio & Distribuição Ltda";
    g.c38_municipioDestinatario = "06200";
    g.referencia.periodo = 0;
    g.referencia.mes = "03";
    g.referencia.ano = 2026;
    g.referencia.parcela = 1;
    const std::string n = std::to_string(numero);
    g.c42_identificadorGuia = std::string(8 - n.size(), '0') + n + "01";
    return guia;
  }

  // The message of the engine exception `f` raises ("" when none).
  template <typename F>
  static std::string Erro(F&& f) {
    try {
      f();
    } catch (const EZeltDFeException& e) {
      return e.what();
    }
    return "";
  }

  // Every failure reaches the log first, "ERRO: " in front of its text.
  void EsperarErroNoLog(const std::string& mensagem) const {
    const std::string linha = "ERRO: " + mensagem;
    EXPECT_NE(std::find(Log.begin(), Log.end(), linha), Log.end()) << "sem linha de log: " << linha;
  }

  static TPkiGNRE& P() { return TPkiGNRE::Get(); }

  std::filesystem::path Pasta;
  std::string Pfx;
  std::unique_ptr<TPortalGNREFalso> Portal;
  std::unique_ptr<TZeltGNRE> Motor;
  std::vector<std::string> Log;
  std::vector<uint32_t> Esperas;
};

}  // namespace zelt::testing
