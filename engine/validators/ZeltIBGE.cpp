/*
 * Looks up Brazilian UFs and municipalities from the IBGE web service, keeping them in lists and
 * in a pipe-separated cache file. A lookup by municipality code takes the UF code from its first
 * two digits, makes sure the UF list is present (cache first, then the service), downloads that
 * UF's municipalities once, rewrites the cache and searches the list. Replies are decompressed
 * (gzip, zlib or the first entry of a ZIP archive), turned into UTF-8 and parsed as JSON. One
 * shared component, created on first use, serves the free functions and TMunicipiosIBGE, which set
 * its cache folder and service address before each lookup.
 */
#include "ZeltIBGE.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "common/HttpCliente.h"
#include "common/PastaExecutavel.h"
#include "common/Win1252.h"
#include "common/XmlTexto.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A UF list holding at least this many entries counts as complete, and no download is made.
constexpr int kTotalUFs = 27;

std::string Minusculas(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string Maiusculas(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

// Empty fields are kept: "a||b" gives three fields, and text with no '|' gives one field.
std::vector<std::string> Campos(const std::string& linha) {
  std::vector<std::string> campos;
  size_t ini = 0;
  for (;;) {
    const size_t p = linha.find('|', ini);
    campos.push_back(linha.substr(ini, p == std::string::npos ? std::string::npos : p - ini));
    if (p == std::string::npos) return campos;
    ini = p + 1;
  }
}

template <class T>
T Numero(const std::string& texto) {
  T v{};
  // The whole text must parse: "12a", "" and " 12" all raise, which rejects a cache line holding
  // such a field.
  const auto [ptr, ec] = std::from_chars(texto.data(), texto.data() + texto.size(), v);
  if (texto.empty() || ec != std::errc() || ptr != texto.data() + texto.size())
    throw EZeltIBGEException("Número inválido: " + texto);
  return v;
}

std::string TextoNumero(double v) {
  char buf[64];
  // Without a format, to_chars gives the shortest text that reads back to the same double, so Area
  // survives the cache unchanged.
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Reason phrase for the error text; an unlisted code gives an empty phrase.
std::string TextoStatus(long status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return {};
  }
}

// The reply body as the error text shows it: lines of at most 80 characters,
// at most 20 lines.
std::string CorpoQuebrado(const std::string& corpo) {
  std::string out;
  int linhas = 0;
  // Example: a 2,000-character body makes 25 chunks of 80, of which only the first 20 are kept, so
  // the last 400 characters are not shown.
  for (size_t i = 0; i < corpo.size() && linhas < 20; i += 80, ++linhas) {
    if (linhas > 0) out += "\r\n";
    out += corpo.substr(i, 80);
  }
  return out;
}

// zlib inflation; windowBits 15 + 32 detects gzip and zlib, -15 is raw deflate.
std::string Inflar(std::string_view dados, int windowBits) {
  // Zero-initialised so the allocator fields are null and zlib uses its own.
  z_stream z{};
  if (inflateInit2(&z, windowBits) != Z_OK) throw EZeltIBGEException("Falha ao descomprimir a resposta");
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.data()));
  z.avail_in = static_cast<uInt>(dados.size());
  std::string out;
  char buf[16384];
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) {
      inflateEnd(&z);
      throw EZeltIBGEException("Falha ao descomprimir a resposta");
    }
    // Only the bytes inflate wrote this pass are appended.
    out.append(buf, sizeof buf - z.avail_out);
    // Without this test, the next inflate call, with no input left, would fail and the text
    // already produced would be lost in the exception.
    if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) break;  // truncated stream: keep what came
  }
  inflateEnd(&z);
  return out;
}

// Little-endian reads, as ZIP headers store their numbers; the caller makes sure p + 1 (p + 3 for
// Le32) is inside s.
uint32_t Le16(std::string_view s, size_t p) {
  return static_cast<unsigned char>(s[p]) | static_cast<uint32_t>(static_cast<unsigned char>(s[p + 1])) << 8;
}
uint32_t Le32(std::string_view s, size_t p) { return Le16(s, p) | Le16(s, p + 2) << 16; }

}  // namespace

