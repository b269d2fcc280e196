/*
 * Finds and uses client certificates held on PKCS#11 tokens through libp11. ModulosPKCS11 builds
 * the list of module paths, and ListarCertificadosToken and ProcurarCertificadoToken walk every
 * initialised token of those modules with ParaCadaCertificado. A certificate found by serial
 * becomes a TCertificadoToken: Entrar logs in and fetches its private key, and CertificadoCliente
 * gives a TLS hook its own references to certificate and key. All libp11 work here runs under one
 * process-wide mutex, and a per-module use count keeps a slot list from being re-enumerated while
 * a certificate points into it.
 */
#include "security/TokensPKCS11.h"

#include <libp11.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <p11-kit/p11-kit.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>

#include "common/Exceptions.h"
#include "security/CertificadoX509.h"

namespace zelt {

namespace {

constexpr unsigned long kPinIncorreto = 0xA0;  // CKR_PIN_INCORRECT
constexpr unsigned long kPinBloqueado = 0xA4;  // CKR_PIN_LOCKED
constexpr const char* kMsgPinErrado = "O cartão não pode ser acessado porque o PIN errado foi apresentado.";
constexpr const char* kMsgBloqueado =
    "O cartão não pode ser acessado porque o número máximo de tentativas de entrada de PIN foi atingido";
constexpr const char* kMsgRemovido =
    "O token ou cartão do Certificado Digital não está mais conectado. Conecte-o novamente e repita a operação.";

// One loaded module. A module is initialised once per process and never
// finalised: a token certificate in use keeps pointers into it, and
// finalising under it would crash the next exchange.
struct TModulo {
  PKCS11_CTX* Ctx = nullptr;
  PKCS11_SLOT* Slots = nullptr;
  unsigned int NSlots = 0;
  int EmUso = 0;  // token certificates loaded from it
};

// Held around every libp11 call in this file and over gModulos, each module's slot list and its
// EmUso count.
std::mutex gMutex;
// Keyed by the module path as given; an entry, once added, is never removed.
std::map<std::string, TModulo*> gModulos;

// Loads (once) and refreshes the slot list unless a loaded certificate
// still points into it. Call with gMutex held. Null when it cannot load.
TModulo* Modulo(const std::string& caminho) {
  auto it = gModulos.find(caminho);
  TModulo* m = it == gModulos.end() ? nullptr : it->second;
  if (!m) {
    PKCS11_CTX* ctx = PKCS11_CTX_new();
    if (!ctx) return nullptr;
    // A module that fails to load is freed and not cached, so a later call tries to load it again.
    if (PKCS11_CTX_load(ctx, caminho.c_str()) != 0) {
      PKCS11_CTX_free(ctx);
      ERR_clear_error();
      return nullptr;
    }
    m = new TModulo{ctx};
    gModulos[caminho] = m;
    // An enumeration failure keeps the module but with no slots.
    if (PKCS11_enumerate_slots(ctx, &m->Slots, &m->NSlots) != 0) m->NSlots = 0;
  } else if (m->EmUso == 0) {
    // Tokens may have been inserted or removed since: enumerate anew.
    PKCS11_release_all_slots(m->Ctx, m->Slots, m->NSlots);
    // Cleared before enumerating again, so a failed enumeration leaves an empty list rather than
    // released slots.
    m->Slots = nullptr;
    m->NSlots = 0;
    // While EmUso is above zero the old list is returned unchanged, so a token inserted later is
    // not seen until every certificate loaded from that module is released.
    if (PKCS11_enumerate_slots(m->Ctx, &m->Slots, &m->NSlots) != 0) m->NSlots = 0;
  }
  ERR_clear_error();
  return m;
}

// Caller holds gMutex. It visits the end-entity certificates of every initialised token, module by
// module and slot by slot; modules that fail to load, empty slots and failed certificate
// enumerations are skipped. f returning true ends the whole walk at once.
template <typename F>
void ParaCadaCertificado(const std::vector<std::string>& modulos, F&& f) {
  for (const std::string& caminho : modulos) {
    TModulo* m = Modulo(caminho);
    if (!m) continue;
    for (unsigned int i = 0; i < m->NSlots; ++i) {
      PKCS11_SLOT* slot = &m->Slots[i];
      if (!slot->token || !slot->token->initialized) continue;
      PKCS11_CERT* certs = nullptr;
      unsigned int n = 0;
      if (PKCS11_enumerate_certs(slot->token, &certs, &n) != 0) continue;
      for (unsigned int k = 0; k < n; ++k) {
        // X509_check_ca above zero marks a certification authority, so only end-entity
        // certificates reach f.
        if (!certs[k].x509 || X509_check_ca(certs[k].x509) > 0) continue;  // authorities are not ours
        if (f(caminho, m, slot, &certs[k])) return;
      }
    }
  }
  ERR_clear_error();
}

// Attributes read from the token's X509; Tipo is always tpcA3.
TDadosCertificado DadosToken(PKCS11_CERT* cert) {
  TDadosCertificado d;
  LerAtributosX509(cert->x509, d);
  d.Tipo = TSSLTipoCertificado::tpcA3;
  return d;
}

// Overwrites the characters with OPENSSL_cleanse before clearing, so a PIN does not linger in the
// buffer.
void Apagar(std::string& s) {
  if (!s.empty()) OPENSSL_cleanse(s.data(), s.size());
  s.clear();
}

}  // namespace

// Slot and Cert point into the module's slot list, which stays valid because EmUso keeps Modulo
// from re-enumerating it. X509Proprio is a reference of its own, and Chave is filled by Entrar.
struct TCertificadoToken::TImpl {
  std::string Caminho;
  TModulo* Modulo = nullptr;
  PKCS11_SLOT* Slot = nullptr;
  PKCS11_CERT* Cert = nullptr;
  X509* X509Proprio = nullptr;
  EVP_PKEY* Chave = nullptr;
  TDadosCertificado Dados;
  // The OpenSSL frees accept null, so an unset key is fine. The use count drops under gMutex,
  // which lets the next Modulo call re-enumerate that module.
  ~TImpl() {
    EVP_PKEY_free(Chave);
    X509_free(X509Proprio);
    std::lock_guard lock(gMutex);
    if (Modulo) --Modulo->EmUso;
  }
};

TCertificadoToken::TCertificadoToken(std::unique_ptr<TImpl> AImpl) : FImpl(std::move(AImpl)) {}
TCertificadoToken::~TCertificadoToken() = default;

const TDadosCertificado& TCertificadoToken::Dados() const { return FImpl->Dados; }
void* TCertificadoToken::Certificado() const { return FImpl->X509Proprio; }

void TCertificadoToken::ConferirPresenca() const {
  std::lock_guard lock(gMutex);
  int logado = 0;
  // Asks the token itself (a session query): a removed token fails here.
  if (PKCS11_is_logged_in(FImpl->Slot, 0, &logado) != 0 || !logado) {
    ERR_clear_error();
    throw EZeltDFeException(kMsgRemovido);
  }
}

// The PIN is taken by value so this copy can be erased whatever the outcome.
void TCertificadoToken::Entrar(std::string pin, const TOnPedirPIN& pedirPin) {
  std::lock_guard lock(gMutex);
  PKCS11_TOKEN* token = FImpl->Slot->token;
  // A locked token fails before any attempt is made.
  if (token->userPinLocked) throw EZeltDFeException(kMsgBloqueado);
  int logado = 0;
  // A failed query is treated as not logged in, so a login is attempted.
  if (PKCS11_is_logged_in(FImpl->Slot, 0, &logado) != 0) logado = 0;
  if (!logado) {
    // Without a PIN the callback is asked. No callback, no answer or an empty answer throws, and
    // an empty answer is erased first.
    if (pin.empty()) {
      std::optional<std::string> resposta;
      if (pedirPin) {
        TPedidoPIN pedido;
        pedido.Token = token->label ? token->label : "";
        pedido.Certificado = FImpl->Dados.SubjectName();
        // Only the final-try flag is known here, so TentativasRestantes is set to 1 in that case
        // and otherwise left as TPedidoPIN has it.
        if (token->userPinFinalTry) pedido.TentativasRestantes = 1;
        resposta = pedirPin(pedido);
      }
      if (!resposta || resposta->empty()) {
        if (resposta) Apagar(*resposta);
        throw EZeltDFeException("O PIN do token não foi informado; o Certificado Digital A3 não foi carregado.");
      }
      pin = std::move(*resposta);
    }
    // The flags were read before this attempt (refreshing them would free
    // the objects this certificate points into).
    const bool eraUltima = token->userPinFinalTry;
    const bool poucas = token->userPinCountLow;
    ERR_clear_error();
    const int rc = PKCS11_login(FImpl->Slot, 0, pin.c_str());
    // Erased straight after the login call, before any result is examined.
    Apagar(pin);
    if (rc != 0) {
      const unsigned long erro = ERR_peek_last_error();
      // The CKR code is used only when the last OpenSSL error comes from libp11's CKR library;
      // anything else counts as 0.
      const unsigned long ckr =
          ERR_GET_LIB(erro) == ERR_get_CKR_code() ? static_cast<unsigned long>(ERR_GET_REASON(erro)) : 0;
      ERR_clear_error();
      // A lock, or a wrong PIN on the final try, gives the locked message.
      if (ckr == kPinBloqueado || (ckr == kPinIncorreto && eraUltima)) throw EZeltDFeException(kMsgBloqueado);
      // A wrong PIN, or an unidentified failure (0), gives the wrong-PIN message, with the
      // low-count warning when the token flagged it before this attempt.
      if (ckr == kPinIncorreto || ckr == 0) {
        std::string msg = kMsgPinErrado;
        if (poucas) msg += " Restam poucas tentativas antes do bloqueio do cartão.";
        throw EZeltDFeException(msg);
      }
      char codigo[16];
      // Other codes appear as eight upper-case hex digits: 5 becomes "00000005".
      std::snprintf(codigo, sizeof codigo, "%08lX", ckr);
      throw EZeltDFeException(std::string("Falha ao Definir PIN do Certificado. Erro: ") + codigo);
    }
  }
  // The key is fetched once; a token already logged in skips the login but still reaches this
  // step, and later calls reuse Chave.
  if (!FImpl->Chave) {
    PKCS11_KEY* chave = PKCS11_find_key(FImpl->Cert);
    EVP_PKEY* pkey = chave ? PKCS11_get_private_key(chave) : nullptr;
    ERR_clear_error();
    if (!pkey) throw EZeltDFeExceptionNoPrivateKey("Falha ao obter a Chave Privada do Certificado no token.");
    FImpl->Chave = pkey;
  }
}

TCertificadoCliente TCertificadoToken::CertificadoCliente() {
  // A removed token throws here, before any reference is taken.
  ConferirPresenca();
  TCertificadoCliente c;
  X509* cert = FImpl->X509Proprio;
  EVP_PKEY* chave = FImpl->Chave;
  // The hook may run on a worker thread after the facade unloaded: it holds
  // its own references.
  X509_up_ref(cert);
  EVP_PKEY_up_ref(chave);
  std::shared_ptr<X509> c509(cert, X509_free);
  std::shared_ptr<EVP_PKEY> ck(chave, EVP_PKEY_free);
  // True only when both the certificate and the key were installed on the SSL_CTX.
  c.ConfigurarSsl = [c509, ck](void* sslCtx) {
    auto* ctx = static_cast<SSL_CTX*>(sslCtx);
    return SSL_CTX_use_certificate(ctx, c509.get()) == 1 && SSL_CTX_use_PrivateKey(ctx, ck.get()) == 1;
  };
  return c;
}

// Modules registered with p11-kit come first (when usarP11Kit), then the extras. A path whose
// weakly_canonical form matches one already listed is skipped, so a symlink to a module already
// listed is not loaded twice, and the first spelling is kept.
std::vector<std::string> ModulosPKCS11(bool usarP11Kit, const std::vector<std::string>& extras) {
  std::vector<std::string> out;
  auto juntar = [&out](const std::string& caminho) {
    std::error_code ec;
    const std::string real = std::filesystem::weakly_canonical(caminho, ec).string();
    for (const std::string& c : out) {
      std::error_code ec2;
      if (std::filesystem::weakly_canonical(c, ec2).string() == real) return;
    }
    out.push_back(caminho);
  };
  if (usarP11Kit) {
    if (CK_FUNCTION_LIST** mods = p11_kit_modules_load(nullptr, 0)) {
      for (CK_FUNCTION_LIST** m = mods; *m; ++m) {
        if (p11_kit_module_get_flags(*m) & P11_KIT_MODULE_TRUSTED) continue;  // trust anchors only
        if (char* nome = p11_kit_module_get_filename(*m)) {
          juntar(nome);
          // p11-kit allocates the file name, so it is released with free after being copied.
          free(nome);
        }
      }
      p11_kit_modules_release(mods);
    }
  }
  for (const std::string& e : extras) juntar(e);
  return out;
}

TListaCertificados ListarCertificadosToken(const std::vector<std::string>& modulos) {
  std::lock_guard lock(gMutex);
  TListaCertificados lista;
  ParaCadaCertificado(modulos, [&](const std::string&, TModulo*, PKCS11_SLOT*, PKCS11_CERT* cert) {
    lista.push_back(DadosToken(cert));
    // False keeps the walk going, so every end-entity certificate of every token is listed.
    return false;
  });
  return lista;
}

// Returns the first certificate whose serial matches in module, slot and certificate order, or
// null when none does.
std::shared_ptr<TCertificadoToken> ProcurarCertificadoToken(const std::vector<std::string>& modulos,
                                                            const std::string& numeroSerie) {
  std::lock_guard lock(gMutex);
  std::unique_ptr<TCertificadoToken::TImpl> achado;
  ParaCadaCertificado(modulos, [&](const std::string& caminho, TModulo* m, PKCS11_SLOT* slot, PKCS11_CERT* cert) {
    TDadosCertificado d = DadosToken(cert);
    if (d.NumeroSerie != numeroSerie) return false;
    achado = std::make_unique<TCertificadoToken::TImpl>();
    achado->Caminho = caminho;
    achado->Modulo = m;
    achado->Slot = slot;
    achado->Cert = cert;
    // Its own reference keeps the X509 alive beyond libp11's slot list.
    X509_up_ref(cert->x509);
    achado->X509Proprio = cert->x509;
    achado->Dados = std::move(d);
    // Raised under gMutex and lowered by ~TImpl, so this module's slot list is not re-enumerated
    // while the certificate exists.
    ++m->EmUso;
    return true;
  });
  if (!achado) return nullptr;
  return std::make_shared<TCertificadoToken>(std::move(achado));
}

}  // namespace zelt
