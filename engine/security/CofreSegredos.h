#pragma once
// Where the program keeps secrets (certificate passwords, PINs, the passwords
// of the certificates in its store): an interface with the engine's own file
// vault as the default; the program may install another (the desktop keyring).
#include <memory>
#include <optional>
#include <string>

namespace zelt {

class ICofreSegredos {
 public:
  virtual ~ICofreSegredos() = default;
  virtual std::optional<std::string> Ler(const std::string& id) = 0;
  virtual void Gravar(const std::string& id, const std::string& valor) = 0;
  virtual void Apagar(const std::string& id) = 0;
};

// The secrets of one user in a file of the user's configuration folder
// ("segredos", mode 0600), encrypted with AES-256-GCM under a random key in
// "chave-segredos" beside it (0600, created on first use).
class TCofreArquivo : public ICofreSegredos {
 public:
  explicit TCofreArquivo(std::string APasta);
  std::optional<std::string> Ler(const std::string& id) override;
  void Gravar(const std::string& id, const std::string& valor) override;
  void Apagar(const std::string& id) override;
  const std::string& Pasta() const { return FPasta; }

 private:
  std::string FPasta;
};

// The vault in use: the one installed, else a file vault in the user's
// configuration folder as the environment names it now.
std::shared_ptr<ICofreSegredos> CofreSegredos();
// Installs a vault for the whole program; null goes back to the default.
void DefinirCofreSegredos(std::shared_ptr<ICofreSegredos> ACofre);

// Overwrites the text's bytes before it is released.
void ApagarTexto(std::string& texto);

}  // namespace zelt
