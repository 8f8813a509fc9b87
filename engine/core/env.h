#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace zint::env {

// The environment service: every read of an environment variable goes here,
// so tests can set values without touching the process environment.
std::optional<std::string> get(std::string_view name);
// Set (or with nullopt, hide) a value for this process's readers.
void set_override(std::string_view name, std::optional<std::string> value);
void clear_overrides();

}  // namespace zint::env
