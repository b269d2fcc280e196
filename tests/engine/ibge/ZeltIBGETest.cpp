/*
 * Tests the IBGE lookup component against a local HTTPS test server that answers with the sample
 * replies. Each test gets a fresh temporary folder, set as the executable folder, that holds the
 * CA certificate the component uses and its cache file ZeltIBGE.txt. A municipality lookup needs
 * the UF list and then the municipality list of that UF. Both are written to the cache, and later
 * lookups are answered from it without requests. Errors surface as exceptions only when the caller
 * asks for them.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "PkiTeste.h"
#include "ServidorTeste.h"
#include "TestPaths.h"
#include "services/PastaExecutavel.h"
#include "validators/ZeltIBGE.h"

using namespace zelt;
using namespace quarvo::teste;
namespace fs = std::filesystem;

namespace {

fs::path Amostras() { return fs::path(QUARVO_REFERENCE_DIR) / "samples" / "ibge"; }

std::string Ler(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// windowBits 15 + 16 makes deflate write a gzip wrapper. The buffer gets compressBound plus 64
// bytes for that wrapper, so one Z_FINISH call compresses everything before the output is cut to
// total_out.
std::string Gzip(const std::string& dados) {
  z_stream z{};
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  std::string out(compressBound(static_cast<uLong>(dados.size())) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.data()));
  z.avail_in = static_cast<uInt>(dados.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Serves the real replies of the sample folder: the UF list gzip-compressed,
// municipality lists behind a redirect.
class IbgeTest : public ::testing::Test {
 protected:
  // The folder name carries the process id, and old contents are removed first, so each run starts
  // without a cache file.
  void SetUp() override {
    if (!fs::exists(Amostras())) GTEST_SKIP() << "amostras do IBGE ausentes: " << Amostras();
    pasta = fs::temp_directory_path() / ("ibge_" + std::to_string(::getpid()));
    fs::remove_all(pasta);
    fs::create_directories(pasta / "ca");
    GravarArquivoTeste((pasta / "ca" / "ca.pem").string(), pki.CaPem());
    DefinirPastaDoExecutavel(pasta.string() + "/");
    // Releasing the shared component drops whatever state an earlier test left in it.
    LiberarComponenteIBGE();
    const TCertificadoTeste srv = pki.EmitirServidor();
    // The server presents a chain issued by the test PKI, whose CA was written above, and hands
    // every request to Responder.
    servidor = std::make_unique<TServidorTeste>(TOpcoesServidor{true, srv.CadeiaPem, srv.ChavePem, ""},
                                                [this](const TRequisicaoRecebida& r) { return Responder(r); });
    TZeltIBGE& c = ComponenteIBGE();
    // An empty path gives the server root, which becomes the component's service base.
    c.UrlServico = servidor->Url("");
    c.PastasCA = {(pasta / "ca").string()};
  }
  // The server stops first, then the component is released and the executable folder reset; the
  // folder is deleted last.
  void TearDown() override {
    servidor.reset();
    LiberarComponenteIBGE();
    DefinirPastaDoExecutavel(std::nullopt);
    if (!pasta.empty()) fs::remove_all(pasta);
  }

  // The UF list comes gzip-compressed with a Content-Encoding header, and UF 53 answers with a 302
  // to /v2/53. UF 51 returns one municipality whose microrregiao is null. Every other path, such
  // as UF 29, gets 404 with the body nada aqui.
  TRespostaTeste Responder(const TRequisicaoRecebida& r) {
    const std::string json = "application/json;charset=UTF-8";
    if (r.Caminho == "/api/v1/localidades/estados/")
      return {200, "", {{"Content-Type", json}, {"Content-Encoding", "gzip"}}, Gzip(Ler(Amostras() / "ibge_estados.json"))};
    if (r.Caminho == "/api/v1/localidades/estados/53/municipios")
      return {302, "", {{"Location", "/v2/53"}}, ""};
    if (r.Caminho == "/v2/53") return {200, "", {{"Content-Type", json}}, Ler(Amostras() / "ibge_estados_53_municipios.json")};
    if (r.Caminho == "/api/v1/localidades/estados/13/municipios")
      return {200, "", {{"Content-Type", json}}, Ler(Amostras() / "ibge_estados_13_municipios_excerpt.json")};
    if (r.Caminho == "/api/v1/localidades/estados/51/municipios")
      return {200, "", {{"Content-Type", json}},
              R"([{"id":5101837,"nome":"Boa Esperança do Norte","microrregiao":null,"regiao-imediata":{"id":510010,)"
              R"("nome":"Sorriso","regiao-intermediaria":{"id":5103,"nome":"Sinop","UF":{"id":51,"sigla":"MT",)"
              R"("nome":"Mato Grosso","regiao":{"id":5,"sigla":"CO","nome":"Centro-Oeste"}}}}}])"};
    return {404, "", {{"Content-Type", "text/plain"}}, "nada aqui"};
  }

  // Counts the received requests with exactly this path.
  size_t Pedidos(const std::string& caminho) const {
    size_t n = 0;
    for (const auto& r : servidor->Recebidas()) n += r.Caminho == caminho;
    return n;
  }

  std::vector<std::string> LinhasCache() const {
    std::vector<std::string> linhas;
    std::ifstream f(pasta / "ZeltIBGE.txt");
    // A carriage return is cut off, so lines compare the same whether the cache ends them with
    // CRLF or LF.
    for (std::string l; std::getline(f, l);) linhas.push_back(l.substr(0, l.find('\r')));
    return linhas;
  }

  TPkiTeste pki;
  fs::path pasta;
  std::unique_ptr<TServidorTeste> servidor;
};

}  // namespace

TEST_F(IbgeTest, AnotherUfIsDownloadedOnceAndAppendedToTheCache) {
  std::string uf, nome;
  // The first lookup fetches the UF list and then the municipalities of UF 53 through the
  // redirect. The cache then holds a seven-field UF line and a six-field municipality line.
  MunicipioIBGE(5300108, uf, "", nome, true);
  EXPECT_EQ(nome, "Brasília");
  EXPECT_EQ(uf, "DF");
  EXPECT_EQ(LinhasCache(), (std::vector<std::string>{"53|DF|Distrito Federal|CO|Centro-Oeste|0|0",
                                                     "5300108|Brasília|53|DF|0|0"}));
  // A second UF adds two lines; repeated lookups of both codes send no further request.
  MunicipioIBGE(1300029, uf, "", nome, true);
  EXPECT_EQ(nome, "Alvarães");
  MunicipioIBGE(1300029, uf, "", nome, true);
  MunicipioIBGE(5300108, uf, "", nome, true);
  EXPECT_EQ(Pedidos("/api/v1/localidades/estados/13/municipios"), 1u);
  EXPECT_EQ(Pedidos("/api/v1/localidades/estados/53/municipios"), 1u);
  EXPECT_EQ(Pedidos("/api/v1/localidades/estados/"), 1u);
  // The file lists UF 13 ahead of UF 53, although 53 was fetched first.
  EXPECT_EQ(LinhasCache(), (std::vector<std::string>{"13|AM|Amazonas|N|Norte|0|0", "1300029|Alvarães|13|AM|0|0",
                                                     "53|DF|Distrito Federal|CO|Centro-Oeste|0|0",
                                                     "5300108|Brasília|53|DF|0|0"}));
  // The request headers of the UF list.
  for (const auto& r : servidor->Recebidas()) {
    EXPECT_EQ(r.Cabecalho("Accept-Charset"), "utf-8;q=*;q=0.7");
    if (r.Caminho == "/api/v1/localidades/estados/") {
      EXPECT_EQ(r.Cabecalho("Accept-Encoding"), "deflate, gzip");
    }
  }
  // CodigoUFIBGE ignores letter case, and an unknown sigla gives 0.
  EXPECT_EQ(CodigoUFIBGE("am"), 13);
  EXPECT_EQ(CodigoUFIBGE("XX"), 0);
}

TEST_F(IbgeTest, MunicipalityWithoutMicroregionTakesItsUfFromTheImmediateRegion) {
  std::string uf, nome;
  // Since microrregiao is null, the UF is taken from the intermediate region inside the immediate
  // region.
  MunicipioIBGE(5101837, uf, "", nome, true);
  EXPECT_EQ(uf, "MT");
  EXPECT_EQ(nome, "Boa Esperança do Norte");
}

TEST_F(IbgeTest, CodesOfNoUfLookNothingUp) {
  std::string uf = "x", nome = "y";
  // 9912345 starts with 99, which none of the UF codes are, so the outputs are cleared and no
  // request is sent.
  MunicipioIBGE(9912345, uf, "", nome, true);
  EXPECT_EQ(uf, "");
  EXPECT_EQ(nome, "");
  EXPECT_EQ(servidor->QuantidadeRecebida(), 0u);
}

TEST_F(IbgeTest, CacheWithAll27UfsDownloadsNoUfList) {
  std::string cache;
  // Twenty-seven UF lines, with area 1.5 and population 10 in the sixth and seventh fields.
  for (int cod : {11, 12, 13, 14, 15, 16, 17, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31, 32, 33, 35, 41, 42, 43, 50, 51, 52, 53})
    cache += std::to_string(cod) + "|U" + std::to_string(cod) + "|Nome|R|Regiao|1.5|10\n";
  // A municipality line holds code, name, UF code, sigla, area and population.
  cache += "4106902|Curitiba|41|PR|435.03|1773718\n";
  cache += "4106|linha curta|41\n";       // wrong field count: skipped
  cache += "35|SP|São Paulo|SE|Sudeste\n";  // a UF line with five fields: skipped
  std::ofstream(pasta / "ZeltIBGE.txt") << cache;
  TZeltIBGE& c = ComponenteIBGE();
  // The sigla U41 comes from the cache, not from the server.
  EXPECT_EQ(c.UFToCodUF("U41"), 41);
  ASSERT_EQ(c.ListaUFs.Count(), 27u);
  ASSERT_EQ(c.ListaCidades.Count(), 1u);
  EXPECT_EQ(c.ListaCidades[0].Populacao, 1773718);
  EXPECT_DOUBLE_EQ(c.ListaCidades[0].Area, 435.03);
  EXPECT_EQ(c.BuscarPorCodigo(4106902), 1);
  // A missing code in a loaded UF gives 0 without a request.
  EXPECT_EQ(c.BuscarPorCodigo(4199999), 0);  // its UF is loaded: no download
  EXPECT_EQ(servidor->QuantidadeRecebida(), 0u);
}

TEST_F(IbgeTest, FailuresAreSwallowedUnlessAsked) {
  TZeltIBGE& c = ComponenteIBGE();
  // BuscarPorCodigo throws EZeltIBGEException for code 0.
  EXPECT_THROW(c.BuscarPorCodigo(0), EZeltIBGEException);
  std::string uf, nome;
  // Code 2927408 belongs to UF 29, which Responder answers with 404. Without the last argument the
  // failure is swallowed and nome stays empty.
  MunicipioIBGE(2927408, uf, "", nome);  // BA: the server answers 404
  EXPECT_EQ(nome, "");
  try {
    MunicipioIBGE(2927408, uf, "", nome, true);
    FAIL() << "sem erro";
  } catch (const EZeltDFeException& e) {
    const std::string m = e.what();
    // The message starts with the HTTP status line and a socket error of 0, then names the URL
    // and, after a blank line, the reply body.
    EXPECT_EQ(m.rfind("Erro HTTP: 404 Not Found\r\nSocket Error: 0 ", 0), 0u) << m;
    EXPECT_NE(m.find("URL: " + servidor->Url("/api/v1/localidades/estados/29/municipios")), std::string::npos) << m;
    EXPECT_NE(m.find("\r\n\r\nResposta HTTP:\r\nnada aqui"), std::string::npos) << m;
  }
}

TEST(IbgeCorpo, CompressedBodiesAreInflated) {
  const std::string texto = "[{\"id\":53,\"nome\":\"Bras\xC3\xADlia\"}]";
  // DescomprimirCorpo inflates gzip, zlib and single-entry zip bodies and passes plain text
  // through.
  EXPECT_EQ(DescomprimirCorpo(Gzip(texto)), texto);
  std::string zlib(compressBound(static_cast<uLong>(texto.size())), '\0');
  uLongf tam = static_cast<uLongf>(zlib.size());
  compress(reinterpret_cast<Bytef*>(zlib.data()), &tam, reinterpret_cast<const Bytef*>(texto.data()),
           static_cast<uLong>(texto.size()));
  zlib.resize(tam);
  EXPECT_EQ(DescomprimirCorpo(zlib), texto);
  // A zip archive with the text stored in its first entry.
  std::string zip = std::string("PK\x03\x04", 4) + std::string(4, '\0') + std::string(10, '\0');
  const uint32_t n = static_cast<uint32_t>(texto.size());
  // Compressed and uncompressed sizes, both n, as little-endian 32-bit values.
  for (int k = 0; k < 2; ++k)
    for (int b = 0; b < 4; ++b) zip += static_cast<char>((n >> (8 * b)) & 0xFF);
  // A 16-bit name length of 5 and an extra-field length of 0 come before the name and the stored
  // text.
  zip += std::string("\x05\0\0\0", 4) + "a.txt" + texto;
  EXPECT_EQ(DescomprimirCorpo(zip), texto);
  // Uncompressed input comes back unchanged.
  EXPECT_EQ(DescomprimirCorpo(texto), texto);
}