std::string DescomprimirCorpo(const std::string& corpo) {
  // Fewer than two bytes cannot carry a signature and are returned as they are.
  if (corpo.size() < 2) return corpo;
  const auto b0 = static_cast<unsigned char>(corpo[0]);
  const auto b1 = static_cast<unsigned char>(corpo[1]);
  // gzip signature; windowBits 15 + 32 lets zlib read the gzip header itself.
  if (b0 == 0x1F && b1 == 0x8B) return Inflar(corpo, 15 + 32);
  // zlib header: method 8 in the low four bits of the first byte, and the two bytes read
  // big-endian a multiple of 31; for example 0x78 0x9C gives 30876, which is 31 × 996.
  if ((b0 & 0x0F) == 8 && (b0 * 256 + b1) % 31 == 0) return Inflar(corpo, 15 + 32);
  // A ZIP local file header is 30 bytes long, so anything shorter is passed through.
  if (corpo.size() >= 30 && corpo.compare(0, 4, "PK\x03\x04") == 0) {
    // The first entry of the archive: local header, name, extra field, data.
    const std::string_view z = corpo;
    // The method sits at offset 8 and the compressed size at 18; the name and extra-field lengths
    // sit at 26 and 28.
    const uint32_t metodo = Le16(z, 8);
    const uint32_t tamanho = Le32(z, 18);
    // Example: a 9-character name and no extra field put the data at offset 39.
    const size_t dados = 30 + Le16(z, 26) + Le16(z, 28);
    if (dados > z.size()) throw EZeltIBGEException("Falha ao descomprimir a resposta");
    const std::string_view resto = z.substr(dados);
    // A zero size, or one larger than what follows, means the whole rest is taken (a ZIP writer
    // may record the size only after the data).
    if (metodo == 0) return std::string(tamanho && tamanho <= resto.size() ? resto.substr(0, tamanho) : resto);
    // Method 8 is raw deflate, so windowBits -15 reads it without any header.
    if (metodo == 8) return Inflar(tamanho && tamanho <= resto.size() ? resto.substr(0, tamanho) : resto, -15);
    throw EZeltIBGEException("Falha ao descomprimir a resposta");
  }
  // Anything else, plain JSON included, passes through unchanged.
  return corpo;
}

// ---- lists ----

int TZeltIBGEUFs::Find(int CodUF) const {
  // Linear search; -1 when no UF has that code.
  for (size_t i = 0; i < FItens.size(); ++i)
    if (FItens[i]->CodUF == CodUF) return static_cast<int>(i);
  return -1;
}

int TZeltIBGEUFs::FindUF(const std::string& UF) const {
  // Both sides are upper-cased, so "sp" finds "SP".
  const std::string sigla = Maiusculas(UF);
  for (size_t i = 0; i < FItens.size(); ++i)
    if (Maiusculas(FItens[i]->UF) == sigla) return static_cast<int>(i);
  return -1;
}

void TZeltIBGEUFs::SortByCodUF() {
  // stable_sort keeps entries with equal keys in their current order.
  std::stable_sort(FItens.begin(), FItens.end(), [](const auto& a, const auto& b) { return a->CodUF < b->CodUF; });
}

void TZeltIBGEUFs::SortByNome() {
  std::stable_sort(FItens.begin(), FItens.end(), [](const auto& a, const auto& b) { return a->Nome < b->Nome; });
}

int TZeltIBGECidades::Find(int CodMunicipio) const {
  for (size_t i = 0; i < FItens.size(); ++i)
    if (FItens[i]->CodMunicipio == CodMunicipio) return static_cast<int>(i);
  return -1;
}

void TZeltIBGECidades::SortByCodMunicipio() {
  std::stable_sort(FItens.begin(), FItens.end(),
                   [](const auto& a, const auto& b) { return a->CodMunicipio < b->CodMunicipio; });
}

void TZeltIBGECidades::SortByNome() {
  // Orders by Indice, so with IgnorarCaixaEAcentos on, case and accents do not change the order.
  std::stable_sort(FItens.begin(), FItens.end(), [](const auto& a, const auto& b) { return a->Indice < b->Indice; });
}

// ---- TZeltIBGE ----

TZeltIBGE::TZeltIBGE() { PastasCA.push_back(PastaDoExecutavel() + "certificados/AC"); }

