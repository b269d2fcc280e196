/*
 * Offers the user's desktop keyring as a zelt::ICofreSegredos, but only when built with libsecret
 * and a Secret Service owns its name on the session bus; otherwise ChaveiroDesktop returns null.
 * Secrets are stored and found by one string attribute, "id", under a fixed schema. Every
 * libsecret error becomes an EZeltDFeException.
 */
#include "segredos/ChaveiroDesktop.h"

#include <cstdlib>

#ifdef QUARVO_COM_LIBSECRET
// glib's headers name a member "signals", which Qt defines as a macro.
#undef signals
#include <libsecret/secret.h>
#endif

#include "common/Exceptions.h"

namespace quarvo {

#ifdef QUARVO_COM_LIBSECRET
namespace {

const SecretSchema* Esquema() {
  // The schema is static, so every call passes the same pointer. The attribute list ends with an
  // entry whose name is null, which libsecret takes as its end.
  static const SecretSchema esquema = {
      "br.com.quarvo.Segredo",
      SECRET_SCHEMA_NONE,
      {{"id", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &esquema;
}

// The message is copied before g_clear_error frees the error. A null error or message leaves only
// the fixed prefix.
[[noreturn]] void Falhar(GError* erro) {
  const std::string texto = erro && erro->message ? erro->message : "";
  g_clear_error(&erro);
  throw zelt::EZeltDFeException("Falha no chaveiro do usuário: " + texto);
}

class TChaveiroDesktop : public zelt::ICofreSegredos {
 public:
  std::optional<std::string> Ler(const std::string& id) override {
    GError* erro = nullptr;
    // The attribute pairs end with nullptr. An id with no stored item returns null without an
    // error, which becomes nullopt.
    gchar* s = secret_password_lookup_sync(Esquema(), nullptr, &erro, "id", id.c_str(), nullptr);
    if (erro) Falhar(erro);
    if (!s) return std::nullopt;
    std::string v(s);
    secret_password_free(s);
    return v;
  }
  void Gravar(const std::string& id, const std::string& valor) override {
    GError* erro = nullptr;
    const std::string rotulo = "Quarvo GNRE: " + id;
    // The item goes into the default collection, labelled "Quarvo GNRE: " followed by the id.
    secret_password_store_sync(Esquema(), SECRET_COLLECTION_DEFAULT, rotulo.c_str(), valor.c_str(), nullptr,
                               &erro, "id", id.c_str(), nullptr);
    if (erro) Falhar(erro);
  }
  void Apagar(const std::string& id) override {
    GError* erro = nullptr;
    secret_password_clear_sync(Esquema(), nullptr, &erro, "id", id.c_str(), nullptr);
    if (erro) Falhar(erro);
  }
};

// Asks the bus, with a short limit, whether the Secret Service's name has an owner.
bool ServicoPresente() {
  // Without a session bus address there is nothing to ask, so no connection is attempted.
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!bus || !*bus) return false;
  GError* erro = nullptr;
  GDBusConnection* c = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &erro);
  if (!c) {
    g_clear_error(&erro);
    return false;
  }
  // The 1000 ms timeout is what bounds the wait to about a second.
  GVariant* r =
      g_dbus_connection_call_sync(c, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "NameHasOwner", g_variant_new("(s)", "org.freedesktop.secrets"),
                                  G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, &erro);
  // A failed or timed-out call leaves the answer FALSE, and the error is cleared in every case.
  gboolean tem = FALSE;
  if (r) {
    g_variant_get(r, "(b)", &tem);
    g_variant_unref(r);
  }
  g_clear_error(&erro);
  g_object_unref(c);
  return tem;
}

}  // namespace

std::shared_ptr<zelt::ICofreSegredos> ChaveiroDesktop() {
  if (!ServicoPresente()) return nullptr;
  return std::make_shared<TChaveiroDesktop>();
}
#else
std::shared_ptr<zelt::ICofreSegredos> ChaveiroDesktop() { return nullptr; }
#endif

}  // namespace quarvo
