#pragma once
// Engine failures: exceptions that carry the message the user will read.
#include <stdexcept>
#include <string>

namespace zelt {

class EZeltDFeException : public std::runtime_error {
 public:
  explicit EZeltDFeException(const std::string& msg) : std::runtime_error(msg) {}
};

class EZeltGNREException : public EZeltDFeException {
 public:
  using EZeltDFeException::EZeltDFeException;
};

// Raised when a certificate is loaded without its private key.
class EZeltDFeExceptionNoPrivateKey : public EZeltDFeException {
 public:
  using EZeltDFeException::EZeltDFeException;
};

}  // namespace zelt
