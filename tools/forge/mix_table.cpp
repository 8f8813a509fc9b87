/*
 * Turns the mix table text into roles and entries, then answers how loud a named file must be
 * rendered. Roles are stored as indices, so a role line must stand above the entries that use it.
 * Names are unique, which lets the lookup stop at its first match.
 */
#include "tools/forge/mix_table.h"

#include <fmt/format.h>

#include "tools/forge/source_text.h"

namespace zint::forge {

const MixEntry* MixTable::find(std::string_view name) const {
  for (const MixEntry& e : entries)
    if (e.name == name) return &e;
  return nullptr;
}

// With a role at -18 LUFS, a call at -6 dB and a master of -3 dB, the file target is -18 + 6 + 3 =
// -9 LUFS.
double MixTable::target(std::string_view name, std::string_view source) const {
  const MixEntry* e = find(name);
  if (!e) throw SourceError(fmt::format("{}:1: '{}' has no line in {}", source, name, file));
  return file_lufs(*e);
}

MixTable parse_mix_table(std::string_view text, std::string_view file) {
  MixTable t;
  t.file = std::string(file);
  bool has_master = false;
  for (const SourceLine& line : split_source(text)) {
    LineCursor cur(file, line);
    if (line.indented) cur.fail("indented line: the table has no blocks");
    const std::string& k = cur.keyword();
    if (k == "role") {
      MixRole r;
      r.name = cur.word("a name");
      for (const MixRole& o : t.roles)
        if (o.name == r.name) cur.fail(fmt::format("role '{}' is defined twice", r.name));
      r.lufs = cur.number("LUFS", -60.0, 0.0);
      t.roles.push_back(std::move(r));
    } else if (k == "master") {
      if (has_master) cur.fail("'master' has two lines");
      has_master = true;
      t.master_db = cur.number("dB", -24.0, 0.0);
    } else {
      // "role" and "master" are matched first, so neither can name a sound.
      if (t.find(k)) cur.fail(fmt::format("'{}' has two lines", k));
      MixEntry e;
      e.name = k;
      e.line = line.number;
      std::string role = cur.word("a role");
      // The role count serves as "not found": no valid index reaches it.
      e.role = t.roles.size();
      for (size_t i = 0; i < t.roles.size(); ++i)
        if (t.roles[i].name == role) e.role = i;
      if (e.role == t.roles.size())
        cur.fail(fmt::format("unknown role '{}' (define it above with 'role')", role));
      if (cur.more()) e.call_db = cur.number("call dB", -60.0, 12.0);
      t.entries.push_back(std::move(e));
    }
    cur.done();
  }
  return t;
}

}  // namespace zint::forge
