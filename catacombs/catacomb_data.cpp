/*
 * Turns the parsed catacomb JSON into typed room data, replacing or dropping what does not fit and
 * logging a warning as it goes. Loading runs from a path or raw bytes to a JSON object, then
 * through one short-lived reader that fills the result in place. The result starts out holding the
 * built-in values, so a rejected number simply leaves the old one standing. Geometry has to be
 * read before the rooms, because row counts, water and pits are clipped to the grid it sets.
 * Checks here concern shape, range and spelling; whether a name is a known foe, boss or hint
 * condition is answered by separate lookups.
 */
#include "catacombs/catacomb_data.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "data/game_database.h"
#include "engine/core/banned.h"
#include "engine/core/log.h"
#include "engine/io/files.h"

namespace zint {

namespace {

constexpr std::string_view FOE_KINDS[] = {"imp", "moth", "shade", "urn", "rat", "ghost", "rat_m", "ghost_m"};
constexpr std::string_view BOSS_KINDS[] = {"widow", "hound", "choir", "king", "mourner"};
constexpr std::string_view HINT_CONDITIONS[] = {"time", "move", "kill", "clear", "pass", "dodge"};
// With ids of 50 + 10 * wave + j, group 9 of wave 0 gets 59 and group 0 of wave 1 gets 60. An
// eleventh group in wave 0 would be 60 as well, hence ten. Going past the limit is logged, not
// cut.
constexpr std::size_t MAX_WAVE_GROUPS = 10;  // group ids 50 + 10 * wave + j stay apart
constexpr std::size_t MAX_FOE_GROUPS = 50;   // ids 0..49 stay below the waves' 50
constexpr std::size_t MAX_LIST = 256;        // most entries of any list of a room
constexpr int MAX_HINT_STEPS = 2;  // a hint and its "then"

// Exact, case-sensitive match. Taking the array by reference lets the compiler supply N, so a list
// can grow without a count to update.
template <std::size_t N>
bool in(const std::string_view (&list)[N], std::string_view s) {
  return std::find(std::begin(list), std::end(list), s) != std::end(list);
}

// A whole number written as a number, or nothing.
std::optional<int> whole(const Json& v) {
  // Tested first because get<double> throws on a value of another type, such as a string.
  if (!v.is_number()) return std::nullopt;
  const double d = v.get<double>();
  // 3.0 passes as 3 while 3.5 gives nothing. The 1e9 bound keeps the cast below within the range
  // of a 32-bit int.
  if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 1e9) return std::nullopt;
  return static_cast<int>(d);
}

std::optional<int> room_number(std::string_view text) {
  int v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text must be consumed, so "12a", "+5" and an empty key fail. Leading zeros pass:
  // "07" reads as room 7, the same entry as "7".
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  if (v < 1 || v > CatacombData::MAX_ROOM) return std::nullopt;
  return v;
}

// Fills the CatacombData it is given, which must outlive it. The key helpers take the target field
// as `out` and write to it on success alone, so whatever it held before the call serves as the
// fallback and is what the warning reports.
class Reader {
 public:
  Reader(CatacombData& d, std::string_view where) : _d(d), _where(where) {}

  void geometry(const Json& o) {
    int_key(o, "TS", _d.TS, 8, 64);
    int_key(o, "COLS", _d.COLS, 4, 16);
    // The lower bound of 3 matters beyond this line: layout() clamps a room's rows to 3..ROWS_N,
    // and std::clamp needs its low end no greater than its high end.
    int_key(o, "ROWS_N", _d.ROWS_N, 3, 32);
    num_key(o, "ROOM_W", _d.ROOM_W, 64, 1024);
    num_key(o, "WALL_TOP", _d.WALL_TOP, 0, 1024);
    num_key(o, "WALL_SIDE", _d.WALL_SIDE, 0, 1024);
    num_key(o, "WALL_BOT", _d.WALL_BOT, 0, 1024);
    num_key(o, "HALL", _d.HALL, 0, 4096);
    // Zero is refused because the hall walk moves the hero up by HALL_SPEED * dt and ends once he
    // has passed the hall; at speed 0 he would stay in it.
    num_key(o, "HALL_SPEED", _d.HALL_SPEED, 1, 10000);
    const Json& door = jr::get(o, "DOOR");
    if (door.is_null()) {
      missing("DOOR");
    } else {
      double x = _d.DOOR.x, y = _d.DOOR.y;
      // The limit is the ROOM_W just read, so ROOM_W has to come before the door.
      num_key(door, "x", x, 0, _d.ROOM_W, "DOOR.");
      num_key(door, "y", y, 0, 4096, "DOOR.");
      _d.DOOR = {x, y};
    }
  }

