#pragma once
// Whether and where request, reply and guide files are saved, and how the
// folders are built from a base folder, the issuer, the model and a date.
#include <string>
#include <vector>

#include "common/DateTime.h"
#include "common/TiposConfiguracao.h"

namespace zelt {

class IniFile;
class TConfiguracoes;

struct TOrdenacaoPathItem {
  TTagOrdenacaoPath Item = TTagOrdenacaoPath::opNenhum;
  bool operator==(const TOrdenacaoPathItem&) const = default;
};
using TOrdenacaoPath = std::vector<TOrdenacaoPathItem>;

// Folder of downloaded documents (nothing in the GNRE engine downloads).
struct TDownloadConf {
  std::string PathDownload;
  bool SepararPorNome = false;
  bool operator==(const TDownloadConf&) const = default;
};

class TArquivosConf {
 public:
  explicit TArquivosConf(TConfiguracoes& AOwner);
  virtual ~TArquivosConf() = default;
  TArquivosConf(const TArquivosConf&) = delete;
  TArquivosConf& operator=(const TArquivosConf&) = delete;

  virtual void Assign(const TArquivosConf& Source);
  virtual void GravarIni(IniFile& AIni) const;
  virtual void LerIni(const IniFile& AIni);
  // The folder for a file: APath (or PathSalvar) followed by the parts that
  // OrdenacaoPath lists. The folder is created when missing.
  virtual std::string GetPath(const std::string& APath, const std::string& ALiteral,
                              const std::string& CNPJ = "", const std::string& IE = "",
                              TDateTime Data = TDateTime(), const std::string& ModeloDescr = "");

  std::string GetPathDownload(const std::string& xNome = "", const std::string& CNPJ = "",
                              const std::string& IE = "", TDateTime Data = TDateTime());

  // Read rule of the folders: an empty value takes its default first (only
  // with an owner component); the value is then trimmed and ends with '/'.
  std::string PathSalvar() const;
  void SetPathSalvar(const std::string& AValue) { FPathSalvar = AValue; }
  std::string PathSchemas() const;
  void SetPathSchemas(const std::string& AValue) { FPathSchemas = AValue; }
  // File that replaces the built-in address table; default filled, no '/' added.
  std::string IniServicos() const;
  void SetIniServicos(const std::string& AValue) { FIniServicos = AValue; }

  // Save guide XML files and returned guides.
  bool Salvar() const { return FSalvar; }
  void SetSalvar(bool AValue) { FSalvar = AValue; }
  bool AdicionarLiteral() const { return FAdicionarLiteral; }
  void SetAdicionarLiteral(bool AValue) { FAdicionarLiteral = AValue; }
  bool SepararPorCNPJ() const { return FSepararPorCNPJ; }
  void SetSepararPorCNPJ(bool AValue) { FSepararPorCNPJ = AValue; }
  bool SepararPorIE() const { return FSepararPorIE; }
  void SetSepararPorIE(bool AValue) { FSepararPorIE = AValue; }
  bool SepararPorModelo() const { return FSepararPorModelo; }
  void SetSepararPorModelo(bool AValue) { FSepararPorModelo = AValue; }
  bool SepararPorAno() const { return FSepararPorAno; }
  void SetSepararPorAno(bool AValue) { FSepararPorAno = AValue; }
  // A day folder lives inside a month folder: Dia true sets Mes, Mes false clears Dia.
  bool SepararPorMes() const { return FSepararPorMes; }
  void SetSepararPorMes(bool AValue);
  bool SepararPorDia() const { return FSepararPorDia; }
  void SetSepararPorDia(bool AValue);

  // Explicit order of the folder parts; filled from the flags by the first
  // GetPath that finds it empty, and kept afterwards.
  TOrdenacaoPath& OrdenacaoPath() { return FOrdenacaoPath; }
  const TOrdenacaoPath& OrdenacaoPath() const { return FOrdenacaoPath; }
  TDownloadConf& DownloadDFe() { return FDownloadDFe; }
  const TDownloadConf& DownloadDFe() const { return FDownloadDFe; }

 protected:
  TConfiguracoes& fpConfiguracoes;

 private:
  // Fills an empty folder with its default when there is an owner component.
  void PreencherPadrao(std::string& AValor, const std::string& APadrao) const;

  mutable std::string FPathSalvar;
  mutable std::string FPathSchemas;
  mutable std::string FIniServicos;
  bool FSalvar = true;
  bool FAdicionarLiteral = false;
  bool FSepararPorCNPJ = false;
  bool FSepararPorIE = false;
  bool FSepararPorModelo = false;
  bool FSepararPorAno = false;
  bool FSepararPorMes = false;
  bool FSepararPorDia = false;
  TOrdenacaoPath FOrdenacaoPath;
  TDownloadConf FDownloadDFe;
};

class TArquivosConfGNRE : public TArquivosConf {
 public:
  using TArquivosConf::TArquivosConf;

  void Assign(const TArquivosConf& Source) override;
  void GravarIni(IniFile& AIni) const override;
  void LerIni(const IniFile& AIni) override;

  // GetPath(PathGNRE, "GNRE", CNPJ, AIE, Data, "").
  std::string GetPathGNRE(TDateTime Data = TDateTime(), const std::string& CNPJ = "",
                          const std::string& AIE = "");

  // File returned guides under the folder of their due date instead of today's.
  bool EmissaoPathGNRE() const { return FEmissaoPathGNRE; }
  void SetEmissaoPathGNRE(bool AValue) { FEmissaoPathGNRE = AValue; }
  // Save guide XML only as returned by the service.
  bool SalvarApenasGNREProcessadas() const { return FSalvarApenasGNREProcessadas; }
  void SetSalvarApenasGNREProcessadas(bool AValue) { FSalvarApenasGNREProcessadas = AValue; }
  const std::string& PathGNRE() const { return FPathGNRE; }
  void SetPathGNRE(const std::string& AValue) { FPathGNRE = AValue; }
  const std::string& PathArqTXT() const { return FPathArqTXT; }
  void SetPathArqTXT(const std::string& AValue) { FPathArqTXT = AValue; }
  bool SalvarTXT() const { return FSalvarTXT; }
  void SetSalvarTXT(bool AValue) { FSalvarTXT = AValue; }

 private:
  bool FEmissaoPathGNRE = false;
  bool FSalvarApenasGNREProcessadas = false;
  std::string FPathGNRE;
  std::string FPathArqTXT;
  bool FSalvarTXT = false;
};

}  // namespace zelt
