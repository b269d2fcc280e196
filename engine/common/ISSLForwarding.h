#pragma once
// The settings that the configuration tree passes on to the security facade
// as soon as they change, so that the two never disagree. The facade
// implements it; each setter may refuse a value by throwing an engine
// exception, and the tree then keeps its previous value.
#include <string>

#include "common/TiposConfiguracao.h"

namespace zelt {

class ISSLForwarding {
 public:
  virtual ~ISSLForwarding() = default;

  virtual void SetSSLCryptLib(TSSLCryptLib value) = 0;
  virtual void SetSSLHttpLib(TSSLHttpLib value) = 0;
  virtual void SetSSLXmlSignLib(TSSLXmlSignLib value) = 0;

  virtual void SetProxyHost(const std::string& value) = 0;
  virtual void SetProxyPort(const std::string& value) = 0;
  virtual void SetProxyUser(const std::string& value) = 0;
  virtual void SetProxyPass(const std::string& value) = 0;
  virtual void SetSSLType(TSSLType value) = 0;
  virtual void SetTimeOut(int value) = 0;  // milliseconds
  virtual void SetTimeOutPorThread(bool value) = 0;

  virtual void SetArquivoPFX(const std::string& value) = 0;
  virtual void SetDadosPFX(const std::string& value) = 0;  // bytes of a PKCS#12 file
  virtual void SetURLPFX(const std::string& value) = 0;
  virtual void SetNumeroSerie(const std::string& value) = 0;  // already normalised
  virtual void SetSenha(const std::string& value) = 0;        // in plain
};

}  // namespace zelt