  void rooms(const Json& o) {
    const Json& list = jr::array(o, "ROOMS");
    for (const Json& v : list) {
      const auto n = whole(v);
      // The order of the list is kept, since it is the play order. A number needs no layout to be
      // accepted here.
      if (n && *n >= 1 && *n <= CatacombData::MAX_ROOM)
        _d.rooms.push_back(*n);
      else
        log::warn("{}: ROOMS holds {}, not a room number 1 to {}; left out", _where, jr::dump(v),
                  CatacombData::MAX_ROOM);
    }
    const Json& layouts = jr::object(o, "LAYOUTS");
    for (auto it = layouts.begin(); it != layouts.end(); ++it) {
      const auto n = room_number(it.key());
      if (!n) {
        log::warn("{}: LAYOUTS key \"{}\" is not a room number 1 to {}; left out", _where, it.key(),
                  CatacombData::MAX_ROOM);
        continue;
      }
      if (!it->is_object()) {
        log::warn("{}: layout {} is not an object; the room is empty", _where, *n);
        // No entry is stored, so layout(n) later hands out the shared empty room.
        continue;
      }
      _d.layouts[*n] = layout(*n, *it);
    }
    const Json& piece = jr::object(o, "PIECE");
    for (auto it = piece.begin(); it != piece.end(); ++it) {
      if (!CatacombData::good_name(it.key())) {
        log::warn("{}: PIECE name \"{}\" is not [a-z0-9_]; left out", _where, it.key());
        continue;
      }
      const std::string how = jr::as_str(*it, "none");
      // Any string other than "none" and "low" makes the piece Solid, so a misspelt "lo" blocks
      // everything instead of letting things through.
      _d.piece[it.key()] = how == "none" ? PieceCollide::None : how == "low" ? PieceCollide::Low : PieceCollide::Solid;
    }
    const Json& themes = jr::object(o, "FLOOR_THEME");
    for (auto it = themes.begin(); it != themes.end(); ++it) {
      int f = 0;
      auto [end, ec] = std::from_chars(it.key().data(), it.key().data() + it.key().size(), f);
      // The key alone counts here; what the theme holds is not looked at. A floor left out of this
      // list falls back to theme "1" in Catacombs::theme_of.
      if (ec == std::errc{} && end == it.key().data() + it.key().size() && f >= 1 && f <= 99)
        _d.themed_floors.push_back(f);
      else
        log::warn("{}: FLOOR_THEME key \"{}\" is not a floor number; left out", _where, it.key());
    }
  }

  // Pairs JSON keys with struct fields, whose names can differ ("throwT" fills throw_t). A `true`
  // marks a value used as a divisor. The [x, y] entries do not fit the table of doubles and go
  // through pair_key.
  void foes(const Json& o) {
    FoeTunes& t = _d.tunes;
    section(o, "RAT", {{"scared", &t.rat.scared}, {"run", &t.rat.run}, {"roam", &t.rat.roam}, {"walk", &t.rat.walk}});
    section(o, "GHOST", {{"look", &t.ghost.look}, {"keep", &t.ghost.keep}, {"drift", &t.ghost.drift}});
    section(o, "IMP",
            {{"aim", &t.imp.aim, true}, {"bolt", &t.imp.bolt}, {"damage", &t.imp.damage}, {"every", &t.imp.every},
             {"sight", &t.imp.sight}, {"roam", &t.imp.roam}, {"speed", &t.imp.speed}});
    pair_key(o, "IMP", "post", t.imp.post, false);
    section(o, "MOTH",
            {{"wind", &t.moth.wind, true}, {"dash", &t.moth.dash}, {"reach", &t.moth.reach, true},
             {"damage", &t.moth.damage}, {"every", &t.moth.every}, {"sight", &t.moth.sight}, {"lift", &t.moth.lift}});
    pair_key(o, "MOTH", "loop", t.moth.loop, true);
    section(o, "SHADE",
            {{"charge", &t.shade.charge, true}, {"throwT", &t.shade.throw_t, true}, {"orb", &t.shade.orb},
             {"turn", &t.shade.turn}, {"life", &t.shade.life}, {"damage", &t.shade.damage}, {"every", &t.shade.every},
             {"sight", &t.shade.sight}, {"near", &t.shade.near}, {"fade", &t.shade.fade, true},
             {"gone", &t.shade.gone}, {"lift", &t.shade.lift}});
    pair_key(o, "SHADE", "hand", t.shade.hand, true);
    // The field is an int but section() writes doubles, so the value passes through this local,
    // which starts at the built-in 3 to keep the fallback working.
    double big_every = t.urn.big_every;
    section(o, "URN",
            {{"crouch", &t.urn.crouch}, {"hopT", &t.urn.hop_t, true}, {"bigT", &t.urn.big_t, true},
             {"hopH", &t.urn.hop_h}, {"bigH", &t.urn.big_h}, {"hop", &t.urn.hop}, {"bigEvery", &big_every},
             {"slam", &t.urn.slam}, {"damage", &t.urn.damage}, {"land", &t.urn.land}, {"rest", &t.urn.rest},
             {"sight", &t.urn.sight}});
    // 0 or less never slams (the urn only hops).
    t.urn.big_every = static_cast<int>(std::clamp(std::floor(big_every), -1.0, 1000.0));
    const Json& mean = jr::object(o, "MEAN");
    if (!jr::has(o, "MEAN")) missing("MEAN");
    mean_key(mean, "rat", t.mean_rat);
    mean_key(mean, "ghost", t.mean_ghost);
    num_key(o, "ELITE_HP", _d.elite_hp, 0, 100);
    num_key(o, "WAVE_GAP", _d.wave_gap, 0, 60);
  }

