/*
 * Tests the catacomb data for mistakes and lists each as a problem with its room, or room 0 for
 * the data as a whole. check_catacombs builds a Checker, whose run() goes through the geometry,
 * the foe sections, the room order, each room and, if one is given, the stage. All checks add to
 * one shared list and none stops at the first problem. The geometry check must come first, since
 * it decides whether the rooms get a walk test. describe() turns the list into text.
 */
#include "catacombs/catacomb_check.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/banned.h"

namespace zint {

namespace {

constexpr int FLOORS = 5;
constexpr int ROOMS_A_FLOOR = 10;
// Indexed by floor from 0, so the order here is the order of the floors.
constexpr const char* BOSS_OF_FLOOR[FLOORS] = {"widow", "hound", "choir", "king", "mourner"};
constexpr double HERO_R = 6;
constexpr double STEP = 2;  // px between the points of the walk test
constexpr double WALK_REACH = 6;  // px from a spot that counts as standing on it
constexpr Vec2 ASK_AT{128, 208};  // inside the shrine's asking zone
constexpr double CHEST_CLEAR = 14;  // px about a chest or the angel kept free of pieces

// Each row is a section name followed by the keys it must have. Shorter rows are filled up with
// null pointers, which end the loop in sections(); the SHADE row fills all 14 places and has none,
// so that loop needs its bound as well.
const char* const FOE_SECTIONS[][14] = {
    {"RAT", "scared", "run", "roam", "walk"},
    {"GHOST", "look", "keep", "drift"},
    {"IMP", "aim", "bolt", "damage", "every", "sight", "post", "roam", "speed"},
    {"MOTH", "wind", "dash", "reach", "damage", "every", "sight", "loop", "lift"},
    {"SHADE", "charge", "throwT", "hand", "orb", "turn", "life", "damage", "every", "sight", "near", "fade", "gone",
     "lift"},
    {"URN", "crouch", "hopT", "bigT", "hopH", "bigH", "hop", "bigEvery", "slam", "damage", "land", "rest", "sight"},
};
const char* const TUNE_KEYS[] = {"hp_per_hit", "room_health", "health", "mean_health", "mean_from_room",
                                 "room_cap", "damage", "room_damage", "attack_speed", "touch", "xp",
                                 "floor_health", "boss_health", "boss_coins", "settle_seconds"};

// Groups of these kinds must stand where the hero can walk to them. Foes of other kinds are merely
// tested for standing clear of walls.
bool walker(std::string_view kind) { return kind == "imp" || kind == "urn" || kind == "rat" || kind == "rat_m"; }

// Holds the data by reference and the stage by pointer, so both must outlive it. Good for one run,
// because run() moves the problem list out.
class Checker {
 public:
  Checker(const CatacombData& d, const PieceSizes& sizes, const Json* stage)
      : _d(d), _col(d, sizes), _stage(stage) {}

  std::vector<CatacombProblem> run() {
    geometry();
    sections();
    order();
    for (int n : _d.rooms) room(n);
    if (_stage) stage();
    return std::move(_out);
  }

 private:
  template <class... A>
  void fail(int n, fmt::format_string<A...> f, A&&... a) {
    // The empty last field is the map, which walk() fills in for rooms with unreachable spots.
    _out.push_back({n, fmt::format(f, std::forward<A>(a)...), {}});
  }

