#pragma once
// Where the issuer's certificate comes from. Every source and the password
// are forwarded to the security facade when they change.
#include <string>

#include "common/SenhaEmbaralhada.h"

namespace zelt {

class IniFile;
class TConfiguracoes;

class TCertificadosConf {
 public:
  explicit TCertificadosConf(TConfiguracoes& AOwner);
  virtual ~TCertificadosConf() = default;
  TCertificadosConf(const TCertificadosConf&) = delete;
  TCertificadosConf& operator=(const TCertificadosConf&) = delete;

  virtual void Assign(const TCertificadosConf& Source);
  virtual void GravarIni(IniFile& AIni) const;
  virtual void LerIni(const IniFile& AIni);

  const std::string& ArquivoPFX() const { return FArquivoPFX; }
  void SetArquivoPFX(const std::string& AValue);
  const std::string& DadosPFX() const { return FDadosPFX; }  // bytes of a PFX file
  void SetDadosPFX(const std::string& AValue);
  const std::string& URLPFX() const { return FURLPFX; }
  void SetURLPFX(const std::string& AValue);
  // Stored without spaces, upper-cased and trimmed.
  const std::string& NumeroSerie() const { return FNumeroSerie; }
  void SetNumeroSerie(const std::string& AValue);
  // Held scrambled; read back in plain.
  std::string Senha() const { return FSenha.Texto(); }
  void SetSenha(const std::string& AValue);
  bool VerificarValidade() const { return FVerificarValidade; }
  void SetVerificarValidade(bool AValue) { FVerificarValidade = AValue; }

 private:
  TConfiguracoes& fpConfiguracoes;

  std::string FArquivoPFX;
  std::string FDadosPFX;
  std::string FURLPFX;
  std::string FNumeroSerie;
  TSenhaEmbaralhada FSenha;
  bool FVerificarValidade = true;
};

}  // namespace zelt