std::string TZeltIBGE::IndiceDe(const std::string& nome) const {
  // With IgnorarCaixaEAcentos off the name is kept exactly as written.
  return IgnorarCaixaEAcentos ? Minusculas(RemoverAcentuacao(nome)) : nome;
}

std::string TZeltIBGE::CaminhoCache() const {
  if (CacheArquivo.empty()) return {};
  // A name with a folder is used as given; a bare name goes into the program's folder.
  if (fs::path(CacheArquivo).has_parent_path()) return CacheArquivo;
  return PastaDoExecutavel() + CacheArquivo;
}

int TZeltIBGE::UFToCodUF(const std::string& UF) {
  // The UF list is filled on first use only; a UF that is not listed gives -1.
  if (ListaUFs.Empty()) ObterUFs();
  const int i = ListaUFs.FindUF(UF);
  return i < 0 ? -1 : ListaUFs[static_cast<size_t>(i)].CodUF;
}

int TZeltIBGE::BuscarPorCodigo(int CodMunicipio) {
  CidadesEncontradas.Clear();
  // CidadesEncontradas is cleared first, so the previous result is gone even when this raises.
  if (CodMunicipio == 0) throw EZeltIBGEException("Código do Município deve ser informado");
  // The first two digits are the UF code: municipality 4312345 loads UF 43's municipalities before
  // the search.
  ObterCidades(Numero<int>(std::to_string(CodMunicipio).substr(0, 2)));
  if (const int i = ListaCidades.Find(CodMunicipio); i >= 0)
    CidadesEncontradas.Copy(ListaCidades[static_cast<size_t>(i)]);
  if (OnBuscaEfetuada) OnBuscaEfetuada();
  // 0 or 1, since at most one entry is copied.
  return static_cast<int>(CidadesEncontradas.Count());
}

void TZeltIBGE::ObterUFs() {
  // The cache is read at most once per component, even when it was missing or empty.
  if (!FCacheLido) CarregarCache();
  if (ListaUFs.Count() >= kTotalUFs) return;
  // Loaded UFs are remembered by abbreviation, because the download below replaces the list and
  // its new entries start as not loaded.
  std::vector<std::string> carregadas;
  for (size_t i = 0; i < ListaUFs.Count(); ++i)
    if (ListaUFs[i].CidadesCarregadas) carregadas.push_back(Maiusculas(ListaUFs[i].UF));
  ListaUFs.Clear();
  BaixarUFs();
  for (size_t i = 0; i < ListaUFs.Count(); ++i)
    if (std::find(carregadas.begin(), carregadas.end(), Maiusculas(ListaUFs[i].UF)) != carregadas.end())
      ListaUFs[i].CidadesCarregadas = true;
}

void TZeltIBGE::ObterCidades(int CodUF) {
  ObterUFs();
  const int i = ListaUFs.Find(CodUF);
  // A code the UF list does not hold raises here, before any municipality download.
  if (i < 0) throw EZeltIBGEException("Código da UF: " + std::to_string(CodUF) + " inválido");
  TZeltIBGEUF& uf = ListaUFs[static_cast<size_t>(i)];
  // Each UF's municipalities are downloaded once; the cache is rewritten after every new UF.
  if (uf.CidadesCarregadas) return;
  BaixarCidades(CodUF);
  uf.CidadesCarregadas = true;
  SalvarCache();
}

