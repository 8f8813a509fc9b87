/*
 * Keeps the store pointer, never null, and the in-memory stores. Installing a store moves no
 * secrets: those in g_memory stay there and are found again after nullptr is installed.
 */
#include "engine/os/secret_store.h"

namespace zint::os {

namespace {
MemorySecretStore g_memory;
SecretStore* g_store = &g_memory;
}  // namespace

std::optional<std::string> MemorySecretStore::get(std::string_view key) {
  // The map's std::less<> lets find() take the view without building a string.
  auto it = _secrets.find(key);
  if (it == _secrets.end()) return std::nullopt;
  return it->second;
}

bool MemorySecretStore::set(std::string_view key, std::string_view secret) {
  _secrets[std::string(key)] = std::string(secret);
  return true;
}

bool MemorySecretStore::clear(std::string_view key) {
  auto it = _secrets.find(key);
  if (it != _secrets.end()) _secrets.erase(it);
  // Clearing an absent key succeeds as well.
  return true;
}

std::optional<std::string> FakeSecretStore::get(std::string_view key) {
  if (unavailable) return std::nullopt;
  return MemorySecretStore::get(key);
}

bool FakeSecretStore::set(std::string_view key, std::string_view secret) {
  // Counted before the check, so refused calls show in the totals too.
  ++sets;
  return !unavailable && MemorySecretStore::set(key, secret);
}

bool FakeSecretStore::clear(std::string_view key) {
  ++clears;
  return !unavailable && MemorySecretStore::clear(key);
}

SecretStore& secret_store() { return *g_store; }
void install_secret_store(SecretStore* store) { g_store = store ? store : &g_memory; }

}  // namespace zint::os