  void geometry() {
    const CatacombData b = CatacombData::built_in();
    // Compares the loaded values with the built-in ones. The keys are looked for separately below,
    // so a missing key is reported even when the values agree.
    const bool same = _d.TS == b.TS && _d.COLS == b.COLS && _d.ROWS_N == b.ROWS_N && _d.ROOM_W == b.ROOM_W &&
                      _d.WALL_TOP == b.WALL_TOP && _d.WALL_SIDE == b.WALL_SIDE && _d.WALL_BOT == b.WALL_BOT &&
                      _d.DOOR == b.DOOR && _d.HALL == b.HALL && _d.HALL_SPEED == b.HALL_SPEED;
    if (!same) fail(0, "the geometry is not the one the room art is drawn for (TS 32, COLS 8, ROWS_N 16, ...)");
    // On any other geometry the walk test would report spots that say nothing about the layouts,
    // so room() leaves it out.
    _walk = same;
    for (const char* k : {"TS", "COLS", "ROWS_N", "ROOM_W", "WALL_TOP", "WALL_SIDE", "WALL_BOT", "DOOR", "HALL",
                          "HALL_SPEED"})
      if (!jr::has(_d.json, k)) fail(0, "no \"{}\"", k);
  }

  void sections() {
    for (const auto& s : FOE_SECTIONS) {
      const Json& sec = jr::get(_d.json, s[0]);
      if (!sec.is_object()) {
        fail(0, "no foe section \"{}\"", s[0]);
        // A missing section is one problem; going on would add another for each of its keys.
        continue;
      }
      for (int i = 1; i < 14 && s[i]; ++i)
        if (!jr::has(sec, s[i])) fail(0, "\"{}\" lacks \"{}\"", s[0], s[i]);
    }
    for (const char* kind : {"rat", "ghost"})
      for (const char* k : {"hp", "speed", "every", "bite"})
        if (!jr::has(jr::object(jr::object(_d.json, "MEAN"), kind), k)) fail(0, "\"MEAN.{}\" lacks \"{}\"", kind, k);
    for (const char* k : {"ELITE_HP", "WAVE_GAP"})
      if (!jr::has(_d.json, k)) fail(0, "no \"{}\"", k);
  }

  void order() {
    const auto& r = _d.rooms;
    std::vector<int> want(FLOORS * ROOMS_A_FLOOR);
    // Comparing with the full list 1 to 50 catches a missing, doubled, extra or misplaced room in
    // a single test.
    for (std::size_t i = 0; i < want.size(); ++i) want[i] = static_cast<int>(i) + 1;
    if (r != want) fail(0, "ROOMS is not 1 to {} once each, in order", want.size());
    for (const auto& [n, l] : _d.layouts)
      if (std::find(r.begin(), r.end(), n) == r.end()) fail(n, "has a layout but is not in ROOMS");
    (void)want;
  }

  // Looks at a room twice: as raw JSON, where values the loader would mend are still visible, and
  // as the loaded layout the other checks use.
  void room(int n) {
    const RoomLayout& l = _d.layout(n);
    const Json& raw = jr::object(jr::object(_d.json, "LAYOUTS"), std::to_string(n));
    if (raw.empty()) fail(n, "has no layout");
    written(n, raw);
    pattern(n, l);
    groups(n, l);
    for (const HintStep& h : l.hint)
      if (!is_hint_condition(h.until)) fail(n, "hint waits on \"{}\", no known condition", h.until);
    if (_walk) walk(n, l);  // the walk test means something only on the art's geometry
  }

