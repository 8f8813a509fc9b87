/*
 * Translates between keys and their lowercase names through one table indexed by the Key value.
 */
#include "engine/input/events.h"

#include <string>

namespace zint {
namespace {
constexpr std::string_view NAMES[] = {
    "unknown", "a",      "b",     "c",     "d",         "e",   "f",    "g",     "h",  "i",   "j", "k",
    "l",       "m",      "n",     "o",     "p",         "q",   "r",    "s",     "t",  "u",   "v", "w",
    "x",       "y",      "z",     "0",     "1",         "2",   "3",    "4",     "5",  "6",   "7", "8",
    "9",       "escape", "enter", "space", "backspace", "tab", "left", "right", "up", "down"};
// This catches a missing or extra name but not a swapped pair; the names must follow the enum's
// order.
static_assert(std::size(NAMES) == static_cast<std::size_t>(Key::Count));
}  // namespace

Key key_from_name(std::string_view name) {
  std::string low(name);
  for (char& c : low)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (low == "esc") low = "escape";
  // Starts at 1 to pass over "unknown", which reaches the same result below. "W" is lowered to
  // "w", found at 23 and returned as Key::W.
  for (std::size_t i = 1; i < std::size(NAMES); ++i)
    if (NAMES[i] == low) return static_cast<Key>(i);
  return Key::Unknown;
}

// Key::Count and values beyond it give "unknown".
std::string_view key_name(Key key) {
  const auto i = static_cast<std::size_t>(key);
  return i < std::size(NAMES) ? NAMES[i] : NAMES[0];
}

}  // namespace zint
