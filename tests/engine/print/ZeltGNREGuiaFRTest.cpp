/*
 * Tests TZeltGNREGuiaFR, the printer linked to a TZeltGNRE engine, with a one-page text template
 * and a SaidaGravada output that records each preview or print call instead of showing anything.
 * SetUp points the program folder at a temporary folder for each process, installs the recorder on
 * the data module's report and links printer and engine, and TearDown undoes the folder override.
 * Each page of the template prints the issuer name, so Nomes reveals which guides were printed and
 * in what order.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <QFile>
#include <filesystem>
#include <fstream>

#include "GuiasExemplo.h"
#include "print/ZeltGNREGuiaFR.h"
#include "document/GuiasRetorno.h"
#include "services/PastaExecutavel.h"
#include "services/ZeltGNRE.h"

using namespace zelt;

namespace {

// Records what would have gone to the preview or the printer.
struct SaidaGravada : relatorio::ISaidaImpressao {
  // One recorded call: its kind, the prepared page count, the copies, whether the print dialog was
  // asked for and the printer name.
  struct Chamada {
    std::string tipo;
    int paginas;
    int copias;
    bool dialogo;
    QString impressora;
  };
  // Points at the fixture's vector, which is declared before impressora and so is destroyed after
  // the report that owns this recorder.
  std::vector<Chamada>* chamadas;
  explicit SaidaGravada(std::vector<Chamada>* c) : chamadas(c) {}
  void Preview(const relatorio::TRelatorio& r) override {
    chamadas->push_back({"preview", static_cast<int>(r.Paginas().size()), r.Copias, r.MostrarDialogoImpressao,
                         r.Impressora});
  }
  void Imprimir(const relatorio::TRelatorio& r) override {
    chamadas->push_back({"impressora", static_cast<int>(r.Paginas().size()), r.Copias, r.MostrarDialogoImpressao,
                         r.Impressora});
  }
};

// A template of one page that names the guide it was filled with.
const char* const kModeloTexto = R"(<Relatorio><Pagina margemEsquerda="10" margemSuperior="11" margemDireita="12" margemInferior="13">
  <Texto x="0" y="0" largura="100" altura="5">[Guia."RazaoSocialEmitente"]</Texto></Pagina></Relatorio>)";

// Returns the message of any std::exception f throws, or "(nada)" when none is thrown, so a
// missing error shows as a text mismatch.
std::string Mensagem(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(nada)";
}

class ZeltGNREGuiaFRTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes that run in parallel apart.
    pasta = std::filesystem::temp_directory_path() / ("guiafr_" + std::to_string(::getpid()));
    std::filesystem::create_directories(pasta);
    DefinirPastaDoExecutavel(pasta.string() + "/");
    impressora.FastFile = kModeloTexto;
    // The recorder replaces the report's output, so no real preview or printer is touched.
    impressora.dmGuia().frxReport.DefinirSaida(std::make_unique<SaidaGravada>(&chamadas));
    impressora.SetZeltGNRE(&engine);
  }
  void TearDown() override {
    DefinirPastaDoExecutavel(std::nullopt);
    std::filesystem::remove_all(pasta);
  }
  // Each call adds a new returned guide to the engine's list.
  void Acrescentar(int n, const std::string& pix = {}) { engine.GuiasRetorno().Add().GNRE() = testes::Guia(n, pix); }
  // The issuer name printed on each prepared page, in page order.
  std::vector<std::string> Nomes() const {
    std::vector<std::string> r;
    // The template's only object is the issuer text, so at(0) on each page gives that page's
    // guide.
    for (const auto& p : impressora.dmGuia().frxReport.Paginas()) r.push_back(p.Objetos.at(0).Conteudo.toStdString());
    return r;
  }

  std::filesystem::path pasta;
  std::vector<SaidaGravada::Chamada> chamadas;
  TZeltGNRE engine;
  TZeltGNREGuiaFR impressora;
};

}  // namespace

// A fresh printer is unlinked, has nothing prepared, and its data module points back to it as
// owner.
TEST_F(ZeltGNREGuiaFRTest, DefaultsOfThePrinter) {
  TZeltGNREGuiaFR p;
  EXPECT_EQ(p.ZeltGNRE(), nullptr);
  EXPECT_TRUE(p.MostrarPreview);
  EXPECT_TRUE(p.MostrarStatus);
  EXPECT_EQ(p.TamanhoPapel, TTamanhoPapel::tpA4);
  EXPECT_EQ(p.NumCopias, 1);
  EXPECT_DOUBLE_EQ(p.MargemInferior, 8.0);
  EXPECT_DOUBLE_EQ(p.MargemSuperior, 8.0);
  EXPECT_DOUBLE_EQ(p.MargemEsquerda, 6.0);
  EXPECT_DOUBLE_EQ(p.MargemDireita, 5.1);
  EXPECT_EQ(p.EspessuraBorda, 1);
  EXPECT_TRUE(p.ShowDialog);
  EXPECT_EQ(p.PreparedReport(), nullptr);
  EXPECT_FALSE(p.dmGuia().IncorporarFontesPdf);
  EXPECT_FALSE(p.dmGuia().IncorporarBackgroundPdf);
  EXPECT_EQ(p.dmGuia().GNREGuiaClassOwner, &p);
}

// Linking to another engine unlinks the first. When the linked engine is destroyed the printer's
// pointer is cleared, and when a linked printer is destroyed the engine's pointer is cleared.
TEST_F(ZeltGNREGuiaFRTest, LinkedBothWaysAndClearedWhenEitherGoes) {
  EXPECT_EQ(engine.GNREGuia(), &impressora);
  {
    TZeltGNRE outro;
    impressora.SetZeltGNRE(&outro);
    EXPECT_EQ(engine.GNREGuia(), nullptr);
    EXPECT_EQ(outro.GNREGuia(), &impressora);
  }
  EXPECT_EQ(impressora.ZeltGNRE(), nullptr);
  {
    TZeltGNREGuiaFR temporaria;
    temporaria.SetZeltGNRE(&engine);
  }
  EXPECT_EQ(engine.GNREGuia(), nullptr);
}

TEST_F(ZeltGNREGuiaFRTest, ThreeGuidesMakeOneDocumentInListOrder) {
  // Guides print in list order (3, 1, 2), not by sequence number.
  for (int n : {3, 1, 2}) Acrescentar(n);
  impressora.ImprimirGuia();
  EXPECT_EQ(Nomes(), (std::vector<std::string>{"COMERCIAL EXEMPLO LTDA 3", "COMERCIAL EXEMPLO LTDA 1",
                                                "COMERCIAL EXEMPLO LTDA 2"}));
  ASSERT_EQ(chamadas.size(), 1u);
  EXPECT_EQ(chamadas[0].tipo, "preview");
  EXPECT_EQ(chamadas[0].paginas, 3);
  EXPECT_EQ(impressora.PreparedReport(), &impressora.dmGuia().frxReport);

  // Through the engine's list, as the application asks for it.
  chamadas.clear();
  // Printing from the engine's list goes through the linked printer and makes the same three-page
  // document.
  engine.GuiasRetorno().Imprimir();
  ASSERT_EQ(chamadas.size(), 1u);
  EXPECT_EQ(chamadas[0].paginas, 3);
}

// A guide passed in is printed alone, ignoring the two in the list. With the preview off, it goes
// to the printer with the copies, dialog flag and printer name set here.
TEST_F(ZeltGNREGuiaFRTest, OneGuideAloneAndStraightToThePrinter) {
  Acrescentar(1);
  Acrescentar(2);
  impressora.MostrarPreview = false;
  impressora.ShowDialog = false;
  impressora.NumCopias = 2;
  impressora.Impressora = "Balcao";
  const TGNRERetorno avulsa = testes::Guia(7);
  impressora.ImprimirGuia(&avulsa);
  EXPECT_EQ(Nomes(), std::vector<std::string>{"COMERCIAL EXEMPLO LTDA 7"});
  ASSERT_EQ(chamadas.size(), 1u);
  EXPECT_EQ(chamadas[0].tipo, "impressora");
  EXPECT_EQ(chamadas[0].copias, 2);
  EXPECT_FALSE(chamadas[0].dialogo);
  EXPECT_EQ(chamadas[0].impressora, "Balcao");
  EXPECT_EQ(impressora.PreparedReport(), nullptr);  // only set by a preparation of all guides
}

// With no guides, neither call prints, prepares or names a PDF.
TEST_F(ZeltGNREGuiaFRTest, AnEmptyListPrintsNothing) {
  impressora.ImprimirGuia();
  impressora.ImprimirGuiaPDF();
  EXPECT_TRUE(chamadas.empty());
  EXPECT_EQ(impressora.PreparedReport(), nullptr);
  EXPECT_EQ(impressora.ArquivoPDF, "");
}

// Only margins above 0 replace the template's values, so the top stays 11 and the left stays 10.
TEST_F(ZeltGNREGuiaFRTest, MarginsAbove0ReplaceTheTemplates) {
  Acrescentar(1);
  impressora.MargemSuperior = 0;  // keeps the template's 11
  impressora.MargemInferior = 4;
  impressora.MargemEsquerda = 0;  // keeps 10
  impressora.MargemDireita = 3.5;
  impressora.ImprimirGuia();
  const auto& p = impressora.dmGuia().frxReport.Paginas().at(0);
  EXPECT_DOUBLE_EQ(p.MargemSuperior, 11);
  EXPECT_DOUBLE_EQ(p.MargemInferior, 4);
  EXPECT_DOUBLE_EQ(p.MargemEsquerda, 10);
  EXPECT_DOUBLE_EQ(p.MargemDireita, 3.5);
}

// A FastFile ending in .fr3 is read as a file, and its path is kept as NomeArquivo.
TEST_F(ZeltGNREGuiaFRTest, TemplateFileNamedInAnyCase) {
  Acrescentar(1);
  const std::string arquivo = (pasta / "modelo.fr3").string();
  std::ofstream(arquivo) << kModeloTexto;
  impressora.FastFile = arquivo;
  impressora.ImprimirGuia();
  EXPECT_EQ(impressora.dmGuia().frxReport.NomeArquivo().toStdString(), arquivo);
  EXPECT_EQ(Nomes().size(), 1u);

  // Not ending in .fr3: the text is the template itself.
  impressora.FastFile = kModeloTexto;
  impressora.ImprimirGuia();
  EXPECT_EQ(impressora.dmGuia().frxReport.NomeArquivo(), "");
}

// Both print calls fail with the same message for a blank path, a missing template file and an
// unlinked printer.
TEST_F(ZeltGNREGuiaFRTest, ErrorsOfTemplateAndLink) {
  Acrescentar(1);
  const struct {
    std::string fastFile;
    bool ligado;
    std::string mensagem;
  } casos[] = {
      {"", true, "Caminho do arquivo de impressão do Guia não assinalado."},
      {"  ", true, "Caminho do arquivo de impressão do Guia não assinalado."},
      {"/nao/existe/GNRE_GUIA.FR3", true, "Caminho do arquivo de impressão da Guia \"/nao/existe/GNRE_GUIA.FR3\" inválido."},
      {kModeloTexto, false, "Propriedade ZeltGNRE não assinalada."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.mensagem);
    impressora.FastFile = c.fastFile;
    impressora.SetZeltGNRE(c.ligado ? &engine : nullptr);
    EXPECT_EQ(Mensagem([&] { impressora.ImprimirGuia(); }), c.mensagem);
    EXPECT_EQ(Mensagem([&] { impressora.ImprimirGuiaPDF(); }), c.mensagem);
  }
  // No failing call reached the output.
  EXPECT_TRUE(chamadas.empty());
  // The last case left the printer unlinked, so this call still fails, and with EZeltGNREGuiaFR.
  EXPECT_THROW(impressora.ImprimirGuia(), EZeltGNREGuiaFR);
}

// The PDF is named by the last guide's IdentificadorGuia, "001234502" for Guia(2), plus
// "-guia.pdf". It goes in PathPDF with the spaces around it trimmed, and the export never reaches
// the recorder.
TEST_F(ZeltGNREGuiaFRTest, PdfNamedByTheLastGuideWithTheDocumentProperties) {
  Acrescentar(1);
  Acrescentar(2);
  impressora.Sistema = "Gerador de GNRE";
  impressora.PathPDF = " " + (pasta / "saida").string() + " ";
  impressora.ImprimirGuiaPDF();
  const std::string esperado = (pasta / "saida" / "001234502-guia.pdf").string();
  EXPECT_EQ(impressora.ArquivoPDF, esperado);
  ASSERT_TRUE(std::filesystem::exists(esperado));
  EXPECT_TRUE(impressora.dmGuia().frxPDFExport.MostrarDialogo);  // restored after the export
  EXPECT_TRUE(chamadas.empty());

  const std::string info = (pasta / "info.txt").string();
  // Sistema fills Author, Creator and Producer, the title, subject and keywords are fixed, and two
  // guides give two pages.
  if (std::system(("pdfinfo '" + esperado + "' > '" + info + "' 2>&1").c_str()) != 0) GTEST_SKIP() << "pdfinfo ausente";
  std::ifstream f(info);
  const std::string texto((std::istreambuf_iterator<char>(f)), {});
  for (const char* linha : {"Title:           Guia Nacional de Recolhimento de Tributos Estaduais - GNRE",
                            "Subject:         Guia Nacional de Recolhimento de Tributos Estaduais - GNRE",
                            "Keywords:        Guia Nacional de Recolhimento de Tributos Estaduais - GNRE",
                            "Author:          Gerador de GNRE", "Creator:         Gerador de GNRE",
                            "Producer:        Gerador de GNRE", "Pages:           2"})
    EXPECT_NE(texto.find(linha), std::string::npos) << linha << "\n" << texto;
}

// An empty PathPDF gives the program folder plus "pdf/" and creates that folder, while a given
// path comes back as it is.
TEST_F(ZeltGNREGuiaFRTest, PathPdfDefaultsToTheProgramFolder) {
  impressora.PathPDF = "";
  EXPECT_EQ(impressora.GetPathPDF(), pasta.string() + "/pdf/");
  EXPECT_TRUE(std::filesystem::is_directory(pasta / "pdf"));
  impressora.PathPDF = (pasta / "x").string() + "/";
  EXPECT_EQ(impressora.GetPathPDF(), (pasta / "x").string() + "/");
}