  // What the loader holds or clips, seen as written.
  void written(int n, const Json& raw) {
    const int rows = jr::integer(raw, "rows", _d.ROWS_N);
    if (rows < 3 || rows > _d.ROWS_N) fail(n, "rows {} is not 3 to {}", rows, _d.ROWS_N);
    for (const Json& w : jr::array(raw, "water")) {
      // Water is given by its first and last cell, both included, and an index may equal COLS
      // because cells are centred on tile corners. The fallbacks are picked to fail the test, -1
      // against a lower bound and 99 against an upper one, so an entry that is no number is
      // reported.
      const bool ok = w.is_array() && w.size() == 4 && jr::as_int(w[0], -1) >= 0 && jr::as_int(w[1], -1) >= 0 &&
                      jr::as_int(w[2], 99) <= _d.COLS && jr::as_int(w[3], 99) <= rows &&
                      jr::as_int(w[0], 0) <= jr::as_int(w[2], -1) && jr::as_int(w[1], 0) <= jr::as_int(w[3], -1);
      if (!ok) fail(n, "water {} is not cells inside the room", jr::dump(w));
    }
    for (const Json& p : jr::array(raw, "pit")) {
      // A pit is a corner and a size, unlike water: with 8 columns, x 6 and width 2 fits, while
      // width 3 does not.
      const bool ok = p.is_array() && p.size() == 4 && jr::as_int(p[0], -1) >= 0 && jr::as_int(p[1], -1) >= 0 &&
                      jr::as_int(p[2], 0) >= 1 && jr::as_int(p[3], 0) >= 1 &&
                      jr::as_int(p[0], 0) + jr::as_int(p[2], 0) <= _d.COLS &&
                      jr::as_int(p[1], 0) + jr::as_int(p[3], 0) <= rows;
      if (!ok) fail(n, "pit {} is not tiles inside the room", jr::dump(p));
    }
    const double h = rows * _d.TS;
    for (const Json& p : jr::array(raw, "pieces")) {
      // The same value is read with two fallbacks, -1 for the lower bound and 1e9 for the upper,
      // so a non-number fails either way. A y equal to the room's height is allowed, an x equal to
      // its width is not.
      const bool ok = p.is_array() && p.size() >= 3 && jr::as_num(p[1], -1) >= 0 && jr::as_num(p[1], 1e9) < _d.ROOM_W &&
                      jr::as_num(p[2], -1) > 0 && jr::as_num(p[2], 1e9) <= h;
      if (!ok) fail(n, "piece {} is not inside the room", jr::dump(p));
      const std::string name = p.is_array() && !p.empty() ? jr::as_str(p[0], "") : "";
      if (!_d.piece.count(name)) fail(n, "piece \"{}\" has no PIECE entry", name);
    }
    for (const Json& b : jr::array(raw, "blocks")) {
      const bool ok = b.is_array() && b.size() == 4 && jr::as_num(b[0], -1) >= 0 && jr::as_num(b[1], -1) >= 0 &&
                      jr::as_num(b[2], 0) > 0 && jr::as_num(b[3], 0) > 0 &&
                      jr::as_num(b[0], 0) + jr::as_num(b[2], 0) <= _d.ROOM_W &&
                      jr::as_num(b[1], 0) + jr::as_num(b[3], 0) <= h;
      if (!ok) fail(n, "block {} is not inside the room", jr::dump(b));
    }
    // Visits the groups of the first foes and of all waves, so both are held to the same rules.
    auto all_groups = [&](auto&& each) {
      for (const Json& g : jr::array(raw, "foes")) each(g);
      for (const Json& w : jr::array(raw, "waves"))
        for (const Json& g : w) each(g);
    };
    all_groups([&](const Json& g) {
      const std::string kind = g.is_array() && !g.empty() ? jr::as_str(g[0], "") : "";
      if (!is_foe_kind(kind) && !is_boss_kind(kind)) fail(n, "group {} names no known kind", jr::dump(g));
      // The size is tested first because reading past the end of a constant JSON array is
      // undefined. Boss groups need no count.
      if (is_foe_kind(kind) && (g.size() < 4 || jr::as_int(g[3], 0) < 1 || jr::as_int(g[3], 0) > CatacombData::MAX_COUNT))
        fail(n, "group {} needs a count of 1 to {}", jr::dump(g), CatacombData::MAX_COUNT);
    });
    if (jr::array(raw, "foes").size() > 50) fail(n, "more than 50 foe groups: their ids meet the waves'");
    for (const Json& w : jr::array(raw, "waves"))
      if (w.size() > 10) fail(n, "a wave of more than 10 groups: its ids meet the next wave's");
  }

