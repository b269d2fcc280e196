#pragma once
// How sending a lot ended, for the GNRE portal and the DARE-SP service alike.

namespace quarvo {

enum class TDesfechoEnvio {
  Gravado,        // the service took the lot and it was recorded
  Recusado,       // our own check or the service refused it: a business refusal
  FalhaAmbiente,  // certificate, network, service or files failed before an answer
};

}  // namespace quarvo
