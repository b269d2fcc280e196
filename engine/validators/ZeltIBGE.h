#pragma once
// The table of IBGE codes of the 27 UFs and their municipalities, downloaded
// one UF at a time from the IBGE localities service and kept in a cache file
// beside the program, so that each UF is downloaded once.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/Exceptions.h"

namespace zelt {

class EZeltIBGEException : public EZeltDFeException {
 public:
  using EZeltDFeException::EZeltDFeException;
};

// A download that ended with another status than 200 (or no reply at all).
class EZeltHTTPError : public EZeltDFeException {
 public:
  using EZeltDFeException::EZeltDFeException;
};

struct TZeltIBGEUF {
  int CodUF = 0;  // two-digit IBGE code
  std::string UF;  // abbreviation
  std::string Nome;
  std::string CodRegiao;  // the region's abbreviation
  std::string Regiao;
  double Area = 0;
  int64_t Populacao = 0;
  bool CidadesCarregadas = false;  // its municipalities are in memory
};

struct TZeltIBGECidade {
  int CodMunicipio = 0;  // seven-digit IBGE code
  std::string Municipio;
  int CodUF = 0;
  std::string UF;
  double Area = 0;
  int64_t Populacao = 0;
  std::string Indice;  // the name, or without accents in lower case (IgnorarCaixaEAcentos)
};

// Owning record list: look-up, sorting and copy of a record into another list.
template <class T>
class TZeltIBGELista {
 public:
  T& New() { return *FItens.emplace_back(std::make_unique<T>()); }
  T& Copy(const T& item) { return New() = item; }
  std::size_t Count() const { return FItens.size(); }
  bool Empty() const { return FItens.empty(); }
  T& Items(std::size_t i) { return *FItens.at(i); }
  const T& Items(std::size_t i) const { return *FItens.at(i); }
  T& operator[](std::size_t i) { return Items(i); }
  const T& operator[](std::size_t i) const { return Items(i); }
  void Clear() { FItens.clear(); }

 protected:
  std::vector<std::unique_ptr<T>> FItens;
};

class TZeltIBGEUFs : public TZeltIBGELista<TZeltIBGEUF> {
 public:
  // Position of the UF, -1 when absent.
  int Find(int CodUF) const;
  int FindUF(const std::string& UF) const;  // abbreviation, any case
  void SortByCodUF();
  void SortByNome();
};

class TZeltIBGECidades : public TZeltIBGELista<TZeltIBGECidade> {
 public:
  int Find(int CodMunicipio) const;  // position, -1 when absent
  void SortByCodMunicipio();
  void SortByNome();  // by the index key
};

class TZeltIBGE {
 public:
  static constexpr const char* kUrlServicoPadrao = "https://servicodados.ibge.gov.br";
  static constexpr const char* kCacheArquivoPadrao = "ZeltIBGE.txt";

  TZeltIBGE();

  // Cache file; a name without a folder is taken in the program's folder.
  // Empty: no cache.
  std::string CacheArquivo = kCacheArquivoPadrao;
  // Days after which the cache file is discarded; 0 keeps it forever.
  int CacheDiasValidade = 0;
  bool IgnorarCaixaEAcentos = false;
  // Address of the localities service (scheme and host, no final '/').
  std::string UrlServico = kUrlServicoPadrao;
  // Certificate folders trusted besides the system's authorities.
  std::vector<std::string> PastasCA;
  long TimeoutMs = 30000;

  TZeltIBGEUFs ListaUFs;
  TZeltIBGECidades ListaCidades;
  TZeltIBGECidades CidadesEncontradas;

  std::function<void()> OnBuscaEfetuada;
  // Supply (take) the cache lines instead of the file; unassigned here.
  std::function<void(std::vector<std::string>& Linhas)> OnLerCache;
  std::function<void(const std::vector<std::string>& Linhas)> OnGravarCache;

  bool CacheLido() const { return FCacheLido; }

  // Code of the UF with that abbreviation, -1 when none (the UF list is
  // obtained first when empty).
  int UFToCodUF(const std::string& UF);
  // Looks the municipality up (downloading its UF when needed); the count
  // found (0 or 1) and the record in CidadesEncontradas.
  int BuscarPorCodigo(int CodMunicipio);
  // Reads the cache once per run; downloads the UF list when fewer than 27
  // UFs are known.
  void ObterUFs();
  // The municipalities of a UF: from memory, or downloaded, added and cached.
  void ObterCidades(int CodUF);

  void CarregarCache();
  void SalvarCache();

 protected:
  // One GET of a service path; the decoded body. Raises EZeltHTTPError.
  virtual std::string BaixarJson(const std::string& caminho, bool aceitarCompressao);

 private:
  std::string CaminhoCache() const;
  void BaixarUFs();
  void BaixarCidades(int CodUF);
  std::string IndiceDe(const std::string& nome) const;

  bool FCacheLido = false;
};

// The shared component of the process, created on first use; its cache file
// becomes pasta (the program's folder when empty) + the file name of
// CacheArquivo ("ZeltIBGE.txt" when it has none).
TZeltIBGE& ComponenteIBGE(const std::string& pasta = "");
// Drops the shared component (tests start from a fresh one).
void LiberarComponenteIBGE();
// The UF's two-digit code; 0 when not found or on any failure.
int CodigoUFIBGE(const std::string& UF, const std::string& pasta = "");
// Clears UF and Nome, then fills them for a municipality code whose first two
// digits are a UF code. Failures are swallowed unless Levantar is set (then
// raised as EZeltDFeException).
void MunicipioIBGE(int CodMunicipio, std::string& UF, const std::string& pasta, std::string& Nome,
                   bool Levantar = false);

// Municipality look-up by IBGE code, handed to whatever needs names (the
// returned-guide reader gets it from its owner).
class IMunicipiosIBGE {
 public:
  virtual ~IMunicipiosIBGE() = default;
  // The UF's two-digit code; 0 when not found or on any failure.
  virtual int CodigoUF(const std::string& UF) = 0;
  // The municipality's name; empty when not found or on any failure.
  virtual std::string NomeMunicipio(int CodMunicipio) = 0;
};

// The look-up through the shared component, at the address UrlServico.
class TMunicipiosIBGE : public IMunicipiosIBGE {
 public:
  std::string UrlServico = TZeltIBGE::kUrlServicoPadrao;
  int CodigoUF(const std::string& UF) override;
  std::string NomeMunicipio(int CodMunicipio) override;
};

// Inflates a gzip, zlib or zip (first entry) body; other bodies unchanged.
std::string DescomprimirCorpo(const std::string& corpo);

}  // namespace zelt