  void pattern(int n, const RoomLayout& l) {
    // Room 30 gives in_floor 10 and floor 2, so its boss should be "choir"; room 27 gives 7 and 2,
    // a plain room. The 1 is taken off first so that room 10 stays on the first floor.
    const int in_floor = (n - 1) % ROOMS_A_FLOOR + 1;
    const int floor = (n - 1) / ROOMS_A_FLOOR;
    const bool boss_room = in_floor == 10, ante = in_floor == 9, shrine = in_floor == 5;
    if (l.ante != ante) fail(n, "{}", ante ? "should be an ante room" : "should not be an ante room");
    if (l.angel != shrine) fail(n, "{}", shrine ? "should be a shrine" : "should not be a shrine");
    // The bound keeps a room number above 50 from reading past the end of BOSS_OF_FLOOR.
    const std::string boss = boss_room && floor < FLOORS ? BOSS_OF_FLOOR[floor] : "";
    if (l.boss != boss) fail(n, "boss is \"{}\", should be \"{}\"", l.boss, boss);
    int bosses = 0;
    for (const FoeGroup& g : l.foes)
      if (is_boss_kind(g.kind)) bosses += g.kind == boss ? 1 : 100;
    if (boss_room && bosses != 1) fail(n, "needs one {} group and no other boss", boss);
    if (!boss_room && bosses) fail(n, "a boss group outside a boss room");
    if (shrine && l.fights()) fail(n, "a shrine holds no foes");
    if (n == FLOORS * ROOMS_A_FLOOR && (l.foes.size() != 1 || !l.waves.empty()))
      fail(n, "the last room holds the mourner alone");
    if (shrine) {
      const RoomGrid& grid = _col.grid(n);
      for (Vec2 spot : {SHRINE_ANGEL, SHRINE_CHESTS[0], SHRINE_CHESTS[1]})
        for (const RoomGrid::Box& b : grid.boxes)
          if (spot.x > b.box.x - CHEST_CLEAR && spot.x < b.box.x + b.box.w + CHEST_CLEAR &&
              spot.y > b.box.y - CHEST_CLEAR && spot.y < b.box.y + b.box.h + CHEST_CLEAR)
            fail(n, "the shrine's spot ({}, {}) is not kept clear", spot.x, spot.y);
    }
  }

  // Tests the flying foes alone; walkers and bosses are left to walk(), which asks more of their
  // spots.
  void groups(int n, const RoomLayout& l) {
    if (l.foes.size() > 50) return;
    auto check = [&](const FoeGroup& g) {
      if (!is_foe_kind(g.kind) || walker(g.kind)) return;
      if (_col.blocked(n, g.at, HERO_R, true, n)) fail(n, "flying {} group at ({}, {}) is inside a wall", g.kind, g.at.x, g.at.y);
    };
    for (const FoeGroup& g : l.foes) check(g);
    for (const auto& w : l.waves)
      for (const FoeGroup& g : w) check(g);
  }

