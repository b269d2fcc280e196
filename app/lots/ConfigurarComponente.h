#pragma once
// Copies the stored parameters into the GNRE engine's configuration, in a
// fixed order, before every use of the engine (send, result query, opening
// the configuration window). Nothing of the engine's configuration is kept
// between runs.
#include <QString>
#include <functional>
#include <stdexcept>

#include "services/TiposConfiguracao.h"

namespace zelt {
class TConfiguracoesGNRE;
class TZeltGNRE;
}  // namespace zelt

namespace quarvo {

class TdmPrinc;

// A stored waiting time, attempt count or interval that is not a whole number.
class EConversaoParametro : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the routine does on the engine's security facade directly.
struct TAcoesSSL {
  std::function<void()> DescarregarCertificado;  // the next operation loads it anew
  std::function<void(zelt::TSSLType)> SetSSLType;
};

// Applies every setting; a waiting time, attempt count or interval that is
// not a whole number throws EConversaoParametro and leaves the later
// settings as they were. A stored enumeration number outside its list is
// not applied (the engine keeps its current choice); a stored library
// choice the engine no longer offers applies as the working default, said
// once per run in the log.
// `log` is the engine's log (may be empty).
void ConfigurarComponente(const TdmPrinc& dm, zelt::TConfiguracoesGNRE& conf, const TAcoesSSL& ssl,
                          const std::function<void(const std::string&)>& log = {});

}  // namespace quarvo
