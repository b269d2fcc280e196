/*
 * Implements the default secret vault: a table of id-to-value pairs stored as lines of id, tab and
 * Base64 value, encrypted with AES-256-GCM under a random 32-byte key kept in a separate file of
 * the user's configuration folder. Every operation goes through ComTabela, which, under one
 * process-wide mutex, loads the key, decrypts and decodes the table and runs the caller's step.
 * When that step asks, ComTabela re-encodes, re-encrypts and rewrites the file, then wipes the key
 * and the values. The same mutex guards the installed vault returned by CofreSegredos.
 */
#include "security/CofreSegredos.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <stdexcept>

#include "common/ArquivosPrivados.h"
#include "common/Base64.h"
#include "common/Exceptions.h"

namespace zelt {

namespace {

// Layout of the secrets file: a 12-byte random IV, then ciphertext as long as the plain text, then
// the 16-byte GCM tag.
constexpr size_t kTamChave = 32, kTamIv = 12, kTamTag = 16;
constexpr const char* kArqChave = "chave-segredos";
constexpr const char* kArqSegredos = "segredos";

std::mutex gMutex;
std::shared_ptr<ICofreSegredos> gCofre;

// A file of the vault must be a plain file of this user that no one else can read.
bool ArquivoDoUsuario(const std::string& caminho) {
  // lstat means a symbolic link never qualifies. Any permission bit for group or others rejects
  // the file: 0600 passes, 0640 fails.
  struct stat st {};
  return ::lstat(caminho.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 077) == 0;
}

// Three outcomes. A private key file of exactly 32 bytes is returned. An existing file that fails
// the owner or mode check is refused. A missing file is created only when criar is set; otherwise
// the empty text tells the caller there is no vault yet.
std::string ChaveDoUsuario(const std::string& pasta, bool criar) {
  const std::string arq = pasta + "/" + kArqChave;
  if (ArquivoDoUsuario(arq)) {
    std::string chave = LerArquivoInteiro(arq);
    // Any other size, such as 31 or 33 bytes, counts as damaged, and the bytes read are wiped
    // first.
    if (chave.size() == kTamChave) return chave;
    ApagarTexto(chave);
    throw EZeltDFeException("A chave dos segredos em " + arq + " está danificada");
  }
  if (::access(arq.c_str(), F_OK) == 0)
    throw EZeltDFeException("A chave dos segredos em " + arq +
                            " pode ser lida por outros usuários; recusada");
  if (!criar) return "";
  std::string chave(kTamChave, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(chave.data()), kTamChave) != 1)
    throw EZeltDFeException("Não foi possível gerar a chave dos segredos");
  // The folder is made before the key is written, and the key exists before any secret is
  // encrypted with it.
  CriarPastaPrivada(pasta);
  GravarArquivoPrivado(arq, chave);
  return chave;
}

// id TAB base64(value) per line.
std::map<std::string, std::string> Decodificar(const std::string& texto) {
  // Lines without a tab, or whose value is not valid Base64, are dropped. A later duplicate id
  // overwrites an earlier one, and the last line needs no newline.
  std::map<std::string, std::string> m;
  size_t ini = 0;
  while (ini < texto.size()) {
    size_t fim = texto.find('\n', ini);
    if (fim == std::string::npos) fim = texto.size();
    const std::string linha = texto.substr(ini, fim - ini);
    if (const size_t tab = linha.find('\t'); tab != std::string::npos) {
      if (auto v = DecodeBase64(linha.substr(tab + 1))) m[linha.substr(0, tab)] = std::move(*v);
    }
    ini = fim + 1;
  }
  return m;
}

std::string Codificar(const std::map<std::string, std::string>& m) {
  std::string texto;
  // std::map keeps the ids sorted, so the written order does not follow insertion order.
  for (const auto& [id, valor] : m) texto += id + "\t" + EncodeBase64(valor) + "\n";
  return texto;
}

std::string Cifrar(const std::string& chave, const std::string& claro) {
  std::string out(kTamIv + claro.size() + kTamTag, '\0');
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  // A fresh random IV is drawn for every write.
  if (RAND_bytes(o, kTamIv) != 1) throw EZeltDFeException("Não foi possível cifrar os segredos");
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      EVP_CIPHER_CTX_free);
  int n = 0, f = 0;
  // GCM writes no bytes at Final, so the tag is placed right after the ciphertext, at offset 12
  // plus the plain text's size.
  const bool ok =
      ctx &&
      EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                         reinterpret_cast<const unsigned char*>(chave.data()), o) == 1 &&
      EVP_EncryptUpdate(ctx.get(), o + kTamIv, &n, reinterpret_cast<const unsigned char*>(claro.data()),
                        static_cast<int>(claro.size())) == 1 &&
      EVP_EncryptFinal_ex(ctx.get(), o + kTamIv + n, &f) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTamTag, o + kTamIv + claro.size()) == 1;
  if (!ok) throw EZeltDFeException("Não foi possível cifrar os segredos");
  return out;
}

