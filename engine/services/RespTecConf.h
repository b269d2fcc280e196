/*
 * Holds the CSRT id and text for a TConfiguracoes owner; Assign copies the values, and GravarIni
 * and LerIni move them to and from the INI section the owner names.
 */
#pragma once
// Responsible-technician identification (CSRT); kept and persisted only.
#include <string>

namespace zelt {

class IniFile;
class TConfiguracoes;

class TRespTecConf {
 public:
  explicit TRespTecConf(TConfiguracoes& AOwner);
  virtual ~TRespTecConf() = default;
  // Copying is deleted because each object stays bound to its owner by reference; Assign copies
  // only the two values.
  TRespTecConf(const TRespTecConf&) = delete;
  TRespTecConf& operator=(const TRespTecConf&) = delete;

  virtual void Assign(const TRespTecConf& Source);
  virtual void GravarIni(IniFile& AIni) const;
  virtual void LerIni(const IniFile& AIni);

  int IdCSRT() const { return FIdCSRT; }
  void SetIdCSRT(int AValue) { FIdCSRT = AValue; }
  const std::string& CSRT() const { return FCSRT; }
  void SetCSRT(const std::string& AValue) { FCSRT = AValue; }

 private:
  TConfiguracoes& fpConfiguracoes;
  int FIdCSRT = 0;
  std::string FCSRT;
};

}  // namespace zelt
