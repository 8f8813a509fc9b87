// rooms_trial: how the careful autopilot fares on the catacomb over a range
// of seeds. Each seed is played twice: from the first room, noting the level,
// weapons and passives it holds on entering the checkpoint room, then from
// the checkpoint with that loadout. Prints markdown tables: result, the room
// reached, time, health lost on each floor and each room boss's fight
// length. A maintainer's tool: built with the release, never run by the tests.
//
//   rooms_trial [--seeds 1-10] [--jobs 3] [--checkpoint 21]
//   rooms_trial --one SEED --room N [--loadout L] [--note-at M]   (one run, a JSON line)
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "catacombs/catacombs.h"
#include "engine/core/env.h"
#include "game/game.h"
#include "platform/headless/headless_host.h"
#include "screen/pixel_screen.h"
#include "tools/headless_runs.h"

namespace fs = std::filesystem;
using namespace zint;

namespace {

// Sizes the lost-health array in one_run, but table() writes its five "lost" columns out by hand,
// in the heading and as l[0] to l[4]. A change here has to be made there too.
constexpr int FLOORS = 5;
constexpr int ROOMS_A_FLOOR = 10;

// One run in this process; the caller has set ZINT_USER_DIR.
Json one_run(std::uint64_t seed, int room, const std::string& loadout, int note_at) {
  env::set_override("ZINT_STAGE", "catacombs");
  env::set_override("ZINT_ROOM", std::to_string(room));
  headless::RunSpec spec;
  spec.seed = seed;
  spec.frames = headless::AUTOPILOT_FRAMES;
  spec.autopilot = "careful";
  spec.fresh_user_dir = false;
  spec.loadout = loadout;
  std::array<double, FLOORS> lost{};
  Json fights = Json::object();
  Json entered = Json::object();  // health and maximum on first entering each room
  std::string noted;
  int last_room = 0, max_room = 0;
  // -1 means no frame has been seen yet, so the first health reading isn't counted as a loss.
  double last_hp = -1, fight_from = -1;
  bool was_fighting = false;
  spec.after_frame = [&](headless::Session& s, int) {
    const Game& g = *s.screen().game;
    if (!g.cat) return;
    const Catacombs& c = *g.cat;
    // last_room starts at 0, so the starting room also counts as entered. The loadout and the
    // health are kept from the first entry only; coming back to a room changes neither.
    if (c.room != last_room) {
      if (c.room == note_at && noted.empty()) noted = s.screen().run_loadout();
      const std::string key = std::to_string(c.room);
      if (!entered.contains(key)) entered[key] = {std::round(g.p.hp), std::round(g.max_hp())};
      last_room = c.room;
      max_room = std::max(max_room, c.room);
    }
    // The clamp keeps the index within lost, 0 to 4, whatever floor the room number gives.
    const int f = std::clamp(Catacombs::floor_of(c.room), 1, FLOORS) - 1;
    // Adds up the drops alone, so healing never cancels damage: health going 80, 70, 75, 60 counts
    // 10 + 15 = 25 lost.
    if (last_hp >= 0 && g.p.hp < last_hp) lost[static_cast<std::size_t>(f)] += last_hp - g.p.hp;
    last_hp = g.p.hp;
    const bool fighting = c.boss.fighting();
    if (fighting && !was_fighting) fight_from = c.t;
    // A fight that ends with the player alive is stored under the plain room number. The "_for"
    // entry is rewritten on every fighting frame, so a fight that ends in death still leaves its
    // length, and table() tells the two apart by the key.
    if (!fighting && was_fighting && g.p.hp > 0) fights[std::to_string(c.room)] = c.t - fight_from;
    if (fighting) fights[std::to_string(c.room) + "_for"] = c.t - fight_from;
    was_fighting = fighting;
  };
  const headless::RunOutcome out = headless::run_session(spec);
  Json floors = Json::array();
  for (double v : lost) floors.push_back(std::round(v));
  return Json{{"seed", seed},       {"room", room},         {"summary", out.run_summary},
              {"loadout_at", noted}, {"loadout", out.run_loadout}, {"max_room", max_room},
              {"end_room", last_room}, {"time", out.elapsed}, {"lost", floors},
              {"fights", fights}, {"entered", entered}};
}

struct Args {
  int first = 1, last = 10, jobs = 3, checkpoint = 21;
};

// Runs this program again with --one, in its own process and its own temporary user folder, so
// runs going side by side don't share saved state. A failure comes back as an object holding
// "error", which table() prints as a row.
Json child(const std::string& self, std::uint64_t seed, int room, const std::string& loadout, int note_at) {
  // mkdtemp writes the final name over the X's in place, so the string must be modifiable.
  std::string dir = (fs::temp_directory_path() / "zint_rooms_trial.XXXXXX").string();
  if (!mkdtemp(dir.data())) return Json{{"error", "cannot make a user folder"}};
  const std::string cmd =
      fmt::format("ZINT_USER_DIR={} {} --one {} --room {} --note-at {}{} 2>/dev/null", tools::shell_quoted(dir),
                  tools::shell_quoted(self), seed, room, note_at,
                  loadout.empty() ? "" : " --loadout " + tools::shell_quoted(loadout));
  int rc = -1;
  const std::string out = tools::run_output(cmd, rc);
  std::error_code ec;
  fs::remove_all(dir, ec);
  // The run's line is the last one: the game may print before it.
  const auto nl = out.find_last_of('\n', out.size() >= 2 ? out.size() - 2 : 0);
  // The search for the line break starts before the closing one: in "hi\n{}\n" it begins at index
  // 4, finds the break at 2 and leaves "{}\n". With exceptions turned off, bad or empty output
  // parses to a value that is not an object, which the next check catches.
  Json j = Json::parse(nl == std::string::npos ? out : out.substr(nl + 1), nullptr, false);
  if (rc != 0 || !j.is_object()) return Json{{"error", fmt::format("run exit {}", rc)}};
  return j;
}

// Minutes and seconds with the fraction dropped: 125.9 gives 2:05.
std::string clock(double s) {
  const int t = static_cast<int>(s);
  return fmt::format("{}:{:02}", t / 60, t % 60);
}

// Looks only at how the summary begins; a missing or different summary counts as "going".
std::string result_of(const Json& r) {
  const std::string s = r.value("summary", "");
  return s.rfind("won", 0) == 0 ? "won" : s.rfind("lost", 0) == 0 ? "lost" : "going";
}

// Failed runs get a row and still count in the total of the "won" line.
void table(const char* title, const std::vector<Json>& runs) {
  fmt::print("\n### {}\n\n| seed | start | result | room reached | time | lost f1 | f2 | f3 | f4 | f5 | "
             "fights (room: s) | health entering boss rooms |\n|---:|---:|---|---:|---:|---:|---:|---:|---:|---:|---|---|\n",
             title);
  int wins = 0;
  for (const Json& r : runs) {
    if (r.contains("error")) {
      fmt::print("| | | failed: {} | | | | | | | | | |\n", r["error"].get<std::string>());
      continue;
    }
    std::string fights;
    for (auto it = r["fights"].begin(); it != r["fights"].end(); ++it) {
      // A "_for" entry is skipped when the same room also has a finished fight. "10" with "10_for"
      // prints once as "10: 32.5", while "20_for" alone prints as "20 died: 12.0".
      const bool open = it.key().ends_with("_for");
      if (open && r["fights"].contains(it.key().substr(0, it.key().size() - 4))) continue;
      fights += fmt::format("{}{}: {:.1f}{} ", it.key().substr(0, it.key().find('_')), open ? " died" : "",
                            it->get<double>(), "");
    }
    std::string entering;
    // Visits rooms 10, 20, 30, 40 and 50; those the run never entered are left out.
    for (int b = ROOMS_A_FLOOR; b <= FLOORS * ROOMS_A_FLOOR; b += ROOMS_A_FLOOR) {
      const std::string k = std::to_string(b);
      if (r.contains("entered") && r["entered"].contains(k))
        entering += fmt::format("{}: {:.0f}/{:.0f} ", b, r["entered"][k][0].get<double>(), r["entered"][k][1].get<double>());
    }
    const std::string res = result_of(r);
    wins += res == "won";
    const Json& l = r["lost"];
    fmt::print("| {} | {} | {} | {} | {} | {} | {} | {} | {} | {} | {}| {}|\n", r["seed"].get<int>(),
               r["room"].get<int>(), res, r["end_room"].get<int>(), clock(r["time"].get<double>()),
               l[0].get<double>(), l[1].get<double>(), l[2].get<double>(), l[3].get<double>(), l[4].get<double>(),
               fights, entering);
  }
  fmt::print("\nwon {} of {}\n", wins, runs.size());
}

}  // namespace

