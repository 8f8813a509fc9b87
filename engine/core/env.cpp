/*
 * Looks a name up in an override map first, and in the process environment only when the map has
 * no entry.
 */
#include "engine/core/env.h"

#include <cstdlib>
#include <map>

namespace zint::env {
namespace {
std::map<std::string, std::optional<std::string>, std::less<>> g_over;
}

std::optional<std::string> get(std::string_view name) {
  // An entry holding nullopt also returns here, hiding the real variable.
  if (auto it = g_over.find(name); it != g_over.end()) return it->second;
  const char* v = std::getenv(std::string(name).c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

void set_override(std::string_view name, std::optional<std::string> value) {
  g_over[std::string(name)] = std::move(value);
}

void clear_overrides() { g_over.clear(); }

}  // namespace zint::env
