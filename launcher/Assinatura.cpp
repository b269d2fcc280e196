/*
 * Verifies an Ed25519 signature over a whole file against a PEM public key. Every failure throws
 * ELauncherErro, and a normal return means the signature matched. The key is checked before the
 * file is read: it must be present, readable and Ed25519. The signature must have exactly
 * kTamanhoAssinatura bytes.
 */
#include "Assinatura.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <memory>

#include "Arquivos.h"
#include "LauncherErro.h"

namespace quarvo::launcher {

namespace {

std::string LerTudo(const std::string& caminho) {
  std::ifstream arquivo(caminho, std::ios::binary);
  if (!arquivo) throw ELauncherErro("não foi possível ler \"" + caminho + "\": " + TextoErro(errno));
  return std::string(std::istreambuf_iterator<char>(arquivo), {});
}

}  // namespace

void VerificarAssinatura(const std::string& arquivo, const std::string& assinatura,
                         const std::string& chavePublica) {
  // An empty key path means the key is not installed, which is reported before any file is opened.
  if (chavePublica.empty()) throw ELauncherErro("a chave pública de atualização não está instalada");
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_file(chavePublica.c_str(), "r"), &BIO_free);
  if (!bio) throw ELauncherErro("a chave pública de atualização \"" + chavePublica + "\" não foi encontrada");
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> chave(
      PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
  // A file that is not PEM and a key of another algorithm get the same message.
  if (!chave || EVP_PKEY_get_base_id(chave.get()) != EVP_PKEY_ED25519)
    throw ELauncherErro("a chave pública de atualização \"" + chavePublica + "\" não é uma chave Ed25519");
  // A wrong length is refused before the file is read.
  if (assinatura.size() != kTamanhoAssinatura)
    throw ELauncherErro("assinatura malformada (" + std::to_string(assinatura.size()) + " bytes, esperados " +
                        std::to_string(kTamanhoAssinatura) + ")");

  // Ed25519 signs the whole message in one pass.
  const std::string dados = LerTudo(arquivo);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  // The digest is left null because an Ed25519 key takes no separate digest; the message goes to
  // EVP_DigestVerify whole.
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, chave.get()) != 1)
    throw ELauncherErro("não foi possível verificar a assinatura");
  const int ok = EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(assinatura.data()),
                                  assinatura.size(), reinterpret_cast<const unsigned char*>(dados.data()),
                                  dados.size());
  // Any result other than 1 (a mismatch, or a negative error code) is reported as a signature that
  // does not match.
  if (ok != 1) throw ELauncherErro("a assinatura não confere com a chave do fabricante");
}

}  // namespace quarvo::launcher