void TZeltIBGE::CarregarCache() {
  // Set first, so a missing, stale or unreadable cache is not tried again on the next call.
  FCacheLido = true;
  std::vector<std::string> linhas;
  // A handler supplies the lines instead of the file; the file name and age limit are then not
  // used.
  if (OnLerCache) {
    OnLerCache(linhas);
  } else {
    const std::string arquivo = CaminhoCache();
    if (arquivo.empty()) return;
    std::error_code ec;
    if (!fs::exists(arquivo, ec)) return;
    // Example: with CacheDiasValidade 30, a file last written more than 720 hours ago is removed
    // and the lists come from the service.
    if (CacheDiasValidade > 0) {
      const auto idade = fs::file_time_type::clock::now() - fs::last_write_time(arquivo, ec);
      if (!ec && idade > std::chrono::hours(24) * CacheDiasValidade) {
        fs::remove(arquivo, ec);
        return;
      }
    }
    std::ifstream f(arquivo, std::ios::binary);
    for (std::string linha; std::getline(f, linha);) {
      // Lines written with CR LF, as SalvarCache writes them, lose the CR here.
      if (!linha.empty() && linha.back() == '\r') linha.pop_back();
      linhas.push_back(std::move(linha));
    }
  }
  if (linhas.empty()) return;

  // Cleared only when lines came, so an empty cache leaves the lists in memory untouched.
  ListaUFs.Clear();
  ListaCidades.Clear();
  for (const std::string& linha : linhas) {
    if (linha.empty()) continue;
    try {
      const std::vector<std::string> c = Campos(linha);
      // The first '|' at position 2 marks a two-digit UF code, so a UF line; a municipality code
      // is longer.
      if (linha.find('|') == 2) {
        if (c.size() != 7) throw EZeltIBGEException("Linha de UF inválida: " + linha);
        TZeltIBGEUF uf;
        uf.CodUF = Numero<int>(c[0]);
        uf.UF = c[1];
        uf.Nome = c[2];
        uf.CodRegiao = c[3];
        uf.Regiao = c[4];
        uf.Area = Numero<double>(c[5]);
        uf.Populacao = Numero<int64_t>(c[6]);
        // UFs read from the cache count as loaded, since SalvarCache writes a UF line only ahead
        // of its municipalities.
        uf.CidadesCarregadas = true;
        ListaUFs.Copy(uf);
      } else {
        if (c.size() != 6) throw EZeltIBGEException("Linha de Cidade inválida: " + linha);
        TZeltIBGECidade m;
        m.CodMunicipio = Numero<int>(c[0]);
        m.Municipio = c[1];
        m.CodUF = Numero<int>(c[2]);
        m.UF = c[3];
        m.Area = Numero<double>(c[4]);
        m.Populacao = Numero<int64_t>(c[5]);
        // Indice is rebuilt rather than stored, so it follows the current IgnorarCaixaEAcentos.
        m.Indice = IndiceDe(m.Municipio);
        ListaCidades.Copy(m);
      }
    } catch (const std::exception&) {
      // A malformed line is skipped; the rest of the cache stays usable.
    }
  }
}

void TZeltIBGE::SalvarCache() {
  const std::string arquivo = CaminhoCache();
  // With neither a file name nor a handler nothing is kept.
  if (arquivo.empty() && !OnGravarCache) return;
  if (ListaUFs.Empty()) throw EZeltIBGEException("Tabelas de UF não está na memória");
  if (ListaCidades.Empty()) throw EZeltIBGEException("Tabelas de Cidades não está na memória");
  // Municipality codes begin with the UF code, so sorting by code groups each UF's municipalities
  // and each UF line is written once, just before them.
  ListaCidades.SortByCodMunicipio();

  std::vector<std::string> linhas;
  int ufAtual = -1;
  for (size_t i = 0; i < ListaCidades.Count(); ++i) {
    const TZeltIBGECidade& m = ListaCidades[i];
    // ufAtual starts at -1, so the first municipality always writes its UF's line.
    if (m.CodUF != ufAtual) {
      ufAtual = m.CodUF;
      // A UF not in the list gets no line, and its municipalities are written without one.
      if (const int u = ListaUFs.Find(m.CodUF); u >= 0) {
        const TZeltIBGEUF& uf = ListaUFs[static_cast<size_t>(u)];
        linhas.push_back(std::to_string(uf.CodUF) + "|" + uf.UF + "|" + uf.Nome + "|" + uf.CodRegiao + "|" +
                         uf.Regiao + "|" + TextoNumero(uf.Area) + "|" + std::to_string(uf.Populacao));
      }
    }
    linhas.push_back(std::to_string(m.CodMunicipio) + "|" + m.Municipio + "|" + std::to_string(m.CodUF) + "|" +
                     m.UF + "|" + TextoNumero(m.Area) + "|" + std::to_string(m.Populacao));
  }

  if (OnGravarCache) {
    // The handler receives the lines and no file is written.
    OnGravarCache(linhas);
    return;
  }
  // Written beside and moved into place, so a failed write never leaves half a cache.
  const std::string temporario = arquivo + ".tmp";
  {
    std::ofstream f(temporario, std::ios::binary | std::ios::trunc);
    for (const std::string& l : linhas) f << l << "\r\n";
    if (!f) throw EZeltIBGEException("Falha ao gravar o arquivo " + arquivo);
  }
  std::error_code ec;
  fs::rename(temporario, arquivo, ec);
  if (ec) throw EZeltIBGEException("Falha ao gravar o arquivo " + arquivo + ": " + ec.message());
}

