#pragma once
#include <functional>

#include "engine/core/json_read.h"

namespace zint {

// The player's progress between runs: a JSON object kept in save.json in the
// user folder. Keys this version does not know are carried along unchanged.
struct SaveData {
  static Json fresh();
  static Json load_save();
  static Json& tidy(Json& record);
  // Stamps `updated` (Unix ms), writes, then calls on_store.
  static void store(Json& record);
  // Writes the record whole; false when it could not be written.
  static bool write(const Json& record);

  // Set by the account client to push each stored save to the cloud.
  static std::function<void(const Json&)> on_store;
};

}  // namespace zint
