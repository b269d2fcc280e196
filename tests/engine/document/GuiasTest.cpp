/*
 * Tests for TGuias and its Guia entries on the issuing side: file names taken from the
 * identifier's digits, month folders, XML generation under the configured writer options, saving
 * through the owner, signing with its certificate check and UTF-8 declaration, the UTF-8
 * declaration helpers, collection order and printing. The fixture uses a folder named by process
 * id and test name, with saving off. It also fixes the clock at 2025-06-15, so the clock's month
 * folder is 202506. NovaGuia adds a guide with a due date in 2024-03, so the clock folder and the
 * due-date folder can be told apart.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "DonoGuiasFalso.h"
#include "common/Clock.h"
#include "common/Exceptions.h"
#include "document/Guias.h"
#include "services/PastaExecutavel.h"

using namespace zelt;
using zelt::testing::DonoGuiasFalso;
using zelt::testing::ImpressoraFalsa;

namespace {

const std::string kDeclaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

class GuiasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test name in the path gives each test its own folder, and remove_all clears anything
    // left from an earlier run.
    pasta = std::filesystem::temp_directory_path() /
            ("guias_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(pasta);
    dono.Conf.Arquivos().SetPathGNRE(pasta.string());
    dono.Conf.Arquivos().SetSalvar(false);
    // A fixed clock makes the month folder predictable: 2025-06 gives 202506.
    Clock::SetFixed(TDateTime::EncodeDateTime(2025, 6, 15, 10, 0, 0));
  }
  void TearDown() override {
    Clock::SetFixed(std::nullopt);
    std::filesystem::remove_all(pasta);
  }

  // Fills only the fields the tests rely on. The default identifier contains letters and
  // punctuation, so it exercises the digit filtering in file names.
  Guia& NovaGuia(const std::string& id = "NF-000123/1") {
    Guia& g = guias.Add();
    TGNRE& d = g.GNRE();
    d.c01_UfFavorecida = "PR";
    d.c02_receita = 100102;
    d.c27_tipoIdentificacaoEmitente = 1;
    d.c03_idContribuinteEmitente = "11222333000181";
    d.c17_inscricaoEstadualEmitente = "123456789";
    d.c06_valorPrincipal = Currency::FromUnits(10);
    d.c14_dataVencimento = TDateTime::EncodeDate(2024, 3, 5);
    d.c42_identificadorGuia = id;
    return g;
  }

  std::filesystem::path pasta;
  DonoGuiasFalso dono;
  TGuias guias{&dono};
};

std::string Mensagem(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(nada)";
}

}  // namespace

TEST_F(GuiasTest, OwnerMustBeTheEngineComponent) {
  EXPECT_EQ(Mensagem([] { TGuias g(nullptr); }), "AOwner deve ser do tipo TZeltGNRE");
  EXPECT_THROW(TGuias(nullptr), EZeltGNREException);
}

TEST_F(GuiasTest, FileNameFromTheIdentifierDigitsAndTheGnreFolder) {
  struct Caso { const char* id; const char* nome; };
  // The file name is the identifier's digits plus "-gnre.xml": "NF-000123/1" gives 0001231 and
  // "a1b2" gives 12.
  const Caso casos[] = {
      {"NF-000123/1", "0001231-gnre.xml"},
      {"0000012301", "0000012301-gnre.xml"},
      {"a1b2", "12-gnre.xml"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.id);
    Guia& g = NovaGuia(c.id);
    // NumID must equal the part of the expected name before '-'.
    EXPECT_EQ(g.NumID(), std::string(c.nome).substr(0, std::string(c.nome).find('-')));
    EXPECT_EQ(g.CalcularNomeArquivo(), c.nome);
    EXPECT_EQ(g.CalcularNomeArquivoCompleto(), pasta.string() + "/" + c.nome);
  }
  // An identifier without digits makes name building throw, GravarXML throws as well, and nothing
  // is saved.
  Guia& semDigitos = NovaGuia("NF-/");
  EXPECT_EQ(Mensagem([&] { semDigitos.CalcularNomeArquivo(); }), "ID Inválido. Impossível Salvar XML");
  EXPECT_THROW(semDigitos.GravarXML(), EZeltGNREException);
  EXPECT_TRUE(dono.Gravados.empty());
}

TEST_F(GuiasTest, FolderDateIsTheDueDateOnlyWithEmissaoPathGNRE) {
  dono.Conf.Arquivos().SetSepararPorMes(true);
  Guia& g = NovaGuia();
  // Month folders come from the clock (202506) unless EmissaoPathGNRE is on; then they come from
  // the due date 2024-03-05, giving 202403.
  EXPECT_EQ(g.CalcularPathArquivo(), pasta.string() + "/202506/");
  dono.Conf.Arquivos().SetEmissaoPathGNRE(true);
  EXPECT_EQ(g.CalcularPathArquivo(), pasta.string() + "/202403/");
}

TEST_F(GuiasTest, GravarXMLGeneratesWhenNeededAndTakesGivenParts) {
  Guia& g = NovaGuia();
  // XMLOriginal is empty beforehand, so GravarXML generates it first. The text is handed to the
  // owner and the file exists on disk afterwards.
  ASSERT_TRUE(g.GravarXML());
  EXPECT_FALSE(g.XMLOriginal().empty());
  EXPECT_EQ(g.NomeArq(), pasta.string() + "/0001231-gnre.xml");
  ASSERT_EQ(dono.Gravados.size(), 1u);
  EXPECT_EQ(dono.Gravados[0].Nome, g.NomeArq());
  EXPECT_EQ(dono.Gravados[0].Conteudo, g.XMLOriginal());
  EXPECT_TRUE(std::filesystem::exists(g.NomeArq()));

  // The given path is trimmed of spaces and joined to the name with one '/'.
  ASSERT_TRUE(g.GravarXML("outra.xml", "  " + (pasta / "sub").string() + "  "));
  EXPECT_EQ(g.NomeArq(), (pasta / "sub").string() + "/outra.xml");
  // An empty name falls back to the computed one, and the path's own trailing '/' is not doubled.
  ASSERT_TRUE(g.GravarXML("", (pasta / "sub").string() + "/"));
  EXPECT_EQ(g.NomeArq(), (pasta / "sub").string() + "/0001231-gnre.xml");
}

TEST_F(GuiasTest, GerarXMLUsesTheConfiguredWriterOptions) {
  Guia& g = NovaGuia();
  g.GNRE().c16_razaoSocialEmitente = "Ação  Ltda";
  // By default accents are removed and repeated spaces collapse ("Ação  Ltda" becomes "Acao
  // Ltda"). The output has no newlines and no versao attribute.
  const std::string v1 = g.GerarXML();
  EXPECT_NE(v1.find("<c16_razaoSocialEmitente>Acao Ltda</c16_razaoSocialEmitente>"), std::string::npos) << v1;
  EXPECT_EQ(v1.find('\n'), std::string::npos);
  EXPECT_EQ(v1.find("versao=\"2.00\""), std::string::npos);

  dono.Conf.Geral().SetVersaoDF(TVersaoGNRE::ve200);
  dono.Conf.Geral().SetRetirarAcentos(false);
  dono.Conf.Geral().SetRetirarEspacos(false);
  dono.Conf.Geral().SetIdentarXML(true);
  dono.Conf.Geral().SetFormatoAlerta("%TAG%: %MSG%");
  // Clearing the favoured UF makes generation produce an alert.
  g.GNRE().c01_UfFavorecida = "";
  const std::string v2 = g.GerarXML();
  EXPECT_NE(v2.find("versao=\"2.00\""), std::string::npos);
  EXPECT_NE(v2.find("Ação  Ltda"), std::string::npos) << v2;
  EXPECT_NE(v2.find('\n'), std::string::npos);
  EXPECT_EQ(v2, g.XMLOriginal());
  EXPECT_EQ(g.XML(), g.XMLOriginal());
  ASSERT_FALSE(g.Alertas().empty());
  // The alert follows the "%TAG%: %MSG%" format, so it starts with "ufFavorecida: ", and each
  // alert ends with CRLF.
  EXPECT_EQ(g.Alertas().rfind("ufFavorecida: ", 0), 0u) << g.Alertas();
  EXPECT_EQ(g.Alertas().substr(g.Alertas().size() - 2), "\r\n");
  EXPECT_TRUE(dono.Gravados.empty());  // Salvar off

  dono.Conf.Arquivos().SetSalvar(true);
  g.GerarXML();
  ASSERT_EQ(dono.Gravados.size(), 1u);
  EXPECT_EQ(dono.Gravados[0].Nome, pasta.string() + "/0001231-gnre.xml");
  EXPECT_EQ(g.NomeArq(), "");  // the computed name is used, not kept

  // An explicitly set file name takes the place of the computed one when saving.
  g.SetNomeArq((pasta / "fixo.xml").string());
  g.GerarXML();
  EXPECT_EQ(dono.Gravados.back().Nome, (pasta / "fixo.xml").string());
}

// Text holding an unprefixed Signature element, in any letter case, counts as signed: XMLAssinado
// returns it unchanged and no certificate check runs. A prefixed ds:signature does not count.
TEST_F(GuiasTest, XMLOriginalKeepsThePreparedTextOnlyWhenSigned) {
  struct Caso { const char* texto; bool assinado; };
  const Caso casos[] = {
      {"<a/>", false},
      {"<a><Signature xmlns=\"x\"/></a>", true},
      {"<a><ds:signature/></a>", false},
      {"<a><SIGNATURE/></a>", true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    Guia& g = NovaGuia();
    g.SetXMLOriginal(c.texto);
    EXPECT_EQ(g.XMLOriginal(), c.texto);
    if (c.assinado) {
      EXPECT_EQ(g.XMLAssinado(), c.texto);
      EXPECT_TRUE(dono.CNPJsVerificados.empty());
    }
  }
  // Reading the prepared text while empty prepares it.
  Guia& g = NovaGuia();
  g.SetXMLOriginal("<a/>");
  const std::string preparado = g.XMLAssinado();
  // Preparing puts the UTF-8 declaration first and checks the emitter CNPJ against the certificate
  // once.
  EXPECT_EQ(preparado.rfind(kDeclaracao, 0), 0u);
  EXPECT_EQ(dono.CNPJsVerificados, std::vector<std::string>{"11222333000181"});
}

TEST_F(GuiasTest, AssinarChecksTheCertificateAndDeclaresUtf8Once) {
  dono.Conf.Arquivos().SetSalvar(true);
  Guia& g = NovaGuia();
  g.GNRE().c16_razaoSocialEmitente = "Ação";
  dono.Conf.Geral().SetRetirarAcentos(false);
  // Assinar generates the XML, checks the certificate, declares UTF-8 a single time and keeps the
  // UTF-8 bytes of accented text. Afterwards the original text equals the prepared one.
  g.Assinar();
  EXPECT_EQ(g.XMLAssinado().rfind(kDeclaracao, 0), 0u);
  EXPECT_EQ(g.XMLAssinado().find("<?xml", 1), std::string::npos);
  EXPECT_NE(g.XMLAssinado().find("Ação"), std::string::npos);  // UTF-8 octets unchanged
  EXPECT_EQ(g.XMLOriginal(), g.XMLAssinado());
  ASSERT_EQ(dono.Gravados.size(), 2u);  // the generated text, then the prepared one
  EXPECT_EQ(dono.Gravados[1].Conteudo, g.XMLAssinado());

  // With this flag on, the next Assinar adds one save, not two.
  dono.Conf.Arquivos().SetSalvarApenasGNREProcessadas(true);
  g.Assinar();
  EXPECT_EQ(dono.Gravados.size(), 3u);

  // When the certificate is refused, Assinar throws this message before saving anything.
  dono.RecusarCertificado = true;
  EXPECT_EQ(Mensagem([&] { g.Assinar(); }), "O CNPJ do Documento é diferente do CNPJ do Certificado Digital");
  EXPECT_EQ(dono.Gravados.size(), 3u);
}

// DeclaraUtf8 looks only at the first 50 characters for an XML declaration naming UTF-8, in any
// case and with either quote. "utf-8" in the content does not count. With 45 leading spaces the
// declaration starts at character 46, so its encoding falls past 50. When no declaration is found,
// ConverterParaUtf8Declarado prefixes kDeclaracao.
TEST_F(GuiasTest, Utf8DeclarationLooksAtTheFirstFiftyCharacters) {
  struct Caso { std::string texto; bool declara; };
  const Caso casos[] = {
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>", true},
      {"<?xml version='1.0' ENCODING='UTF-8'?><a/>", true},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>utf-8</a>", false},
      {"<a>utf-8 encoding</a>", false},
      {std::string(45, ' ') + "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    EXPECT_EQ(DeclaraUtf8(c.texto), c.declara);
    EXPECT_EQ(ConverterParaUtf8Declarado(c.texto), c.declara ? c.texto : kDeclaracao + c.texto);
  }
}

TEST_F(GuiasTest, CollectionOrderAndBulkOperations) {
  NovaGuia("1");
  NovaGuia("3");
  // Insert(1) places the new guide before index 1. An index past the end, such as 99, appends.
  guias.Insert(1).GNRE().c42_identificadorGuia = "2";
  guias.Insert(99).GNRE().c42_identificadorGuia = "4";
  ASSERT_EQ(guias.Count(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(guias[i].NumID(), std::to_string(i + 1));
  // GerarGNRE generates XML for every guide, and Assinar checks the certificate once per guide,
  // giving four CNPJs.
  guias.GerarGNRE();
  for (size_t i = 0; i < 4; ++i) EXPECT_FALSE(guias[i].XMLOriginal().empty());
  guias.Assinar();
  EXPECT_EQ(dono.CNPJsVerificados.size(), 4u);
  // Deleting index 0 shifts the rest down, so the guide with identifier 2 comes first.
  guias.Delete(0);
  EXPECT_EQ(guias[0].NumID(), "2");
  guias.Clear();
  EXPECT_EQ(guias.Count(), 0u);
}

TEST_F(GuiasTest, PrintingNeedsAPrinter) {
  Guia& g = NovaGuia();
  EXPECT_EQ(Mensagem([&] { g.Imprimir(); }), "Componente FGNREGuia não associado.");
  EXPECT_THROW(g.ImprimirPDF(), EZeltGNREException);
  EXPECT_EQ(Mensagem([&] { guias.Imprimir(); }), "Componente FGNREGuia não associado.");
  EXPECT_EQ(Mensagem([&] { guias.ImprimirPDF(); }), "Componente FGNREGuia não associado.");

  ImpressoraFalsa impressora;
  dono.Impressora = &impressora;
  g.Imprimir();
  g.ImprimirPDF();
  guias.Imprimir();
  // Here even a single guide's calls are recorded with "*", unlike TGuiasRetorno, where a single
  // guide passes its identifier.
  EXPECT_EQ(impressora.Chamadas, (std::vector<std::string>{"Imprimir:*", "PDF:*", "Imprimir:*"}));
}

TEST_F(GuiasTest, SettingXMLReadsTheDocumentIntoTheGuide) {
  Guia& origem = NovaGuia();
  const std::string xml = origem.GerarXML();
  Guia& g = guias.Add();
  // SetXML reads the generated document back into the fields and marks the guide confirmed and
  // processed, with an empty message.
  g.SetXML(xml);
  EXPECT_EQ(g.GNRE().c42_identificadorGuia, "NF-000123/1");
  EXPECT_EQ(g.GNRE().c02_receita, 100102);
  EXPECT_TRUE(g.Confirmada());
  EXPECT_TRUE(g.Processada());
  EXPECT_EQ(g.Msg(), "");
}