std::string TZeltIBGE::BaixarJson(const std::string& caminho, bool aceitarCompressao) {
  THttpRequisicao req;
  std::string base = UrlServico;
  while (!base.empty() && base.back() == '/') base.pop_back();
  req.Url = base + caminho;
  // Compression is offered only when asked; the municipalities request does not ask, yet a
  // compressed reply is still decompressed below.
  if (aceitarCompressao) req.Cabecalhos.push_back("Accept-Encoding: deflate, gzip");
  req.Cabecalhos.push_back("Accept-Charset: utf-8;q=*;q=0.7");
  req.SeguirRedirecionamentos = true;
  req.MaxRedirecionamentos = 10;
  req.TlsMinima = TVersaoTls::TLSv1_2;
  // The IBGE server lacks secure renegotiation; allowed for this client only.
  req.PermitirRenegociacaoLegada = true;
  req.PastasCA = PastasCA;
  req.TimeoutMs = TimeoutMs;

  const THttpResposta resp = ExecutarHttp(req);
  // Decompressed before the status check so the error text shows a readable body.
  std::string corpo = DescomprimirCorpo(resp.Corpo);
  if (resp.Status != 200) {
    throw EZeltHTTPError("Erro HTTP: " + std::to_string(resp.Status) + " " + TextoStatus(resp.Status) + "\r\n" +
                         "Socket Error: " + std::to_string(resp.CodigoErro) + " " + resp.DescErro + "\r\n" +
                         "URL: " + (resp.UrlFinal.empty() ? req.Url : resp.UrlFinal) + "\r\n\r\n" +
                         "Resposta HTTP:\r\n" + CorpoQuebrado(corpo));
  }
  // UTF-8 when the reply says so or the bytes are UTF-8 (JSON's own encoding);
  // 8-bit Windows-1252 text otherwise.
  if (Minusculas(resp.Cabecalho("Content-Type")).find("utf-8") != std::string::npos || IsValidUtf8(corpo))
    return corpo;
  return Win1252ToUtf8(corpo);
}

void TZeltIBGE::BaixarUFs() {
  try {
    // The reply is an array with one object per UF; Area and Populacao are not set from it.
    const json j = json::parse(BaixarJson("/api/v1/localidades/estados/", true));
    for (const json& e : j) {
      TZeltIBGEUF& uf = ListaUFs.New();
      uf.CodUF = e.at("id").get<int>();
      uf.UF = e.at("sigla").get<std::string>();
      uf.Nome = e.at("nome").get<std::string>();
      const json& r = e.at("regiao");
      uf.CodRegiao = r.at("sigla").get<std::string>();
      uf.Regiao = r.at("nome").get<std::string>();
    }
  } catch (const json::exception& e) {
    throw EZeltIBGEException(std::string("Resposta inválida do serviço do IBGE: ") + e.what());
  }
}

void TZeltIBGE::BaixarCidades(int CodUF) {
  char caminho[64];
  // %02d gives "/estados/05/municipios" for code 5.
  std::snprintf(caminho, sizeof caminho, "/api/v1/localidades/estados/%02d/municipios", CodUF);
  try {
    const json j = json::parse(BaixarJson(caminho, false));
    // Looked up once, for the fallback abbreviation below.
    const int u = ListaUFs.Find(CodUF);
    for (const json& e : j) {
      TZeltIBGECidade m;
      m.CodMunicipio = e.at("id").get<int>();
      m.Municipio = e.at("nome").get<std::string>();
      m.Indice = IndiceDe(m.Municipio);
      // One municipality has no "microrregiao": its UF comes from the
      // immediate region's intermediate region.
      const json* uf = nullptr;
      if (const auto mi = e.find("microrregiao"); mi != e.end() && mi->is_object())
        uf = &mi->at("mesorregiao").at("UF");
      else if (const auto ri = e.find("regiao-imediata"); ri != e.end() && ri->is_object())
        uf = &ri->at("regiao-intermediaria").at("UF");
      // Without a UF in the reply, the requested UF code is used, with its abbreviation when that
      // UF is listed.
      if (uf) {
        m.CodUF = uf->at("id").get<int>();
        m.UF = uf->at("sigla").get<std::string>();
      } else {
        m.CodUF = CodUF;
        if (u >= 0) m.UF = ListaUFs[static_cast<size_t>(u)].UF;
      }
      // A municipality already in the list is not added a second time.
      if (ListaCidades.Find(m.CodMunicipio) < 0) ListaCidades.Copy(m);
    }
  } catch (const json::exception& e) {
    throw EZeltIBGEException(std::string("Resposta inválida do serviço do IBGE: ") + e.what());
  }
}

