// The Secret Service through libsecret (desktop builds only).
#include <libsecret/secret.h>

#include "engine/core/log.h"
#include "engine/os/secret_store.h"

namespace zint::os {

namespace {

// Store, lookup and clear must share this schema and its one attribute, "key", or they would not
// find each other's items. Being static, it stays valid for every call.
const SecretSchema* schema() {
  static const SecretSchema s = {"org.zintwold.Credentials",
                                 SECRET_SCHEMA_NONE,
                                 {{"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &s;
}

// A GLib error's message (never a secret) for the log, then freed.
std::string take_error(GError*& e) {
  // set() can come here with no error set, when the store call just returned false; the text is
  // then "unknown error".
  std::string m = e && e->message ? e->message : "unknown error";
  if (e) g_error_free(e);
  // Clears the caller's own pointer, so the freed error cannot be used again.
  e = nullptr;
  return m;
}

// Each call waits for the Secret Service to answer, blocking its thread.
class LibsecretStore final : public SecretStore {
 public:
  std::optional<std::string> get(std::string_view key) override {
    // A string_view need not end in a null, which the C call requires.
    const std::string k(key);
    GError* e = nullptr;
    // The attribute list is variadic; the last nullptr ends it.
    gchar* v = secret_password_lookup_sync(schema(), nullptr, &e, "key", k.c_str(), nullptr);
    if (e) {
      log::warn("secrets: could not read \"{}\" from the Secret Service: {}", k, take_error(e));
      return std::nullopt;
    }
    // Null without an error means nothing is kept under this key.
    if (!v) return std::nullopt;
    std::string out(v);
    secret_password_free(v);
    return out;
  }
  bool set(std::string_view key, std::string_view secret) override {
    const std::string k(key), s(secret);
    GError* e = nullptr;
    // Storing under a key already in use replaces its secret.
    const gboolean ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, "Zintwold account", s.c_str(),
                                                   nullptr, &e, "key", k.c_str(), nullptr);
    if (e || !ok) {
      log::warn("secrets: could not keep \"{}\" in the Secret Service: {}", k, take_error(e));
      return false;
    }
    return true;
  }
  bool clear(std::string_view key) override {
    const std::string k(key);
    GError* e = nullptr;
    // The returned flag is not needed: false without an error only means there was nothing to
    // remove, so e alone decides.
    secret_password_clear_sync(schema(), nullptr, &e, "key", k.c_str(), nullptr);
    if (e) {
      log::warn("secrets: could not clear \"{}\" in the Secret Service: {}", k, take_error(e));
      return false;
    }
    return true;
  }
  bool lasting() const override { return true; }
};

}  // namespace

std::unique_ptr<SecretStore> make_desktop_secret_store() {
  // One lookup tells whether a Secret Service answers at all.
  GError* e = nullptr;
  gchar* v = secret_password_lookup_sync(schema(), nullptr, &e, "key", "zintwold.probe", nullptr);
  if (v) secret_password_free(v);
  // The probe key need not exist: a null v without an error still proves that a service answered.
  if (e) {
    log::warn("secrets: no Secret Service answered ({}); sign-ins last for this session only", take_error(e));
    return std::make_unique<MemorySecretStore>();
  }
  return std::make_unique<LibsecretStore>();
}

}  // namespace zint::os
