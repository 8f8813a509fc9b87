// zint_table_sweep: plays the careful autopilot on mutants of the data
// tables (each run its own zint_headless, its own package and user folder)
// and prints a markdown table of how the game took them. Meant for the
// sanitizer build's zint_headless, where undefined behaviour stops the run:
// a maintainer's tool, run by no test.
//
//   zint_table_sweep --headless build/asan/zint_headless [--jobs 4] [--frames 3600]
//                    [--tables enemies,bosses] [--every N] [--whole-only]
//
// Mutants of each table: whole ones (cut short at a quarter, a half and three
// quarters, an empty file, {}, [], null, a text, every number set to each of
// "NaN", 1e308, -1e308, -1, 0 and 2147483647, every list of rows grown to
// 100,000, every value of the wrong type) and single-field ones (each number
// set to each of those six values, each text or flag of the wrong type).
// --every N plays only every Nth single-field mutant (a representative
// subset; the table says how many ran).
//
// Each run is sorted into one column: a sanitizer finding; a failed run
// (a crash, a time-out, an exit code other than 0); mended (the log names the
// table's file and, for a single field, its key path); as written (nothing
// needed mending: the value is within its range); silent (the game fell back
// to a default or a clamp that the log does not tie to the file and key).
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

constexpr const char* TABLES[] = {"heroes",      "weapons", "enemies", "upgrades", "waves", "economy",
                                  "progression", "chests",  "skills",  "stages",   "bosses"};
constexpr const char* NUMBERS[] = {"\"NaN\"", "1e308", "-1e308", "-1", "0", "2147483647"};

struct Args {
  fs::path headless;
  fs::path data;
  int jobs = 4;
  int frames = 3600;
  int every = 1;
  bool whole_only = false;
  std::vector<std::string> tables;
};

enum class Verdict { Finding, Failed, Mended, AsWritten, Silent };

struct Mutant {
  std::string table;
  std::string what;  // how it was made, for the examples
  std::string key;   // the key path as the game's log writes it; "" for whole mutants
  bool wrong_type = false;
  std::function<std::string()> make;  // the table's bytes, made when played (some are large)
  Verdict verdict = Verdict::Failed;
  bool no_kills = false;
  std::string note;  // the line that decided a finding, failure or silence
};

std::string self_dir() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : exe.parent_path().string();
}

std::string shell_quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// ---------------------------------------------------------------- mutants

// Every scalar leaf with its key path (a.b[2].c, as the game's log writes it).
void leaves(Json& v, const std::string& at, std::vector<std::pair<std::string, Json*>>& out) {
  if (v.is_object()) {
    for (auto& [k, child] : v.items()) leaves(child, at.empty() ? k : at + "." + k, out);
  } else if (v.is_array()) {
    for (std::size_t i = 0; i < v.size(); ++i) leaves(v[i], fmt::format("{}[{}]", at, i), out);
  } else {
    out.emplace_back(at, &v);
  }
}

template <class F>
void each_value(Json& v, F f) {
  if (v.is_object())
    for (auto& [k, child] : v.items()) each_value(child, f);
  else if (v.is_array())
    for (auto& child : v) each_value(child, f);
  f(v);
}

Json wrong_type(const Json& v) {
  if (v.is_number()) return "x";
  if (v.is_string()) return 7;
  if (v.is_boolean()) return "yes";
  if (v.is_object()) return 3;
  if (v.is_array()) return Json::object();
  return "x";
}

std::vector<Mutant> mutants_of(const std::string& table, const std::string& text, const Args& a) {
  std::vector<Mutant> out;
  const Json base = Json::parse(text);
  auto whole = [&](std::string what, std::function<std::string()> make) {
    out.push_back({table, std::move(what), "", false, std::move(make), Verdict::Failed, false, ""});
  };
  auto bytes = [](std::string t) { return [t] { return t; }; };
  for (int q = 1; q <= 3; ++q)
    whole(fmt::format("cut short at {}/4", q), bytes(text.substr(0, text.size() * q / 4)));
  whole("empty file", bytes(""));
  whole("{}", bytes("{}"));
  whole("[]", bytes("[]"));
  whole("null", bytes("null"));
  whole("a text", bytes("\"table\""));
  for (const char* n : NUMBERS) {
    Json t = base;
    const Json to = Json::parse(n);
    each_value(t, [&](Json& v) {
      if (v.is_number()) v = to;
    });
    whole(fmt::format("every number {}", n), bytes(t.dump()));
  }
  whole("every list of rows 100,000 long", [base] {
    Json t = base;
    each_value(t, [](Json& v) {
      if (v.is_array() && !v.empty() && v[0].is_object()) {
        const Json row = v[0];
        v = Json::array();
        for (int i = 0; i < 100000; ++i) v.push_back(row);
      }
    });
    return t.dump();
  });
  {
    Json t = base;
    std::vector<std::pair<std::string, Json*>> all;
    leaves(t, "", all);
    for (auto& [at, v] : all) *v = wrong_type(*v);
    whole("every value of the wrong type", bytes(t.dump()));
  }
  if (a.whole_only) return out;

  Json probe = base;
  std::vector<std::pair<std::string, Json*>> all;
  leaves(probe, "", all);
  std::size_t k = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const std::string at = all[i].first;
    const Json was = *all[i].second;
    auto single = [&](const Json& to, bool wrong) {
      if (k++ % static_cast<std::size_t>(a.every) != 0) return;
      Json t = base;
      std::vector<std::pair<std::string, Json*>> mine;
      leaves(t, "", mine);
      *mine[i].second = to;
      out.push_back({table, fmt::format("{} = {}", at, to.dump()), at, wrong, bytes(t.dump()),
                     Verdict::Failed, false, ""});
    };
    if (was.is_number()) {
      for (const char* n : NUMBERS) single(Json::parse(n), std::string(n) == "\"NaN\"");
    } else {
      single(wrong_type(was), true);
    }
  }
  return out;
}

