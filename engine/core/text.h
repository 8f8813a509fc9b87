#pragma once
#include <fmt/printf.h>

#include <string>
#include <string_view>

namespace zint {

// The game's texts are written printf-style ("%d:%02d", "Level %d").
// fmt's printf is type-safe: a wrong argument type can't read past the stack.
template <class... A>
std::string cformat(std::string_view format, const A&... args) {
  try {
    return fmt::sprintf(format, args...);
  } catch (const fmt::format_error&) {
    return std::string(format);  // a bad format from data shows as written
  }
}

}  // namespace zint
