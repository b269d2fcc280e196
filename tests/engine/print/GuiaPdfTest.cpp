// The shipped guide template end to end: guides to PDF, the PDF rendered to
// PNG (pdftoppm) and its symbols read back by a scanner (zbarimg).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include <QImage>

#include "GuiasExemplo.h"
#include "TestPaths.h"
#include "print/ZeltGNREGuiaFR.h"
#include "document/GuiasRetorno.h"
#include "services/ZeltGNRE.h"

using namespace zelt;
namespace fs = std::filesystem;

namespace {

const std::string kModelo = QUARVO_BINARY_DIR "/Report/GNRE_GUIA.fr3";
const std::string kPixCurto =
    "00020101021226870014br.gov.bcb.pix2565qrpix.exemplo.gov.br/v2/cobv/9d36b84f-c70b-478f-b95c-12729b90ca25"
    "5204000053039865802BR5903PIX6008BRASILIA62070503***6304ABCD";

// The longest payload the service sends: 512 characters.
std::string PixLongo() {
  std::string p = "00020101021226" + std::string("990014br.gov.bcb.pix2577qrpix.exemplo.gov.br/v2/cobv/");
  while (p.size() < 500) p += "0123456789abcdef";
  p.resize(508);
  return p + "6304";
}

bool Ferramenta(const char* nome) { return std::system((std::string("command -v ") + nome + " >/dev/null").c_str()) == 0; }

std::string Executar(const std::string& comando) {
  std::unique_ptr<FILE, decltype(&pclose)> p(popen(comando.c_str(), "r"), &pclose);
  std::string r;
  char buf[4096];
  while (p && fgets(buf, sizeof buf, p.get())) r += buf;
  return r;
}

// Every symbol the scanner finds on an image, as "kind:data" lines, sorted.
std::vector<std::string> Ler(const fs::path& png) {
  const std::string saida =
      Executar("zbarimg -q -Sdisable -Si25.enable -Sqrcode.enable '" + png.string() + "' 2>/dev/null");
  std::vector<std::string> r;
  size_t i = 0;
  while (i < saida.size()) {
    const size_t fim = saida.find('\n', i);
    r.push_back(saida.substr(i, fim - i));
    i = fim == std::string::npos ? saida.size() : fim + 1;
  }
  std::sort(r.begin(), r.end());
  return r;
}

class GuiaPdfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saida = fs::path(QUARVO_BINARY_DIR) / "tests" / "guia_pdf";
    fs::remove_all(saida);
    impressora.FastFile = kModelo;
    impressora.PathPDF = saida.string();
    impressora.Sistema = "Gerador de GNRE";
    impressora.SetZeltGNRE(&engine);
  }
  fs::path saida;
  TZeltGNRE engine;
  TZeltGNREGuiaFR impressora;
};

}  // namespace

TEST_F(GuiaPdfTest, ThreeGuidesScanBackToTheirBarCodesAndPix) {
  const TGNRERetorno guias[] = {testes::Guia(1), testes::Guia(2, kPixCurto), testes::Guia(3, PixLongo())};
  for (const auto& g : guias) engine.GuiasRetorno().Add().GNRE() = g;
  impressora.ImprimirGuiaPDF();
  ASSERT_TRUE(fs::exists(impressora.ArquivoPDF));
  if (!Ferramenta("pdftoppm") || !Ferramenta("zbarimg")) GTEST_SKIP() << "pdftoppm ou zbarimg ausente";

  // Kept in the build folder: tests/guia_pdf/pagina-N.png. Each copy of a
  // page is cut out and scanned on its own.
  constexpr int kDpi = 300;
  ASSERT_EQ(std::system(("pdftoppm -r " + std::to_string(kDpi) + " -png '" + impressora.ArquivoPDF + "' '" +
                         (saida / "pagina").string() + "'")
                            .c_str()),
            0);
  auto px = [](double mm) { return static_cast<int>(mm * kDpi / 25.4); };
  for (int n = 1; n <= 3; ++n) {
    const TGNRERetorno& g = guias[n - 1];
    ASSERT_EQ(g.CodigoBarras.size(), 44u);
    const QImage pagina(QString::fromStdString((saida / ("pagina-" + std::to_string(n) + ".png")).string()));
    ASSERT_FALSE(pagina.isNull());
    for (int via = 1; via <= 3; ++via) {
      SCOPED_TRACE("guia " + std::to_string(n) + ", via " + std::to_string(via));
      const fs::path recorte = saida / ("guia-" + std::to_string(n) + "-via-" + std::to_string(via) + ".png");
      pagina.copy(0, px(8 + (via - 1) * 93.5), pagina.width(), px(92)).save(QString::fromStdString(recorte.string()));
      std::vector<std::string> esperado{"I2/5:" + g.CodigoBarras};
      // PIX only on the taxpayer's copies, and only when the guide has it.
      if (!g.qrcodePayload.empty() && via > 1) esperado.push_back("QR-Code:" + g.qrcodePayload);
      std::sort(esperado.begin(), esperado.end());
      EXPECT_EQ(Ler(recorte), esperado);
    }
  }
}

// Timing, run by `make bench`: 50 guides to one PDF.
TEST_F(GuiaPdfTest, DISABLED_CinquentaGuiasEmPdf) {
  for (int n = 1; n <= 50; ++n) engine.GuiasRetorno().Add().GNRE() = testes::Guia(n, n % 2 ? kPixCurto : "");
  const auto inicio = std::chrono::steady_clock::now();
  impressora.ImprimirGuiaPDF();
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
  std::printf("50 guias em PDF: %.3f s (%ju bytes)\n", s, static_cast<uintmax_t>(fs::file_size(impressora.ArquivoPDF)));
  EXPECT_LT(s, 2.0);
}
