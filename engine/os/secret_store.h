#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zint::os {

// Protected per-user storage for credentials (the account's bearer token).
// A secret never goes to a plain file, a log line or the screen.
class SecretStore {
 public:
  virtual ~SecretStore() = default;
  // The secret kept under `key`, or nullopt when none is.
  virtual std::optional<std::string> get(std::string_view key) = 0;
  // False when it could not be kept.
  virtual bool set(std::string_view key, std::string_view secret) = 0;
  virtual bool clear(std::string_view key) = 0;
  // True when secrets outlive the program.
  virtual bool lasting() const = 0;
};

// Secrets held for this run only: where no protected storage answers, and in
// the browser (the page holds the token only while it is open).
class MemorySecretStore : public SecretStore {
 public:
  std::optional<std::string> get(std::string_view key) override;
  bool set(std::string_view key, std::string_view secret) override;
  bool clear(std::string_view key) override;
  bool lasting() const override { return false; }

 protected:
  std::map<std::string, std::string, std::less<>> _secrets;
};

// Tests: a store that can play unavailable (every call fails) and counts calls.
class FakeSecretStore final : public MemorySecretStore {
 public:
  std::optional<std::string> get(std::string_view key) override;
  bool set(std::string_view key, std::string_view secret) override;
  bool clear(std::string_view key) override;
  bool lasting() const override { return !unavailable; }
  bool unavailable = false;
  int sets = 0, clears = 0;
  const std::map<std::string, std::string, std::less<>>& all() const { return _secrets; }
};

// The desktop's store: the Secret Service (libsecret) when one answers, else
// a memory store and one log line (with no secret in it). Native builds only.
std::unique_ptr<SecretStore> make_desktop_secret_store();

// The installed store, or a memory store of the process. The host keeps
// ownership and installs nullptr before its store goes away.
SecretStore& secret_store();
void install_secret_store(SecretStore* store);

}  // namespace zint::os