int main(int argc, char** argv) {
  Args a;
  int one = -1, room = 1, note_at = 0;
  std::string loadout;
  for (int i = 1; i < argc; ++i) {
    const std::string k = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!v) {
      fmt::print(stderr, "rooms_trial: {} wants a value\n", k);
      return 2;
    }
    ++i;
    if (k == "--seeds") {
      if (std::sscanf(v, "%d-%d", &a.first, &a.last) < 1) return 2;
      // A reversed range shrinks to its first seed: 8-3 plays seed 8 alone.
      if (a.last < a.first) a.last = a.first;
    } else if (k == "--jobs") {
      a.jobs = std::clamp(std::atoi(v), 1, 16);
    } else if (k == "--checkpoint") {
      a.checkpoint = std::max(1, std::atoi(v));
    } else if (k == "--one") {
      one = std::atoi(v);
    } else if (k == "--room") {
      room = std::max(1, std::atoi(v));
    } else if (k == "--loadout") {
      loadout = v;
    } else if (k == "--note-at") {
      note_at = std::atoi(v);
    } else {
      fmt::print(stderr, "rooms_trial: unknown option {}\n", k);
      return 2;
    }
  }
  // The child side of child(): the JSON must stay the last line on standard output, since the
  // parent reads nothing else.
  if (one >= 0) {
    fmt::print("{}\n", one_run(static_cast<std::uint64_t>(one), room, loadout, note_at).dump());
    return 0;
  }
  const std::string self = (fs::path(tools::self_dir()) / "rooms_trial").string();
  const int n = a.last - a.first + 1;
  // Sized before the threads start and never resized, so each worker can write its own elements
  // without a lock.
  std::vector<Json> whole(static_cast<std::size_t>(n)), resumed(static_cast<std::size_t>(n));
  std::atomic<int> next{0};
  std::vector<std::thread> pool;
  for (int j = 0; j < std::min(a.jobs, n); ++j)
    pool.emplace_back([&] {
      // The atomic increment hands each index to one worker; a worker stops when it draws n or
      // more.
      for (int i; (i = next++) < n;) {
        const auto seed = static_cast<std::uint64_t>(a.first + i);
        Json& w = whole[static_cast<std::size_t>(i)];
        w = child(self, seed, 1, "", a.checkpoint);
        // The second run needs the loadout noted by the first, so a seed's two runs go in order on
        // one worker. Without a loadout, the second is recorded as an error and not played.
        const std::string at = w.value("loadout_at", "");
        resumed[static_cast<std::size_t>(i)] =
            at.empty() ? Json{{"error", fmt::format("seed {} never reached room {}", seed, a.checkpoint)}}
                       : child(self, seed, a.checkpoint, at, 0);
      }
    });
  // The results may be read only once every worker has finished.
  for (auto& t : pool) t.join();
  table("From room 1", whole);
  table(fmt::format("From room {} with that seed's loadout there", a.checkpoint).c_str(), resumed);
  fmt::print("\n| seed | loadout at room {} |\n|---:|---|\n", a.checkpoint);
  // The dash stands for a failed run; one that ended before the checkpoint has an empty loadout
  // and prints a blank cell.
  for (int i = 0; i < n; ++i)
    fmt::print("| {} | {} |\n", a.first + i, whole[static_cast<std::size_t>(i)].value("loadout_at", "-"));
  return 0;
}