 private:
  struct Key {
    const char* name;
    double* field;
    bool positive = false;  // a divisor: must stay above zero
  };

  // Logs and nothing more. The reading helpers return right after it, which leaves the field at
  // its built-in value.
  void missing(std::string_view key) { log::warn("{}: no \"{}\"; using the built-in value", _where, key); }

  void int_key(const Json& o, const char* key, int& out, int lo, int hi) {
    const Json& v = jr::get(o, key);
    if (v.is_null()) return missing(key);
    const auto n = whole(v);
    if (n && *n >= lo && *n <= hi)
      out = *n;
    else
      log::warn("{}: \"{}\" is {}, not a whole number {} to {}; using {}", _where, key, jr::dump(v), lo, hi, out);
  }

  void num_key(const Json& o, const char* key, double& out, double lo, double hi, std::string_view prefix = "") {
    const Json& v = jr::get(o, key);
    if (v.is_null()) return missing(fmt::format("{}{}", prefix, key));
    // A value of the wrong type becomes NAN, fails isfinite below and so shares the warning with
    // numbers out of range. Those are refused, not clamped: HALL_SPEED 20000 leaves 90 in place.
    const double d = v.is_number() ? v.get<double>() : NAN;
    if (std::isfinite(d) && d >= lo && d <= hi)
      out = d;
    else
      log::warn("{}: \"{}{}\" is {}, not a number {} to {}; using {}", _where, prefix, key, jr::dump(v), lo, hi, out);
  }

  // An absent section gives one warning instead of one per key. A present section may be partial,
  // and the keys it lacks keep their built-in values.
  void section(const Json& o, const char* name, std::initializer_list<Key> keys) {
    if (!jr::has(o, name)) return missing(name);
    const Json& s = jr::object(o, name);
    const std::string prefix = fmt::format("{}.", name);
    for (const Key& k : keys) {
      double v = *k.field;
      // A divisor must be at least 0.001, so 0 is refused and the built-in stays. Other values may
      // be zero or negative, down to -1e6.
      num_key(s, k.name, v, k.positive ? 1e-3 : -1e6, 1e6, prefix);
      *k.field = v;
    }
    // A second pass, from the file's side, reports keys that no field reads, which is how a
    // misspelt name shows up. The three pair names are let through because pair_key handles them.
    for (auto it = s.begin(); it != s.end(); ++it) {
      const bool known = std::any_of(keys.begin(), keys.end(), [&](const Key& k) { return it.key() == k.name; }) ||
                         it.key() == "post" || it.key() == "loop" || it.key() == "hand";
      if (!known) log::warn("{}: \"{}{}\" is no foe key; ignored", _where, prefix, it.key());
    }
  }