// ---------------------------------------------------------------- playing

bool has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// A line that says a default or a clamp was used without the file: the
// readers' own fallbacks.
std::string unnamed_fallback(const std::string& log, const std::string& file) {
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (has(line, file)) continue;
    if (has(line, "data: ") || has(line, "held to") || has(line, "using the default") ||
        has(line, "; using "))
      return line;
  }
  return "";
}

void play(const Args& a, Mutant& m) {
  std::string root = (fs::temp_directory_path() / "zint_table_sweep.XXXXXX").string();
  if (!mkdtemp(root.data())) {
    m.verdict = Verdict::Failed;
    m.note = "cannot make a folder";
    return;
  }
  const fs::path dir = root;
  std::error_code ec;
  fs::create_directories(dir / "package" / "data", ec);
  fs::create_directories(dir / "user", ec);
  fs::create_directory_symlink(fs::absolute(a.headless.parent_path() / "package" / "assets"),
                               dir / "package" / "assets", ec);
  // Every packaged data file (the tables and the others), then the mutant.
  for (const auto& e : fs::directory_iterator(a.data, ec))
    fs::copy_file(e.path(), dir / "package" / "data" / e.path().filename(), ec);
  {
    std::ofstream f(dir / "package" / "data" / (m.table + ".json"), std::ios::binary | std::ios::trunc);
    f << m.make();
  }
  const std::string cmd = fmt::format(
      "ZINT_USER_DIR={} ZINT_PACKAGE_DIR={} UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 "
      "ASAN_OPTIONS=detect_leaks=0 timeout 600 {} --seed 1 --autopilot careful --max-frames {} --summary "
      "2>{}",
      shell_quoted((dir / "user").string()), shell_quoted((dir / "package").string()),
      shell_quoted(a.headless.string()), a.frames, shell_quoted((dir / "stderr").string()));
  std::string out;
  int rc = -1;
  if (FILE* f = popen(cmd.c_str(), "r")) {
    std::array<char, 4096> buf{};
    std::size_t n = 0;
    while ((n = fread(buf.data(), 1, buf.size(), f)) > 0) out.append(buf.data(), n);
    rc = pclose(f);
  }
  const std::string log = read(dir / "stderr");
  fs::remove_all(dir, ec);

  const std::string file = "data/" + m.table + ".json";
  m.no_kills = has(out, " kills 0 ");
  for (const char* s : {"runtime error:", "AddressSanitizer", "LeakSanitizer"})
    if (const auto at = log.find(s); at != std::string::npos) {
      const auto end = log.find('\n', at);
      m.verdict = Verdict::Finding;
      m.note = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
      return;
    }
  if (rc != 0 || !has(out, "frames ")) {
    m.verdict = Verdict::Failed;
    m.note = fmt::format("exit {}", rc);
    return;
  }
  const bool named = m.key.empty() ? has(log, file + ": ") : has(log, file + ": " + m.key + " ");
  const std::string unnamed = unnamed_fallback(log, file);
  if (named) {
    m.verdict = Verdict::Mended;
  } else if (!unnamed.empty() || m.wrong_type) {
    m.verdict = Verdict::Silent;
    m.note = unnamed.empty() ? "a value of the wrong type, and no line names it" : unnamed;
  } else {
    m.verdict = Verdict::AsWritten;
  }
}

