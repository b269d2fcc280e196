/*
 * Builds and drives the settings root. Each of the five groups is made by a virtual factory.
 * Assign, GravarIni and LerIni call the groups in the fixed order Geral, WebServices,
 * Certificados, Arquivos, RespTec. The groups hold the root and reach the owner's security facade
 * through SSLForwarding, which is null when there is no owner. The GNRE root swaps in its own
 * Geral and Arquivos groups, sets its INI section and resource name, and adds the guide options
 * and folder that the guide collections read.
 */
#include "services/Configuracoes.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/Clock.h"
#include "common/Exceptions.h"
#include "services/IConfiguracoesOwner.h"

namespace zelt {

TConfiguracoes::TConfiguracoes(IConfiguracoesOwner* AOwner) : FOwner(AOwner) { CriarGrupos(); }

// Leaves every group pointer empty. The derived constructor must call CriarGrupos before any
// accessor dereferences them, because virtual calls made from this constructor would still reach
// the base factories.
TConfiguracoes::TConfiguracoes(IConfiguracoesOwner* AOwner, SemGrupos) : FOwner(AOwner) {}

TConfiguracoes::~TConfiguracoes() {
  // Resets the groups in creation order. Left to themselves, the members would be destroyed in
  // reverse declaration order, RespTec first.
  FGeral.reset();
  FWebServices.reset();
  FCertificados.reset();
  FArquivos.reset();
  FRespTec.reset();
}

void TConfiguracoes::CriarGrupos() {
  FGeral = CriarGeral();
  FWebServices = CriarWebServices();
  FCertificados = CriarCertificados();
  FArquivos = CriarArquivos();
  FRespTec = CriarRespTec();
}

std::unique_ptr<TGeralConf> TConfiguracoes::CriarGeral() { return std::make_unique<TGeralConf>(*this); }

std::unique_ptr<TWebServicesConf> TConfiguracoes::CriarWebServices() {
  return std::make_unique<TWebServicesConf>(*this);
}

std::unique_ptr<TCertificadosConf> TConfiguracoes::CriarCertificados() {
  return std::make_unique<TCertificadosConf>(*this);
}

std::unique_ptr<TArquivosConf> TConfiguracoes::CriarArquivos() {
  return std::make_unique<TArquivosConf>(*this);
}

std::unique_ptr<TRespTecConf> TConfiguracoes::CriarRespTec() { return std::make_unique<TRespTecConf>(*this); }

ISSLForwarding* TConfiguracoes::SSLForwarding() const { return FOwner ? FOwner->SSLForwarding() : nullptr; }

void TConfiguracoes::Assign(const TConfiguracoes& Source) {
  Geral().Assign(Source.Geral());
  WebServices().Assign(Source.WebServices());
  Certificados().Assign(Source.Certificados());
  Arquivos().Assign(Source.Arquivos());
  RespTec().Assign(Source.RespTec());
}

void TConfiguracoes::GravarIni(IniFile& AIni) const {
  Geral().GravarIni(AIni);
  WebServices().GravarIni(AIni);
  Certificados().GravarIni(AIni);
  Arquivos().GravarIni(AIni);
  RespTec().GravarIni(AIni);
}

void TConfiguracoes::LerIni(const IniFile& AIni) {
  Geral().LerIni(AIni);
  WebServices().LerIni(AIni);
  Certificados().LerIni(AIni);
  Arquivos().LerIni(AIni);
  RespTec().LerIni(AIni);
}

void TConfiguracoes::LerParams(const std::string& NomeArquivo) {
  std::error_code ec;
  // The error_code overload reports a missing or unreadable path as false instead of throwing, so
  // both cases end in the same EZeltDFeException.
  if (!std::filesystem::is_regular_file(NomeArquivo, ec))
    throw EZeltDFeException("Arquivo de Parâmetro não encontrado: " + NomeArquivo);
  std::ifstream in(NomeArquivo, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  WebServices().SetParams(TextoParaLinhas(bytes));
}

TConfiguracoesGNRE::TConfiguracoesGNRE(IConfiguracoesOwner* AOwner) : TConfiguracoes(AOwner, SemGrupos{}) {
  // Called here rather than by the base constructor, so the GNRE overrides of CriarGeral and
  // CriarArquivos are the ones used.
  CriarGrupos();
  SetSessaoIni("GNRe");
  WebServices().SetNomeRecurso("ZeltGNREServicos");
}

std::unique_ptr<TGeralConf> TConfiguracoesGNRE::CriarGeral() {
  return std::make_unique<TGeralConfGNRE>(*this);
}

std::unique_ptr<TArquivosConf> TConfiguracoesGNRE::CriarArquivos() {
  return std::make_unique<TArquivosConfGNRE>(*this);
}

void TConfiguracoesGNRE::Assign(const TConfiguracoes& Source) {
  // A source that is not a GNRE root gets the plain copy of all five groups; between two GNRE
  // roots, RespTec is left as it is.
  if (!dynamic_cast<const TConfiguracoesGNRE*>(&Source)) {
    TConfiguracoes::Assign(Source);
    return;
  }
  TConfiguracoes::Geral().Assign(Source.Geral());
  WebServices().Assign(Source.WebServices());
  Certificados().Assign(Source.Certificados());
  TConfiguracoes::Arquivos().Assign(Source.Arquivos());
}

TOpcoesGuias TConfiguracoesGNRE::OpcoesGuias() const {
  TOpcoesGuias o;
  o.FormatoAlerta = Geral().FormatoAlerta();
  o.RetirarAcentos = Geral().RetirarAcentos();
  o.RetirarEspacos = Geral().RetirarEspacos();
  o.IdentarXML = Geral().IdentarXML();
  o.Versao = Geral().VersaoDF();
  o.Salvar = Arquivos().Salvar();
  o.SalvarApenasGNREProcessadas = Arquivos().SalvarApenasGNREProcessadas();
  return o;
}

std::string TConfiguracoesGNRE::PastaGuias(TDateTime Vencimento, const std::string& CNPJ,
                                           const std::string& IE) const {
  // With EmissaoPathGNRE the folder follows the guide's due date; otherwise it follows the moment
  // of the call.
  return Arquivos().GetPathGNRE(Arquivos().EmissaoPathGNRE() ? Vencimento : Clock::Now(), CNPJ, IE);
}

}  // namespace zelt