std::string Decifrar(const std::string& chave, const std::string& cifrado) {
  // Fewer than 28 bytes cannot hold an IV and a tag.
  if (cifrado.size() < kTamIv + kTamTag) throw EZeltDFeException("O arquivo de segredos está danificado");
  const auto* c = reinterpret_cast<const unsigned char*>(cifrado.data());
  const size_t tam = cifrado.size() - kTamIv - kTamTag;
  std::string claro(tam, '\0');
  auto* o = reinterpret_cast<unsigned char*>(claro.data());
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      EVP_CIPHER_CTX_free);
  int n = 0, f = 0;
  // The tag must be set before DecryptFinal, which fails when the key, IV, ciphertext or tag do
  // not match. The partial plain text is then wiped.
  const bool ok = ctx &&
                  EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                                     reinterpret_cast<const unsigned char*>(chave.data()), c) == 1 &&
                  EVP_DecryptUpdate(ctx.get(), o, &n, c + kTamIv, static_cast<int>(tam)) == 1 &&
                  EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTamTag,
                                      const_cast<unsigned char*>(c + kTamIv + tam)) == 1 &&
                  EVP_DecryptFinal_ex(ctx.get(), o + n, &f) == 1;
  if (!ok) {
    ApagarTexto(claro);
    throw EZeltDFeException("O arquivo de segredos não pôde ser lido com a chave deste usuário");
  }
  return claro;
}

// Reads, changes and writes back the whole table under one lock.
template <typename F>
auto ComTabela(const std::string& pasta, bool criar, F&& f) {
  // f receives the table and a save callback, and only steps that call the callback rewrite the
  // file. A missing key, or a secrets file that fails the owner or mode check, leaves the table
  // empty.
  std::lock_guard lock(gMutex);
  std::string chave = ChaveDoUsuario(pasta, criar);
  std::map<std::string, std::string> tabela;
  const std::string arq = pasta + "/" + kArqSegredos;
  if (!chave.empty() && ArquivoDoUsuario(arq)) {
    std::string claro = Decifrar(chave, LerArquivoInteiro(arq));
    tabela = Decodificar(claro);
    ApagarTexto(claro);
  }
  // Wipes the key and every value on both the normal path and the exception path. r is returned
  // after the wipe, so a step must return copies, as Ler does.
  auto limpar = [&] {
    ApagarTexto(chave);
    for (auto& [id, v] : tabela) ApagarTexto(v);
  };
  try {
    auto r = f(tabela, [&] {
      std::string claro = Codificar(tabela);
      GravarArquivoPrivado(arq, Cifrar(chave, claro));
      ApagarTexto(claro);
    });
    limpar();
    return r;
  } catch (...) {
    limpar();
    throw;
  }
}

}  // namespace

void ApagarTexto(std::string& texto) {
  // OPENSSL_cleanse overwrites the bytes in a way the compiler cannot drop; clear then leaves the
  // text empty.
  if (!texto.empty()) OPENSSL_cleanse(texto.data(), texto.size());
  texto.clear();
}

TCofreArquivo::TCofreArquivo(std::string APasta) : FPasta(std::move(APasta)) {}

std::optional<std::string> TCofreArquivo::Ler(const std::string& id) {
  // Passes false, so no key is created: with no vault yet, any id gives nullopt.
  return ComTabela(FPasta, false, [&](auto& tabela, auto&&) -> std::optional<std::string> {
    const auto it = tabela.find(id);
    if (it == tabela.end()) return std::nullopt;
    return std::string(it->second);
  });
}

void TCofreArquivo::Gravar(const std::string& id, const std::string& valor) {
  // Tabs and newlines would break the line format, so such ids are refused before any file is
  // touched.
  if (id.empty() || id.find_first_of("\t\n") != std::string::npos)
    throw EZeltDFeException("Identificador de segredo inválido");
  ComTabela(FPasta, true, [&](auto& tabela, auto&& salvar) {
    CriarPastaPrivada(FPasta);
    // The old value is wiped before it is replaced.
    if (auto it = tabela.find(id); it != tabela.end()) ApagarTexto(it->second);
    tabela[id] = valor;
    salvar();
    return 0;
  });
}

void TCofreArquivo::Apagar(const std::string& id) {
  ComTabela(FPasta, false, [&](auto& tabela, auto&& salvar) {
    // The file is rewritten only when an entry was actually removed.
    if (tabela.erase(id) > 0) salvar();
    return 0;
  });
}

// Returns the installed vault, or else a new file vault for the folder the environment names at
// this call. The new vault is not stored, so each call builds another one.
std::shared_ptr<ICofreSegredos> CofreSegredos() {
  {
    std::lock_guard lock(gMutex);
    if (gCofre) return gCofre;
  }
  const std::string pasta = PastaConfigUsuario();
  if (pasta.empty())
    throw EZeltDFeException("Pasta de configuração do usuário desconhecida (HOME não definido)");
  return std::make_shared<TCofreArquivo>(pasta);
}

// Passing null makes CofreSegredos build file vaults again.
void DefinirCofreSegredos(std::shared_ptr<ICofreSegredos> ACofre) {
  std::lock_guard lock(gMutex);
  gCofre = std::move(ACofre);
}

}  // namespace zelt
