#pragma once
// The engine's settings tree: a root and its groups. The engine component
// owns the root; the groups reach the component (and its security facade)
// through the root.
#include <memory>
#include <string>

#include "document/GuiasOwner.h"
#include "services/ArquivosConf.h"
#include "services/CertificadosConf.h"
#include "services/GeralConf.h"
#include "services/RespTecConf.h"
#include "services/WebServicesConf.h"

namespace zelt {

class IConfiguracoesOwner;
class ISSLForwarding;
class IniFile;

class TConfiguracoes {
 public:
  // Without an owner nothing is forwarded and no folder default is filled.
  explicit TConfiguracoes(IConfiguracoesOwner* AOwner = nullptr);
  virtual ~TConfiguracoes();
  TConfiguracoes(const TConfiguracoes&) = delete;
  TConfiguracoes& operator=(const TConfiguracoes&) = delete;

  // Each group assigns from the other root's group of the same kind.
  virtual void Assign(const TConfiguracoes& Source);
  // Every group writes (reads) its keys, in the order of the groups.
  virtual void GravarIni(IniFile& AIni) const;
  virtual void LerIni(const IniFile& AIni);

  // The lines of an existing file replace WebServices().Params().
  void LerParams(const std::string& NomeArquivo);

  TGeralConf& Geral() const { return *FGeral; }
  TWebServicesConf& WebServices() const { return *FWebServices; }
  TCertificadosConf& Certificados() const { return *FCertificados; }
  TArquivosConf& Arquivos() const { return *FArquivos; }
  TRespTecConf& RespTec() const { return *FRespTec; }

  // Section of the document-specific keys; empty: those keys are skipped.
  const std::string& SessaoIni() const { return FSessaoIni; }
  void SetSessaoIni(const std::string& AValue) { FSessaoIni = AValue; }
  // Key that scrambles the passwords written to the INI file.
  const std::string& ChaveCryptINI() const { return FChaveCryptINI; }
  void SetChaveCryptINI(const std::string& AValue) { FChaveCryptINI = AValue; }

  IConfiguracoesOwner* Owner() const { return FOwner; }
  // The owner's security facade, or null.
  ISSLForwarding* SSLForwarding() const;

 protected:
  // For derived roots: the groups are created by the derived constructor
  // through CriarGrupos, so that its factories are the ones called.
  struct SemGrupos {};
  TConfiguracoes(IConfiguracoesOwner* AOwner, SemGrupos);
  void CriarGrupos();

  virtual std::unique_ptr<TGeralConf> CriarGeral();
  virtual std::unique_ptr<TWebServicesConf> CriarWebServices();
  virtual std::unique_ptr<TCertificadosConf> CriarCertificados();
  virtual std::unique_ptr<TArquivosConf> CriarArquivos();
  virtual std::unique_ptr<TRespTecConf> CriarRespTec();

 private:
  IConfiguracoesOwner* FOwner;
  std::string FSessaoIni;
  std::string FChaveCryptINI;
  std::unique_ptr<TGeralConf> FGeral;
  std::unique_ptr<TWebServicesConf> FWebServices;
  std::unique_ptr<TCertificadosConf> FCertificados;
  std::unique_ptr<TArquivosConf> FArquivos;
  std::unique_ptr<TRespTecConf> FRespTec;
};

class TConfiguracoesGNRE : public TConfiguracoes {
 public:
  explicit TConfiguracoesGNRE(IConfiguracoesOwner* AOwner = nullptr);

  // Copies Geral, WebServices, Certificados and Arquivos (not RespTec).
  void Assign(const TConfiguracoes& Source) override;

  // What the guide collections follow (IGuiasOwner).
  TOpcoesGuias OpcoesGuias() const;
  std::string PastaGuias(TDateTime Vencimento, const std::string& CNPJ, const std::string& IE) const;

  TGeralConfGNRE& Geral() const { return static_cast<TGeralConfGNRE&>(TConfiguracoes::Geral()); }
  TArquivosConfGNRE& Arquivos() const { return static_cast<TArquivosConfGNRE&>(TConfiguracoes::Arquivos()); }

 protected:
  std::unique_ptr<TGeralConf> CriarGeral() override;
  std::unique_ptr<TArquivosConf> CriarArquivos() override;
};

}  // namespace zelt
