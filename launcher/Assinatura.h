#pragma once
// Ed25519 signatures of downloaded programs: the maker signs every release
// file (scripts/assinar-atualizacao) and the launcher installs only what that
// key signed.
#include <string>

namespace quarvo::launcher {

// Size of an Ed25519 signature; the ".sig" file holds exactly these bytes.
constexpr size_t kTamanhoAssinatura = 64;

// Checks that `assinatura` is a valid Ed25519 signature of the contents of
// `arquivo` by the public key in the PEM file `chavePublica`. Throws
// ELauncherErro with the reason (no key, a key of another kind, a malformed
// or wrong signature).
void VerificarAssinatura(const std::string& arquivo, const std::string& assinatura,
                         const std::string& chavePublica);

}  // namespace quarvo::launcher