int usage(int code) {
  std::cerr
      << "usage: zint_table_sweep [--headless PATH] [--jobs N] [--frames N] [--tables a,b] [--every N]\n"
         "                        [--whole-only]\n"
         "  plays the careful autopilot on mutants of the data tables (see the top of\n"
         "  tools/table_sweep/main.cpp) and prints a markdown table; N runs at a time\n"
         "  (default 4, at most 4: the machine is shared)\n";
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  Args a;
  a.headless = fs::path(self_dir()) / "zint_headless";
  for (int i = 1; i < argc; ++i) {
    const std::string k = argv[i];
    if (k == "--help" || k == "-h") return usage(0);
    if (k == "--whole-only") {
      a.whole_only = true;
      continue;
    }
    if (i + 1 >= argc) return usage(2);
    const std::string v = argv[++i];
    if (k == "--headless") {
      a.headless = v;
    } else if (k == "--jobs") {
      a.jobs = std::clamp(std::atoi(v.c_str()), 1, 4);
    } else if (k == "--frames") {
      a.frames = std::clamp(std::atoi(v.c_str()), 1, 1000000);
    } else if (k == "--every") {
      a.every = std::max(1, std::atoi(v.c_str()));
    } else if (k == "--tables") {
      std::stringstream s(v);
      for (std::string t; std::getline(s, t, ',');) a.tables.push_back(t);
    } else if (k == "--data") {  // the tables to mutate (default: the package's)
      a.data = v;
    } else {
      return usage(2);
    }
  }
  if (a.tables.empty()) a.tables.assign(std::begin(TABLES), std::end(TABLES));
  if (a.data.empty()) a.data = a.headless.parent_path() / "package" / "data";
  if (!fs::exists(a.headless) || !fs::is_directory(a.headless.parent_path() / "package" / "assets")) {
    std::cerr << "zint_table_sweep: no " << a.headless
              << " beside its package (build it, or give --headless)\n";
    return 2;
  }

  std::vector<Mutant> all;
  for (const std::string& t : a.tables) {
    const std::string text = read(a.data / (t + ".json"));
    if (text.empty()) {
      std::cerr << "zint_table_sweep: no table " << t << "\n";
      return 2;
    }
    for (Mutant& m : mutants_of(t, text, a)) all.push_back(std::move(m));
  }
  std::atomic<std::size_t> next{0};
  std::mutex progress;
  std::size_t done = 0;
  std::vector<std::thread> workers;
  for (int j = 0; j < a.jobs; ++j)
    workers.emplace_back([&] {
      for (std::size_t i = next++; i < all.size(); i = next++) {
        play(a, all[i]);
        const std::lock_guard<std::mutex> lock(progress);
        if (++done % 50 == 0 || done == all.size())
          std::cerr << fmt::format("zint_table_sweep: {}/{} mutants\n", done, all.size()) << std::flush;
      }
    });
  for (auto& w : workers) w.join();

  struct Row {
    int whole = 0, single = 0, finding = 0, failed = 0, mended = 0, as_written = 0, silent = 0, no_kills = 0;
  };
  std::map<std::string, Row> rows;
  Row total;
  for (const Mutant& m : all)
    for (Row* r : {&rows[m.table], &total}) {
      (m.key.empty() ? r->whole : r->single) += 1;
      r->finding += m.verdict == Verdict::Finding;
      r->failed += m.verdict == Verdict::Failed;
      r->mended += m.verdict == Verdict::Mended;
      r->as_written += m.verdict == Verdict::AsWritten;
      r->silent += m.verdict == Verdict::Silent;
      r->no_kills += m.no_kills;
    }
  fmt::print("Careful autopilot, seed 1, {} frames per mutant; every {} single-field mutant(s)\n\n", a.frames,
             a.every);
  fmt::print(
      "| table | whole | single | sanitizer findings | failed runs | mended, logged | as written | silent | "
      "no kill |\n");
  fmt::print("|---|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  auto line = [](const std::string& name, const Row& r) {
    fmt::print("| {} | {} | {} | {} | {} | {} | {} | {} | {} |\n", name, r.whole, r.single, r.finding,
               r.failed, r.mended, r.as_written, r.silent, r.no_kills);
  };
  for (const std::string& t : a.tables) line(t, rows[t]);
  line("**all**", total);
  int shown = 0;
  for (const Mutant& m : all) {
    if (m.verdict != Verdict::Finding && m.verdict != Verdict::Failed && m.verdict != Verdict::Silent)
      continue;
    if (shown++ == 0) fmt::print("\nFindings, failures and silent ones (the first 40):\n\n");
    if (shown > 40) break;
    const char* kind = m.verdict == Verdict::Finding  ? "finding"
                       : m.verdict == Verdict::Failed ? "failed"
                                                      : "silent";
    fmt::print("- {} {}: {}: {}\n", m.table, m.what.substr(0, 80), kind, m.note.substr(0, 200));
  }
  return total.finding + total.failed + total.silent > 0 ? 1 : 0;
}