  // `required` affects just the log: without it an absent pair keeps its built-in value silently.
  // Unlike num_key, finite numbers out of range are clamped, so [20000, 3] becomes [10000, 3].
  void pair_key(const Json& o, const char* name, const char* key, Vec2& out, bool required) {
    const Json& v = jr::get(jr::object(o, name), key);
    if (v.is_null()) {
      if (required) missing(fmt::format("{}.{}", name, key));
      return;
    }
    if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number() &&
        std::isfinite(v[0].get<double>()) && std::isfinite(v[1].get<double>())) {
      out = {std::clamp(v[0].get<double>(), -1e4, 1e4), std::clamp(v[1].get<double>(), -1e4, 1e4)};
      return;
    }
    log::warn("{}: \"{}.{}\" is {}, not [x, y]; using the built-in value", _where, name, key, jr::dump(v));
  }

  void mean_key(const Json& mean, const char* kind, FoeTunes::Mean& out) {
    if (!jr::has(mean, kind)) return missing(fmt::format("MEAN.{}", kind));
    const Json& m = jr::object(mean, kind);
    const std::string prefix = fmt::format("MEAN.{}.", kind);
    num_key(m, "hp", out.hp, 0, 1000, prefix);
    num_key(m, "speed", out.speed, 0, 10000, prefix);
    num_key(m, "every", out.every, 0, 1000, prefix);
    // The bite defaults to the entry's "touch", then to 3.
    const double touch = jr::num(m, "touch", 3.0);
    // Replaces the built-in bite even if the entry names neither key: a "rat" entry without them
    // bites for 3, not 5. A touch of -2 becomes 0. A "bite" that num_key refuses leaves this value
    // standing.
    out.bite = std::isfinite(touch) ? std::clamp(touch, 0.0, 1e6) : 3.0;
    if (jr::has(m, "bite")) num_key(m, "bite", out.bite, 0, 1e6, prefix);
  }

  // Serves both the room's own foes and a single wave. Null means no foes and is not logged.
  // Malformed groups are skipped, so the groups after them move up one index.
  std::vector<FoeGroup> groups(int n, const Json& list, std::string_view what) {
    std::vector<FoeGroup> out;
    if (list.is_null()) return out;
    if (!list.is_array()) {
      log::warn("{}: room {} {} is not a list; no foes", _where, n, what);
      return out;
    }
    for (const Json& g : list) {
      if (out.size() >= MAX_LIST) break;
      if (!g.is_array() || g.size() < 3 || !g[0].is_string() || !g[1].is_number() || !g[2].is_number()) {
        log::warn("{}: room {} {} group {} is not [kind, x, y, count]; skipped", _where, n, what, jr::dump(g));
        continue;
      }
      FoeGroup fg;
      fg.kind = g[0].get<std::string>();
      if (!good_kind(n, fg.kind)) continue;
      fg.at = {clamp_coord(g[1]), clamp_coord(g[2])};
      if (g.size() >= 4) {
        const auto c = whole(g[3]);
        // A count of 0 is accepted and kept. A fraction or a negative number leaves the default of
        // 1, and 30 becomes 24 with a warning from the next test.
        if (c && *c >= 0)
          fg.count = std::min(*c, CatacombData::MAX_COUNT);
        else
          log::warn("{}: room {} {} count {} is not a whole number; 1", _where, n, fg.kind, jr::dump(g[3]));
        if (c && *c > CatacombData::MAX_COUNT)
          log::warn("{}: room {} {} count {} held to {}", _where, n, fg.kind, *c, CatacombData::MAX_COUNT);
      }
      if (g.size() >= 5 && g[4].is_object()) {
        fg.fixed = jr::boolean(g[4], "fixed", false);
        fg.elite = jr::boolean(g[4], "elite", false);
      }
      out.push_back(std::move(fg));
    }
    return out;
  }

  // Tests spelling alone. A well-formed but unknown kind stays in the layout; is_foe_kind tells
  // the two apart.
  bool good_kind(int n, const std::string& kind) {
    if (CatacombData::good_name(kind)) return true;
    log::warn("{}: room {} names a foe kind that is not [a-z0-9_]; skipped", _where, n);
    return false;
  }

  // The caller must have checked that v is a number, as get<double> throws otherwise.
  static double clamp_coord(const Json& v) {
    const double d = v.get<double>();
    return std::isfinite(d) ? std::clamp(d, -1e5, 1e5) : 0.0;
  }

