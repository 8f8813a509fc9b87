#pragma once
#include <functional>
#include <limits>
#include <string_view>

#include "engine/core/json_read.h"

namespace zint {

// The player's progress between runs: a JSON object kept in save.json in the
// user folder. Keys this version does not know are carried along unchanged.
//
// On disk: save.json is replaced atomically; save.json.bak holds the copy that
// was good before the last write and is what a load falls back to; a save.json
// that cannot be read as an object (or is a link, a folder or over the user
// file size cap) is moved to save.json.bad before anything overwrites it, the
// copies kept earlier moving on to save.json.bad.1 and .2.
struct SaveData {
  static constexpr std::string_view FILE = "save.json";
  static constexpr std::string_view BACKUP = "save.json.bak";
  static constexpr std::string_view BAD = "save.json.bad";

  // The most paw coins there are: the save's reader holds a stored total
  // to it, a run's coins add up to it at the results, and the store's prices
  // stop at it. One number, so no step between them loses coins.
  static constexpr int MAX_PAW_COINS = std::numeric_limits<int>::max();

  // {paw_coins 0, draws 0, upgrades {}, updated 0, owner ""}.
  static Json fresh();
  // Skill levels are held to 0..max_level; callers that know the skills
  // table pass its max_level, the default is the widest a table may set.
  static constexpr int MAX_LEVEL = 1000;

  // The stored record merged over fresh() and tidied; fresh() when nothing
  // readable is stored. Also removes the temporary files that interrupted
  // writes left in the user folder (it runs once, at start-up).
  static Json load_save(int max_level = MAX_LEVEL);
  // Makes paw_coins and draws ints from 0 up, updated an int64 (Unix ms, 0
  // up), owner a text and every skill level in upgrades an int in
  // 0..max_level; wrong-typed fields are replaced by their fresh value, a
  // number out of range is held to it (with a log line), and the optional
  // fields (stars, unlocked, star_bonus) are dropped when they are of the
  // wrong kind, so writers can index them safely. Returns `record`.
  static Json& tidy(Json& record, int max_level = MAX_LEVEL);
  // Stamps `updated` (Unix ms), writes, then calls on_store (even when the
  // write failed: the record in memory is what counts until the next store).
  static void store(Json& record);
  // Writes the record whole; false (and a log line) when it could not be
  // written, the old file then being untouched.
  static bool write(const Json& record);

  // Writes that failed since the program started (the game plays on; a
  // host that reports a run compares the count before and after it).
  static inline int write_failures = 0;

  // Set by the account client to push each stored save to the cloud.
  static std::function<void(const Json&)> on_store;
};

}  // namespace zint
