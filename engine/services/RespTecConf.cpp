/*
 * Copies, saves and loads the two CSRT values of the responsible technician. Both INI methods take
 * the section name from the owning TConfiguracoes and do nothing when it is empty; reading uses
 * the current values as defaults.
 */
#include "services/RespTecConf.h"

#include "common/IniFile.h"
#include "services/Configuracoes.h"

namespace zelt {

TRespTecConf::TRespTecConf(TConfiguracoes& AOwner) : fpConfiguracoes(AOwner) {}

void TRespTecConf::Assign(const TRespTecConf& Source) {
  SetIdCSRT(Source.IdCSRT());
  SetCSRT(Source.CSRT());
}

void TRespTecConf::GravarIni(IniFile& AIni) const {
  const std::string& sessao = fpConfiguracoes.SessaoIni();
  if (sessao.empty()) return;
  AIni.WriteInteger(sessao, "IdCSRT", FIdCSRT);
  AIni.WriteString(sessao, "CSRT", FCSRT);
}

void TRespTecConf::LerIni(const IniFile& AIni) {
  const std::string& sessao = fpConfiguracoes.SessaoIni();
  if (sessao.empty()) return;
  SetIdCSRT(AIni.ReadInteger(sessao, "IdCSRT", FIdCSRT));
  SetCSRT(AIni.ReadString(sessao, "CSRT", FCSRT));
}

}  // namespace zelt
