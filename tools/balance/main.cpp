// zint_balance: plays both test autopilots over a range of seeds on one stage
// (each run its own zint_headless, its own fresh user folder) and prints
// markdown tables of how the stage plays. A maintainer's tool: built with the
// release, never run by the tests.
//
//   zint_balance --stage level1 --seeds 1-20 [--jobs N]
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tools/headless_runs.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;
using zint::tools::self_dir;
using zint::tools::shell_quoted;

namespace {

// The strings are passed to --autopilot as they stand, and the tables match them against
// Run::pilot. The order is also the column order: the headings print PILOTS[0] and then PILOTS[1],
// and the cells are filled by the same index.
constexpr const char* PILOTS[] = {"careful", "careless"};
constexpr double QUICK_LOSS = 15;       // s after a boss came in
constexpr double PAYING_LOSS = 5 * 60;  // a lost run this long should pay

// One slot of the result list. main fills in pilot and seed first, then a worker replaces the
// whole value with what play returns. An empty error marks a run the summary may count.
struct Run {
  std::string pilot;
  int seed = 0;
  Json t;  // the run's tally, empty when the run failed
  std::string error;
};

// The command line after parsing. Both ends of the seed range are played, so 1 to 20 makes 20 runs
// for each pilot.
struct Args {
  std::string stage = "level1";
  int first = 1, last = 20;
  int jobs = 4;
  fs::path headless;
  fs::path data;
};

// Plays one game in a child process and reads its result from the child's output. It runs on
// several threads at once, so it only reads `a` and keeps the rest in locals. Failures come back
// in error instead of as exceptions.
Run play(const Args& a, const std::string& pilot, int seed) {
  Run r{pilot, seed, {}, {}};
  std::string dir_template = (fs::temp_directory_path() / "zint_balance.XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so from here on dir_template holds the name of the
  // folder that was really made.
  if (!mkdtemp(dir_template.data())) {
    r.error = "cannot make a user folder";
    return r;
  }
  // The variables are set in front of the command, so they hold for this child alone and parallel
  // runs do not share a user folder. Folder, stage and program path are quoted because they can
  // hold spaces; the seed is an int and the pilot comes from PILOTS. The child's stderr is
  // dropped, which keeps it out of the progress line.
  const std::string cmd = fmt::format(
      "ZINT_USER_DIR={} ZINT_STAGE={} {} --seed {} --autopilot {} --tally 2>/dev/null",
      shell_quoted(dir_template), shell_quoted(a.stage), shell_quoted(a.headless.string()), seed, pilot);
  int rc = -1;
  const std::string out = zint::tools::run_output(cmd, rc);
  if (rc == -1)
    r.error = "cannot start zint_headless";
  else if (rc != 0)
    r.error = fmt::format("zint_headless exit {}", rc);
  // Removed before the output is examined, so the returns below leave no folder behind. The
  // error_code overload matters: an exception escaping a worker thread would end the whole
  // program.
  std::error_code ec;
  fs::remove_all(dir_template, ec);
  // The last match is taken, so earlier output holding the same word does not get in the way.
  const auto at = out.rfind("tally ");
  if (at == std::string::npos) {
    // An exit or start error found above says more than the missing line, so it is kept.
    if (r.error.empty()) r.error = "no tally line";
    return r;
  }
  const auto end = out.find('\n', at);
  // 6 is the length of "tally ". With the match at 10 and the newline at 50, the JSON is the 34
  // characters from 16 to 49. Without a newline the rest of the output is taken. The final false
  // makes a parse error return a discarded value instead of throwing.
  r.t = Json::parse(out.substr(at + 6, end == std::string::npos ? std::string::npos : end - at - 6), nullptr,
                    false);
  if (r.t.is_discarded() || !r.t.is_object()) {
    // Back to null, on which num and str give their defaults and contains is false, so the tables
    // need no special case for it.
    r.t = Json();
    r.error = "a tally line that is not JSON";
  }
  return r;
}

// find gives end() on anything but an object, so a null tally, a missing key and a value of the
// wrong type all yield def. Callers pass -1 where a real 0 must be told from a missing number.
double num(const Json& j, const char* key, double def = 0.0) {
  const auto it = j.find(key);
  return it != j.end() && it->is_number() ? it->get<double>() : def;
}
std::string str(const Json& j, const char* key) {
  const auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Takes a copy because it sorts. An even count averages the middle two: 1, 2, 4, 10 gives (2 + 4)
// / 2 = 3. No values gives nullopt, which the printers below show as "-".
std::optional<double> median(std::vector<double> v) {
  if (v.empty()) return std::nullopt;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Minutes and seconds, with the fraction cut off: 125.9 becomes 2:05. A negative time stands for
// none.
std::string clock(double s) {
  if (s < 0) return "-";
  const int t = static_cast<int>(s);
  return fmt::format("{}:{:02}", t / 60, t % 60);
}
std::string clock(std::optional<double> s) { return s ? clock(*s) : "-"; }
// Takes a share, not a percentage: 0.125 prints as 12.5%.
std::string pct(std::optional<double> v) { return v ? fmt::format("{:.1f}%", *v * 100) : "-"; }
std::string whole(std::optional<double> v) { return v ? fmt::format("{:.0f}", *v) : "-"; }

// The keys of one object of the tallies, over all runs (weapons, bosses...).
std::set<std::string> keys_of(const std::vector<Run>& runs, const char* field) {
  // A set merges the ids of both pilots' runs and sorts them, so a row appears even if one pilot
  // never had the item, and the row order does not depend on which run came first.
  std::set<std::string> ids;
  for (const Run& r : runs)
    if (r.t.contains(field) && r.t[field].is_object())
      for (auto it = r.t[field].begin(); it != r.t[field].end(); ++it) ids.insert(it.key());
  return ids;
}

// The values under `id` of one object of the tallies, for the runs of a pilot.
std::vector<double> values_of(const std::vector<Run>& runs, const char* pilot, const char* field,
                              const std::string& id) {
  std::vector<double> v;
  for (const Run& r : runs)
    if (r.pilot == pilot && r.t.contains(field) && r.t[field].contains(id) && r.t[field][id].is_number())
      v.push_back(r.t[field][id].get<double>());
  return v;
}

bool won(const Run& r) { return str(r.t, "result") == "won"; }
bool lost(const Run& r) { return str(r.t, "result") == "lost"; }

void runs_table(const std::vector<Run>& runs, const std::string& pilot) {
  fmt::print("\n### {}: the runs\n\n", pilot);
  fmt::print("| seed | result | time | end leg | level | hurt in hunts | hurt in bosses | paw coins |\n");
  fmt::print("|---:|---|---:|---|---:|---:|---:|---:|\n");
  for (const Run& r : runs) {
    if (r.pilot != pilot) continue;
    if (!r.error.empty()) {
      // Six empty cells follow, to fill the table's eight columns.
      fmt::print("| {} | failed: {} | | | | | | |\n", r.seed, r.error);
      continue;
    }
    const Json& t = r.t;
    std::string leg = fmt::format("{}/{} {}", num(t, "leg"), num(t, "legs"), str(t, "phase"));
    // The default of -1 keeps a fight without a recorded time apart from one that is 0 s old.
    if (str(t, "phase") == "boss" && num(t, "boss_for", -1) >= 0)
      leg += fmt::format(" {:.0f} s", num(t, "boss_for"));
    fmt::print("| {} | {} | {} | {} | {} | {:.0f}% | {:.0f}% | {} |\n", r.seed, str(t, "result"),
               clock(num(t, "time")), leg, num(t, "level"), num(t, "hurt_hunt_share") * 100,
               num(t, "hurt_boss_share") * 100, num(t, "banked"));
  }
}

void summary_table(const std::vector<Run>& runs, double draw_cost) {
  fmt::print("\n### Summary\n\n");
  fmt::print("| | {} | {} |\n|---|---:|---:|\n", PILOTS[0], PILOTS[1]);
  struct Row {
    std::string name;
    std::array<std::string, 2> v;
  };
  std::vector<Row> rows;
  // Adds one row by calling f once per pilot with that pilot's runs that have no error. f runs
  // before add returns, so the lambdas below may capture locals by reference, even the loop
  // variable lv.
  auto add = [&](std::string name, auto f) {
    Row row{std::move(name), {}};
    for (int i = 0; i < 2; ++i) {
      std::vector<const Run*> mine;
      for (const Run& r : runs)
        if (r.pilot == PILOTS[i] && r.error.empty()) mine.push_back(&r);
      row.v[static_cast<std::size_t>(i)] = f(mine);
    }
    rows.push_back(std::move(row));
  };
  using Runs = std::vector<const Run*>;
  auto count = [](const Runs& rs, auto pred) {
    return static_cast<int>(std::count_if(rs.begin(), rs.end(), [&](const Run* r) { return pred(*r); }));
  };
  // Median of value over the runs that pass pred. If none pass, the result is nullopt and the cell
  // shows "-".
  auto med = [](const Runs& rs, auto pred, auto value) {
    std::vector<double> v;
    for (const Run* r : rs)
      if (pred(*r)) v.push_back(value(*r));
    return median(v);
  };
  auto all = [](const Run&) { return true; };
  add("runs", [](const Runs& rs) { return fmt::format("{}", rs.size()); });
  add("wins", [&](const Runs& rs) {
    const int w = count(rs, won);
    // The test for no runs avoids 0 / 0 when every run of a pilot failed. 5 wins in 20 runs print
    // as 5 (25%).
    return fmt::format("{} ({:.0f}%)", w, rs.empty() ? 0.0 : 100.0 * w / static_cast<double>(rs.size()));
  });
  add("median win time",
      [&](const Runs& rs) { return clock(med(rs, won, [](const Run& r) { return num(r.t, "time"); })); });
  add("fastest, slowest win", [&](const Runs& rs) {
    std::vector<double> v;
    for (const Run* r : rs)
      if (won(*r)) v.push_back(num(r->t, "time"));
    if (v.empty()) return std::string("-");
    return clock(*std::min_element(v.begin(), v.end())) + ", " + clock(*std::max_element(v.begin(), v.end()));
  });
  // Counts whatever is neither won nor lost, so wins, losses and this row add up to the runs.
  add("still going when the autopilot stops (30:00 of play)", [&](const Runs& rs) {
    return fmt::format("{}", count(rs, [](const Run& r) { return !won(r) && !lost(r); }));
  });
  add("losses in a hunt", [&](const Runs& rs) {
    return fmt::format("{}", count(rs, [](const Run& r) { return lost(r) && str(r.t, "phase") == "hunt"; }));
  });
  // Tests for not "hunt" rather than for "boss", so this row and the one above together cover all
  // losses, whatever other phase a tally names.
  add("losses in a boss fight", [&](const Runs& rs) {
    return fmt::format("{}", count(rs, [](const Run& r) { return lost(r) && str(r.t, "phase") != "hunt"; }));
  });
  // A loss at 14.9 s counts, one at 15 does not. Tallies without boss_for read as -1 and are left
  // out by f >= 0.
  add(fmt::format("losses within {:.0f} s of a boss's entry", QUICK_LOSS), [&](const Runs& rs) {
    return fmt::format("{}", count(rs, [](const Run& r) {
                         const double f = num(r.t, "boss_for", -1);
                         return lost(r) && f >= 0 && f < QUICK_LOSS;
                       }));
  });
  add("median loss time",
      [&](const Runs& rs) { return clock(med(rs, lost, [](const Run& r) { return num(r.t, "time"); })); });
  add("health lost in hunts (median, share of health)", [&](const Runs& rs) {
    return pct(med(rs, all, [](const Run& r) { return num(r.t, "hurt_hunt_share"); }));
  });
  add("health lost in boss fights (median)", [&](const Runs& rs) {
    return pct(med(rs, all, [](const Run& r) { return num(r.t, "hurt_boss_share"); }));
  });
  // Tallies without this number are left out; reading them as 0 would pull the median down.
  add("health left at the first boss's entry (median)", [&](const Runs& rs) {
    return pct(med(
        rs, [](const Run& r) { return num(r.t, "first_boss_health", -1) >= 0; },
        [](const Run& r) { return num(r.t, "first_boss_health"); }));
  });
  add("runs hurt in no hunt", [&](const Runs& rs) {
    return fmt::format("{}", count(rs, [](const Run& r) { return num(r.t, "hurt_hunt") <= 0; }));
  });
  // The levels are strings because they are looked up as keys of the level_at object. The count in
  // brackets shows how many runs the median rests on.
  for (const char* lv : {"5", "10", "20", "40"})
    add(fmt::format("time to level {} (median, runs that got there)", lv), [&](const Runs& rs) {
      std::vector<double> v;
      for (const Run* r : rs) {
        const double at = r->t.contains("level_at") ? num(r->t["level_at"], lv, -1) : -1;
        if (at >= 0) v.push_back(at);
      }
      return fmt::format("{} ({})", clock(median(v)), v.size());
    });
  add("first snack card (median, runs that saw one)", [&](const Runs& rs) {
    std::vector<double> v;
    for (const Run* r : rs)
      if (num(r->t, "first_snack", -1) >= 0) v.push_back(num(r->t, "first_snack"));
    return fmt::format("{} ({})", clock(median(v)), v.size());
  });
  add("snack cards before a win's end", [&](const Runs& rs) {
    return fmt::format("{}",
                       count(rs, [](const Run& r) { return won(r) && num(r.t, "first_snack", -1) >= 0; }));
  });
  add("paw coins of a win (median)",
      [&](const Runs& rs) { return whole(med(rs, won, [](const Run& r) { return num(r.t, "banked"); })); });
  add("paw coins of a loss (median)",
      [&](const Runs& rs) { return whole(med(rs, lost, [](const Run& r) { return num(r.t, "banked"); })); });
  // With a first draw of 750 the limit is 150 coins. The cell reads "poor ones of all long
  // losses", and both counts share long_loss so that the first can never exceed the second.
  add(fmt::format("losses of 5 min or more paying under {:.0f} (a fifth of the first draw)", draw_cost / 5),
      [&](const Runs& rs) {
        const auto long_loss = [](const Run& r) { return lost(r) && num(r.t, "time") >= PAYING_LOSS; };
        return fmt::format(
            "{} of {}",
            count(rs, [&](const Run& r) { return long_loss(r) && num(r.t, "banked") < draw_cost / 5; }),
            count(rs, long_loss));
      });
  for (const Row& r : rows) fmt::print("| {} | {} | {} |\n", r.name, r.v[0], r.v[1]);
}

// Column 0 takes all of the first pilot's runs owning the weapon, column 1 the part of them where
// it is evolved, and column 2 the second pilot's runs. Evolved runs therefore count in column 0 as
// well.
void weapons_table(const std::vector<Run>& runs, double max_level) {
  fmt::print("\n### Each weapon's share of the damage while owned (median, runs owning it)\n\n");
  const std::set<std::string> ids = keys_of(runs, "weapon_share");
  fmt::print("| weapon | {0} | {0} evolved | {1} |\n|---|---:|---:|---:|\n", PILOTS[0], PILOTS[1]);
  for (const std::string& id : ids) {
    std::array<std::string, 3> cell;
    for (int c = 0; c < 3; ++c) {
      const char* pilot = PILOTS[c == 2 ? 1 : 0];
      std::vector<double> v;
      for (const Run& r : runs) {
        if (r.pilot != pilot || !r.t.contains("weapon_share") || !r.t["weapon_share"].contains(id)) continue;
        const double lv = r.t.contains("weapons") ? num(r.t["weapons"], id.c_str()) : 0;
        // Evolved means a level above the table's maximum: with max_level 5, level 6 counts. A
        // weapon with no level listed reads as 0 and stays out.
        if (c == 1 && lv <= max_level) continue;
        v.push_back(r.t["weapon_share"][id].get<double>());
      }
      cell[static_cast<std::size_t>(c)] = fmt::format("{} ({})", pct(median(v)), v.size());
    }
    fmt::print("| {} | {} | {} | {} |\n", id, cell[0], cell[1], cell[2]);
  }
  fmt::print("\n### Passives at the end (runs owning it, median level)\n\n");
  fmt::print("| passive | {} | {} |\n|---|---:|---:|\n", PILOTS[0], PILOTS[1]);
  for (const std::string& id : keys_of(runs, "passives")) {
    std::array<std::string, 2> cell;
    for (std::size_t c = 0; c < 2; ++c) {
      const std::vector<double> v = values_of(runs, PILOTS[c], "passives", id);
      cell[c] = fmt::format("{} (lv {})", v.size(), whole(median(v)));
    }
    fmt::print("| {} | {} | {} |\n", id, cell[0], cell[1]);
  }
}

void fights_table(const std::vector<Run>& runs) {
  fmt::print("\n### Field boss fights, entry to fall (median, shortest, longest; fights won)\n\n");
  fmt::print("| boss | {} | {} |\n|---|---:|---:|\n", PILOTS[0], PILOTS[1]);
  for (const std::string& id : keys_of(runs, "fights")) {
    std::array<std::string, 2> cell;
    for (std::size_t c = 0; c < 2; ++c) {
      const std::vector<double> v = values_of(runs, PILOTS[c], "fights", id);
      // The empty case must come first: both the dereferenced median and min_element need at least
      // one value.
      cell[c] = v.empty() ? std::string("- (0)")
                          : fmt::format("{:.0f} s, {:.0f} to {:.0f} ({})", *median(v),
                                        *std::min_element(v.begin(), v.end()),
                                        *std::max_element(v.begin(), v.end()), v.size());
    }
    fmt::print("| {} | {} | {} |\n", id, cell[0], cell[1]);
  }
}

// A number of a packaged table in the source tree, `within` "" for the top.
double table_number(const fs::path& data, const char* file, const char* within, const char* key, double def) {
  std::ifstream in(data / file);
  const Json j = Json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return def;
  // The inner choice yields a copy, and binding it to a const reference keeps that copy alive to
  // the end of the function. A missing section becomes null and falls through to def, as a missing
  // or broken file does above.
  const Json& o = *within ? (j.contains(within) ? j[within] : Json()) : j;
  return o.is_object() ? num(o, key, def) : def;
}

// "3-9" gives 3 and 9, and a lone "7" gives 7 to 7. "5-" and "-5" leave an empty string on one
// side of the dash, on which stoi throws, so they are refused, as is a range that runs backwards.
bool parse_seeds(const std::string& s, int& a, int& b) {
  const auto dash = s.find('-');
  try {
    a = std::stoi(s.substr(0, dash));
    b = dash == std::string::npos ? a : std::stoi(s.substr(dash + 1));
  } catch (...) {
    return false;
  }
  return a >= 0 && b >= a;
}

int usage(int code) {
  std::cerr << "usage: zint_balance [--stage ID] [--seeds A-B] [--jobs N] [--headless PATH]\n"
               "  plays both autopilots on the stage (default level1) over the seeds\n"
               "  (default 1-20), N runs at a time (default 4), and prints markdown tables\n";
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  Args a;
  a.headless = fs::path(self_dir()) / "zint_headless";
  a.data = fs::path(ZINT_SOURCE_DIR) / "data";
  for (int i = 1; i < argc; ++i) {
    const std::string k = argv[i];
    // Help is tested before the value is fetched, since it is the one option without a value. The
    // others are read in pairs, and a last option with nothing after it gets the usage text.
    if (k == "--help" || k == "-h") return usage(0);
    if (i + 1 >= argc) return usage(2);
    const std::string v = argv[++i];
    if (k == "--stage") {
      a.stage = v;
    } else if (k == "--seeds") {
      if (!parse_seeds(v, a.first, a.last)) return usage(2);
    } else if (k == "--jobs") {
      // atoi gives 0 for text that is no number, which the clamp turns into one job.
      a.jobs = std::clamp(std::atoi(v.c_str()), 1, 64);
    } else if (k == "--headless") {
      a.headless = v;
    } else {
      return usage(2);
    }
  }
  // Checked once before any thread starts, so a wrong path gives one message instead of a failure
  // for every seed.
  if (!fs::exists(a.headless)) {
    std::cerr << "zint_balance: no " << a.headless << " (build zint_headless, or give --headless)\n";
    return 2;
  }

  // The list gets its full length before the threads start and is not resized afterwards. That
  // lets workers write to their own elements without a lock, and keeps the output in pilot and
  // seed order whichever run ends first.
  std::vector<Run> runs;
  for (const char* pilot : PILOTS)
    for (int s = a.first; s <= a.last; ++s) runs.push_back({pilot, s, {}, {}});
  std::atomic<std::size_t> next{0};
  std::mutex progress;
  std::size_t done = 0;
  std::vector<std::thread> workers;
  for (int j = 0; j < a.jobs; ++j)
    workers.emplace_back([&] {
      // The atomic next++ hands each index to one worker. A worker that finishes early takes the
      // next run, so long games do not hold up a fixed share.
      for (std::size_t i = next++; i < runs.size(); i = next++) {
        runs[i] = play(a, runs[i].pilot, runs[i].seed);
        // Taken after play has returned, so games still overlap; it guards just the counter and
        // the progress line.
        const std::lock_guard<std::mutex> lock(progress);
        std::cerr << fmt::format("\rzint_balance: {}/{} runs", ++done, runs.size()) << std::flush;
      }
    });
  // Joining makes the workers' results visible here, so no table may be built before it. A thread
  // destroyed while still joinable would also end the program.
  for (auto& w : workers) w.join();
  std::cerr << "\n";

  // Tables go to stdout and progress to stderr, so redirecting stdout saves plain markdown.
  fmt::print("## Stage {}, seeds {} to {}\n", a.stage, a.first, a.last);
  summary_table(runs, table_number(a.data, "economy.json", "skill_draw", "first_cost", 750));
  weapons_table(runs, table_number(a.data, "weapons.json", "", "max_level", 5));
  fights_table(runs);
  for (const char* pilot : PILOTS) runs_table(runs, pilot);
  return 0;
}