// ---- shared component ----

namespace {
std::unique_ptr<TZeltIBGE>& Compartilhado() {
  // One instance per program, created by the first ComponenteIBGE call and kept until
  // LiberarComponenteIBGE.
  static std::unique_ptr<TZeltIBGE> componente;
  return componente;
}

bool PrefixoDeUF(const std::string& prefixo) {
  static const char* const kCodigos[] = {"12", "27", "16", "13", "29", "23", "53", "32", "52", "21",
                                         "51", "50", "31", "15", "25", "41", "26", "22", "33", "24",
                                         "43", "11", "14", "42", "35", "28", "17", "90", "91"};
  return std::find(std::begin(kCodigos), std::end(kCodigos), prefixo) != std::end(kCodigos);
}
}  // namespace

TZeltIBGE& ComponenteIBGE(const std::string& pasta) {
  auto& c = Compartilhado();
  if (!c) c = std::make_unique<TZeltIBGE>();
  // Only the cache file's folder changes: CacheArquivo "/old/ibge.txt" with pasta "/dados" becomes
  // "/dados/ibge.txt".
  std::string dir = pasta.empty() ? PastaDoExecutavel() : pasta;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  std::string nome = fs::path(c->CacheArquivo).filename().string();
  // With no name yet, the default cache name is used.
  if (nome.empty()) nome = TZeltIBGE::kCacheArquivoPadrao;
  c->CacheArquivo = dir + nome;
  return *c;
}

void LiberarComponenteIBGE() { Compartilhado().reset(); }

int CodigoUFIBGE(const std::string& UF, const std::string& pasta) {
  try {
    // A UF not found gives 0 instead of -1, and any error also gives 0.
    return std::max(0, ComponenteIBGE(pasta).UFToCodUF(UF));
  } catch (const std::exception&) {
    return 0;
  }
}

void MunicipioIBGE(int CodMunicipio, std::string& UF, const std::string& pasta, std::string& Nome, bool Levantar) {
  UF.clear();
  Nome.clear();
  // A code whose first two digits are not among the listed prefixes returns with UF and Nome
  // empty, without touching the service.
  if (!PrefixoDeUF(std::to_string(CodMunicipio).substr(0, 2))) return;
  try {
    TZeltIBGE& c = ComponenteIBGE(pasta);
    if (c.BuscarPorCodigo(CodMunicipio) > 0) {
      UF = c.CidadesEncontradas[0].UF;
      Nome = c.CidadesEncontradas[0].Municipio;
    }
  } catch (const std::exception& e) {
    // With Levantar off, errors are swallowed and both outputs stay empty; with it on, the message
    // is raised again as EZeltDFeException.
    if (Levantar) throw EZeltDFeException(e.what());
  }
}

int TMunicipiosIBGE::CodigoUF(const std::string& UF) {
  // This object's address is written into the shared component before every lookup, so the last
  // caller's address is the one used.
  ComponenteIBGE().UrlServico = UrlServico;
  return CodigoUFIBGE(UF);
}

std::string TMunicipiosIBGE::NomeMunicipio(int CodMunicipio) {
  ComponenteIBGE().UrlServico = UrlServico;
  std::string uf, nome;
  // The empty folder sets the shared cache file back into the program's folder.
  MunicipioIBGE(CodMunicipio, uf, "", nome);
  return nome;
}

}  // namespace zelt
