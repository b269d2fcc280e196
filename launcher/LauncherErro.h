#pragma once
// Failures of the launcher: the message is the Portuguese text the log shows.
#include <stdexcept>
#include <string>

namespace quarvo::launcher {

class ELauncherErro : public std::runtime_error {
 public:
  explicit ELauncherErro(const std::string& msg) : std::runtime_error(msg) {}
};

// Raised when the command list itself cannot be read or is incomplete; nothing
// of such a list is carried out.
class EListaInvalida : public ELauncherErro {
 public:
  using ELauncherErro::ELauncherErro;
};

}  // namespace quarvo::launcher