  // From the entry the hero reaches the open gate, every walker group and
  // boss spot, and a shrine's asking zone and chests.
  void walk(int n, const RoomLayout& l) {
    const double h = _d.height_of(l);
    // The extra point takes in the far edge: a width of 256 gives 129 columns, with x from 0 to
    // 256.
    const int cols = static_cast<int>(_d.ROOM_W / STEP) + 1, rows = static_cast<int>(h / STEP) + 1;
    std::vector<std::uint8_t> seen(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows));
    auto at = [&](int c, int r) { return Vec2{c * STEP, r * STEP}; };
    // Asks with the hero's radius and as a walker, so a gap too narrow for him counts as closed.
    auto free = [&](int c, int r) { return !_col.blocked(n, at(c, r), HERO_R, false, n); };
    const Vec2 entry{_d.ROOM_W / 2, h - _d.WALL_BOT - 10};
    std::vector<int> queue;
    const int ec = static_cast<int>(entry.x / STEP), er = static_cast<int>(entry.y / STEP);
    // If the entry itself is blocked the queue stays empty and every required spot is reported as
    // out of reach.
    if (free(ec, er)) {
      seen[static_cast<std::size_t>(er * cols + ec)] = 1;
      queue.push_back(er * cols + ec);
    }
    // Spreads outward from the entry over the four neighbours. The queue is read by index and
    // never popped, since push_back may move its storage. With 129 columns, entry 300 is column 42
    // of row 2.
    for (std::size_t head = 0; head < queue.size(); ++head) {
      const int c = queue[head] % cols, r = queue[head] / cols;
      const int nb[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
      for (const auto& s : nb) {
        const int nc = c + s[0], nr = r + s[1];
        // The column must be tested before the index is formed, as column -1 would otherwise land
        // on the end of the row before.
        if (nc < 0 || nr < 0 || nc >= cols || nr >= rows) continue;
        const std::size_t i = static_cast<std::size_t>(nr * cols + nc);
        if (seen[i] || !free(nc, nr)) continue;
        // Marking a point as it is queued, not as it is read, lets it in once and so bounds the
        // queue by the grid.
        seen[i] = 1;
        queue.push_back(nr * cols + nc);
      }
    }
    // Searches the square about the spot, cut to the grid, and then tests the true distance. The
    // tolerance is needed because a spot may lie between grid points.
    auto reached = [&](Vec2 p) {
      const int c0 = static_cast<int>((p.x - WALK_REACH) / STEP), c1 = static_cast<int>((p.x + WALK_REACH) / STEP);
      const int r0 = static_cast<int>((p.y - WALK_REACH) / STEP), r1 = static_cast<int>((p.y + WALK_REACH) / STEP);
      for (int r = std::max(0, r0); r <= std::min(rows - 1, r1); ++r)
        for (int c = std::max(0, c0); c <= std::min(cols - 1, c1); ++c)
          if (seen[static_cast<std::size_t>(r * cols + c)] && at(c, r).distance_to(p) <= WALK_REACH) return true;
      return false;
    };
    struct Spot {
      Vec2 at;
      std::string what;
    };
    std::vector<Spot> must;
    auto add = [&](Vec2 p, std::string_view what) { must.push_back({p, fmt::format("{}", what)}); };
    add({_d.DOOR.x, l.open_top ? 8.0 : _d.WALL_TOP - 8}, "the way out");
    auto spots = [&](const std::vector<FoeGroup>& gs) {
      // Flying groups are left out, as they may hover where the hero cannot walk.
      for (const FoeGroup& g : gs)
        if (walker(g.kind) || is_boss_kind(g.kind)) add(g.at, fmt::format("the {} group", g.kind));
    };
    spots(l.foes);
    for (const auto& w : l.waves) spots(w);
    if (l.angel) {
      add(ASK_AT, "the shrine's asking zone");
      // Asks for a point 4 px below the chest's own.
      for (Vec2 c : SHRINE_CHESTS) add(c + Vec2{0, 4}, "a shrine chest");
    }
    std::vector<Vec2> missed;
    for (const Spot& m : must)
      if (!reached(m.at)) {
        fail(n, "from the entry the hero cannot reach {} at ({}, {})", m.what, m.at.x, m.at.y);
        missed.push_back(m.at);
      }
    if (missed.empty()) return;
    // The list cannot be empty here, because each missed spot has just added a problem. The one
    // map goes to the last of them and shows all the missed spots of the room.
    _out.back().map = map(n, l, seen, cols, entry, missed);
  }