  std::vector<HintStep> hint(int n, const Json& h) {
    std::vector<HintStep> out;
    const Json* at = &h;
    // Follows the "then" chain without recursion. It ends at an empty object or after
    // MAX_HINT_STEPS, so deeper nesting is ignored.
    while (at->is_object() && !at->empty() && static_cast<int>(out.size()) < MAX_HINT_STEPS) {
      HintStep s;
      for (const Json& line : jr::array(*at, "lines")) {
        if (s.lines.size() >= 8) break;
        if (line.is_string()) s.lines.push_back(line.get<std::string>().substr(0, 64));
      }
      if (!jr::has(*at, "lines") || !jr::has(*at, "y"))
        log::warn("{}: room {} hint lacks \"lines\" or \"y\"", _where, n);
      s.y = std::clamp(jr::num(*at, "y", 0.0), -1e4, 1e4);
      s.until = jr::str(*at, "until", "time");
      // "?" matches no hint condition, so Catacombs::update_hints does not mark such a step done
      // and its text is not followed by the next.
      if (!CatacombData::good_name(s.until)) s.until = "?";
      s.at = std::clamp(jr::num(*at, "at", 0.0), -1e4, 1e4);
      out.push_back(std::move(s));
      at = &jr::object(*at, "then");
    }
    return out;
  }

  // Builds one room from its JSON object. The row count is settled first because water and pits
  // are clipped against it further down.
  RoomLayout layout(int n, const Json& o) {
    RoomLayout L;
    L.rows = _d.ROWS_N;
    if (jr::has(o, "rows")) {
      const int asked = jr::integer(o, "rows", _d.ROWS_N);
      L.rows = std::clamp(asked, 3, _d.ROWS_N);
      if (L.rows != asked) log::warn("{}: room {} rows {} held to {}", _where, n, asked, L.rows);
    }
    L.ante = jr::boolean(o, "ante", false);
    L.angel = jr::boolean(o, "angel", false);
    L.open_top = jr::boolean(o, "openTop", false);
    L.narrow = jr::boolean(o, "narrow", false);
    L.shown = std::clamp(jr::integer(o, "shown", 0), 0, 9999);
    L.foes = groups(n, jr::get(o, "foes"), "foes");
    if (L.foes.size() > MAX_FOE_GROUPS)
      log::warn("{}: room {} has {} foe groups; past {} their ids meet the waves'", _where, n, L.foes.size(),
                MAX_FOE_GROUPS);
    const Json& waves = jr::get(o, "waves");
    if (waves.is_array()) {
      for (const Json& w : waves) {
        if (L.waves.size() >= MAX_LIST) break;
        // A wave that is no list is still stored, as an empty one, so later waves keep their
        // numbers and the ids built from them.
        L.waves.push_back(groups(n, w, "wave"));
        if (L.waves.back().size() > MAX_WAVE_GROUPS)
          log::warn("{}: room {} wave {} has {} groups; past {} their ids meet the next wave's", _where, n,
                    L.waves.size() - 1, L.waves.back().size(), MAX_WAVE_GROUPS);
      }
    }
    L.boss = jr::str(o, "boss", "");
    // good_name refuses an empty string, yet an empty boss is the normal case of a room without
    // one, so it is tested first.
    if (!L.boss.empty() && !CatacombData::good_name(L.boss)) {
      log::warn("{}: room {} boss name is not [a-z0-9_]; no boss", _where, n);
      L.boss.clear();
    }
    L.hint = hint(n, jr::object(o, "hint"));
    // Water cells sit on grid points 0..COLS by 0..rows; pit cells are tiles.
    for (const Json& w : jr::array(o, "water")) {
      auto r = rect4(n, w, "water");
      if (!r) continue;
      auto [c0, r0, c1, r1] = *r;
      // The corners are inclusive grid points, so the far limits are COLS and rows themselves.
      // With 8 columns, {-2, 0, 9, 3} becomes {0, 0, 8, 3}. Reversed corners fail the next test
      // and are dropped.
      c0 = std::max(c0, 0), r0 = std::max(r0, 0), c1 = std::min(c1, _d.COLS), r1 = std::min(r1, L.rows);
      if (c0 <= c1 && r0 <= r1 && L.water.size() < MAX_LIST) L.water.push_back({c0, r0, c1, r1});
    }
    for (const Json& p : jr::array(o, "pit")) {
      auto r = rect4(n, p, "pit");
      if (!r) continue;
      auto [c, rr, w, h] = *r;
      // Width and height are turned into an inclusive last cell, clipped, then turned back. With 8
      // columns and 16 rows, {6, 2, 4, 3} spans columns 6 to 9, is cut at 7 and is stored as {6,
      // 2, 2, 3}. A zero width or height puts the last cell before the first, so the pit is
      // dropped.
      const int c0 = std::max(c, 0), r0 = std::max(rr, 0);
      const int c1 = std::min(c + w - 1, _d.COLS - 1), r1 = std::min(rr + h - 1, L.rows - 1);
      if (c0 <= c1 && r0 <= r1 && L.pit.size() < MAX_LIST) L.pit.push_back({c0, r0, c1 - c0 + 1, r1 - r0 + 1});
    }
    for (const Json& p : jr::array(o, "pieces")) {
      if (L.pieces.size() >= MAX_LIST) break;
      if (!p.is_array() || p.size() < 3 || !p[0].is_string() || !p[1].is_number() || !p[2].is_number()) {
        log::warn("{}: room {} piece {} is not [name, x, y]; skipped", _where, n, jr::dump(p));
        continue;
      }
      RoomPiece rp{p[0].get<std::string>(), {clamp_coord(p[1]), clamp_coord(p[2])}};
      if (!CatacombData::good_name(rp.name)) {
        log::warn("{}: room {} piece name is not [a-z0-9_]; skipped", _where, n);
        continue;
      }
      L.pieces.push_back(std::move(rp));
    }
    for (const Json& b : jr::array(o, "blocks")) {
      if (L.blocks.size() >= MAX_LIST) break;
      // The size test must come first, since it makes begin() + 4 valid. Entries after the fourth
      // are ignored, and negative sizes become 0 below.
      if (!b.is_array() || b.size() < 4 ||
          !std::all_of(b.begin(), b.begin() + 4, [](const Json& v) { return v.is_number(); })) {
        log::warn("{}: room {} block {} is not [x, y, w, h]; skipped", _where, n, jr::dump(b));
        continue;
      }
      L.blocks.push_back({clamp_coord(b[0]), clamp_coord(b[1]), std::max(0.0, clamp_coord(b[2])),
                          std::max(0.0, clamp_coord(b[3]))});
    }
    return L;
  }

