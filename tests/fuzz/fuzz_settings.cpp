// settings.json from arbitrary bytes: reading the mutes never crashes, and a
// rewrite sets exactly one mute and keeps every other key.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "game/sound.h"
#include "tests/fuzz/fuzz_check.h"

using zint::Json;
using zint::Sound;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    zint::log::set_sink([](zint::log::Level, std::string_view) {});
    return true;
  }();
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Sound::Mutes before = Sound::parse_settings(text);
  // Both choices come from the lowest bits of the text's own first two bytes, so an input always
  // replays the same way. Text starting with {" gives 0x7B (odd, on) and 0x22 (even, "sfx"). Empty
  // input gives off and "sfx".
  const bool on = size > 0 && (data[0] & 1);
  const std::string_view kind = size > 1 && (data[1] & 1) ? "music" : "sfx";

  const std::string rewritten = Sound::settings_with(text, kind, on);
  const Sound::Mutes after = Sound::parse_settings(rewritten);
  FUZZ_CHECK((kind == "music" ? after.music : after.sfx) == on);
  // The mute that was not chosen must read the same before and after.
  FUZZ_CHECK((kind == "music" ? after.sfx : after.music) == (kind == "music" ? before.sfx : before.music));

  Json old_obj;
  Json new_obj;
  FUZZ_CHECK(zint::jr::parse_object(rewritten, new_obj));
  // Only text that was an object has keys to keep; the rewrite must be an object either way.
  if (zint::jr::parse_object(text, old_obj)) {
    const std::string key = "mute_" + std::string(kind);
    for (auto it = old_obj.begin(); it != old_obj.end(); ++it)
      if (it.key() != key) FUZZ_CHECK(new_obj.contains(it.key()) && new_obj[it.key()] == it.value());
    // The loop finds lost or altered keys, the size finds added ones: {"a":1} must grow to 2 keys,
    // while {"mute_sfx":true} rewritten for "sfx" stays at 1.
    FUZZ_CHECK(new_obj.size() == old_obj.size() + (old_obj.contains(key) ? 0 : 1));
  }
  return 0;
}