  std::string map(int n, const RoomLayout& l, const std::vector<std::uint8_t>& seen, int cols, Vec2 entry,
                  const std::vector<Vec2>& missed) {
    // One character for 8 x 8 px: # blocked for the hero, ~ water, o pit,
    // . walked, space free but never reached, E entry, X what was missed.
    constexpr double CH = 8;
    const RoomGrid& grid = _col.grid(n);
    std::string out;
    const double h = _d.height_of(l);
    // Samples the middle of each character's square, so the first points are at 4, 12 and 20 px.
    for (double y = CH / 2; y < h; y += CH) {
      for (double x = CH / 2; x < _d.ROOM_W; x += CH) {
        const Vec2 p{x, y};
        char ch = ' ';
        // Water rounds to the nearest tile corner while pits use the tile the point lies in: with
        // TS 32, x 52 is water cell 2 but pit tile 1.
        const auto cell = RoomGrid::cell_key(static_cast<std::int64_t>(std::round(x / _d.TS)),
                                             static_cast<std::int64_t>(std::round(y / _d.TS)));
        const auto tile = RoomGrid::cell_key(static_cast<std::int64_t>(std::floor(x / _d.TS)),
                                             static_cast<std::int64_t>(std::floor(y / _d.TS)));
        // Water and pits come before the general test, which would otherwise be free to draw them
        // as plain walls.
        if (grid.water.contains(cell))
          ch = '~';
        else if (grid.pit.contains(tile))
          ch = 'o';
        else if (_col.blocked(n, p, HERO_R, false, n))
          ch = '#';
        else if (seen[static_cast<std::size_t>(static_cast<int>(y / STEP) * cols + static_cast<int>(x / STEP))])
          ch = '.';
        // A mark reaches 5 px from the character's middle, so a spot on the edge between two
        // squares shows in both. X is drawn last and wins over E.
        if (p.distance_to(entry) < CH / 2 + 1) ch = 'E';
        for (Vec2 m : missed)
          if (p.distance_to(m) < CH / 2 + 1) ch = 'X';
        out += ch;
      }
      out += '\n';
    }
    return out;
  }

  // Compares the stage with the rooms in both directions: bosses it names must exist, and bosses
  // that exist must be named. Run() calls this just when a stage was given.
  void stage() {
    const Json& s = *_stage;
    // A missing checkpoint reads as -1, which is reported like any other number not in ROOMS.
    const int cp = jr::integer(s, "checkpoint", -1);
    if (std::find(_d.rooms.begin(), _d.rooms.end(), cp) == _d.rooms.end())
      fail(0, "the checkpoint {} is no room of ROOMS", cp);
    std::set<int> boss_rooms;
    for (const Json& b : jr::array(s, "bosses")) {
      const int r = jr::integer(b, "room", 0);
      if (_d.layout(r).boss.empty() || std::find(_d.rooms.begin(), _d.rooms.end(), r) == _d.rooms.end())
        fail(0, "the stage names room {} among its bosses, which holds none", r);
      // Wrong rooms go in as well, which does no harm: the loop below looks up just the rooms that
      // do have a boss.
      boss_rooms.insert(r);
    }
    for (int r : _d.rooms)
      if (!_d.layout(r).boss.empty() && !boss_rooms.count(r)) fail(r, "a boss room the stage's bosses leave out");
    const Json& tune = jr::object(s, "foes");
    // Looks for the key alone; its value is not judged.
    for (const char* k : TUNE_KEYS)
      if (!jr::has(tune, k)) fail(0, "the stage's \"foes\" tuning lacks \"{}\"", k);
  }

  const CatacombData& _d;
  RoomCollision _col;
  const Json* _stage;
  bool _walk = true;
  std::vector<CatacombProblem> _out;
};

}  // namespace

// An empty result means that no check found anything. Pass a null stage to leave out the stage's
// checks.
std::vector<CatacombProblem> check_catacombs(const CatacombData& data, const PieceSizes& sizes, const Json* stage) {
  return Checker(data, sizes, stage).run();
}

std::string describe(const std::vector<CatacombProblem>& problems) {
  std::string out;
  for (const CatacombProblem& p : problems) {
    // Room 0 stands for the data as a whole and gets no room prefix.
    out += p.room ? fmt::format("room {}: {}\n", p.room, p.what) : fmt::format("{}\n", p.what);
    // A map ends each of its rows with a line break, so the next problem starts on a fresh line;
    // problems without one add nothing.
    out += p.map;
  }
  return out;
}

}  // namespace zint