  std::optional<std::array<int, 4>> rect4(int n, const Json& v, std::string_view what) {
    std::array<int, 4> out{};
    if (v.is_array() && v.size() == 4) {
      bool ok = true;
      for (std::size_t i = 0; i < 4; ++i) {
        const auto w = whole(v[i]);
        // The limit of 10000 keeps sums such as c + w - 1 in the pit code far from int overflow.
        ok = ok && w && std::abs(*w) <= 10000;
        if (w) out[i] = *w;
      }
      if (ok) return out;
    }
    log::warn("{}: room {} {} {} is not four whole numbers; skipped", _where, n, what, jr::dump(v));
    return std::nullopt;
  }

  CatacombData& _d;
  std::string _where;
};

}  // namespace

// The reference points into this object. Code that holds on to it, as Catacombs does with L, must
// look it up again once the data is replaced.
const RoomLayout& CatacombData::layout(int n) const {
  auto it = layouts.find(n);
  return it == layouts.end() ? _empty : it->second;
}

bool CatacombData::good_name(std::string_view s) {
  if (s.empty() || s.size() > 48) return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

bool is_foe_kind(std::string_view kind) { return in(FOE_KINDS, kind); }
bool is_boss_kind(std::string_view kind) { return in(BOSS_KINDS, kind); }
bool is_hint_condition(std::string_view until) { return in(HINT_CONDITIONS, until); }

CatacombData CatacombData::from_json(const Json& obj, std::string_view where) {
  CatacombData d;
  // An empty object is a file that could not be used: its log line is out.
  if (!obj.is_object() || obj.empty()) return d;
  // Kept as written: the corrections made below reach the typed fields, not this copy.
  d.json = obj;
  Reader r(d, where);
  r.geometry(obj);
  r.rooms(obj);
  r.foes(obj);
  // Has to follow geometry(), which may have changed ROWS_N. The early return above can skip it
  // because both defaults are 16.
  d._empty.rows = d.ROWS_N;
  return d;
}

CatacombData CatacombData::from_bytes(std::string_view bytes, std::string_view where) {
  return from_json(GameDatabase::parse_table(bytes, where), where);
}

CatacombData CatacombData::load(std::string_view rel) {
  return from_json(GameDatabase::read_table(rel), io::package_path(rel).string());
}

}  // namespace zint
