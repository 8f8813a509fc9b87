#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace zint::forge {

// assets/audio/mix.table: how loud each sound is heard in the game, by role.
//   role NAME LUFS          # the loudness a sound of this role is heard at
//   NAME ROLE [CALL_DB]     # a file, its role and the dB the game plays it at
//   master DB               # the mixer's master bus trim
// A file's own target is its role's loudness less the call's dB and the
// master trim, so the mix holds as the game plays it.
struct MixRole {
  std::string name;
  double lufs = 0.0;
};

struct MixEntry {
  std::string name;  // a cue ("enemy_hit_1") or a music file ("bgm_run_bed")
  size_t role = 0;
  double call_db = 0.0;
  int line = 0;
};

struct MixTable {
  std::string file;
  std::vector<MixRole> roles;
  std::vector<MixEntry> entries;
  double master_db = 0.0;

  const MixEntry* find(std::string_view name) const;
  // As heard: the role's loudness. The file itself: less the call's dB and the bus trim.
  double heard_lufs(const MixEntry& e) const { return roles[e.role].lufs; }
  double file_lufs(const MixEntry& e) const { return roles[e.role].lufs - e.call_db - master_db; }
  // The file target of a name; throws SourceError naming the table when the
  // name has no line.
  double target(std::string_view name, std::string_view source) const;
};

// Throws SourceError ("file:line: what") on a bad table.
MixTable parse_mix_table(std::string_view text, std::string_view file);

}  // namespace zint::forge
