#pragma once
#include <functional>
#include <string_view>

#include "engine/core/json_read.h"

namespace zint {

// The player's progress between runs: a JSON object kept in save.json in the
// user folder. Keys this version does not know are carried along unchanged.
//
// On disk: save.json is replaced atomically; save.json.bak holds the copy that
// was good before the last write and is what a load falls back to; a save.json
// that cannot be read as an object is moved to save.json.bad before anything
// overwrites it.
struct SaveData {
  static constexpr std::string_view FILE = "save.json";
  static constexpr std::string_view BACKUP = "save.json.bak";
  static constexpr std::string_view BAD = "save.json.bad";

  // {paw_coins 0, draws 0, upgrades {}, updated 0, owner ""}.
  static Json fresh();
  // The stored record merged over fresh() and tidied; fresh() when nothing
  // readable is stored.
  static Json load_save();
  // Makes paw_coins and draws ints, updated an int64 (Unix ms) and owner a
  // text; wrong-typed fields are replaced by their fresh value, and the
  // optional fields (stars, unlocked, star_bonus) are dropped when they are of
  // the wrong kind, so writers can index them safely. Returns `record`.
  static Json& tidy(Json& record);
  // Stamps `updated` (Unix ms), writes, then calls on_store (even when the
  // write failed: the record in memory is what counts until the next store).
  static void store(Json& record);
  // Writes the record whole; false (and a log line) when it could not be
  // written, the old file then being untouched.
  static bool write(const Json& record);

  // Set by the account client to push each stored save to the cloud.
  static std::function<void(const Json&)> on_store;
};

}  // namespace zint
