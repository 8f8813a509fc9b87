#include "tools/mix_report/play_render.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/env.h"
#include "engine/core/rng.h"
#include "engine/input/events.h"
#include "engine/io/files.h"
#include "engine/scene/scene_tree.h"
#include "game/game.h"
#include "game/sound.h"
#include "screen/pixel_screen.h"
#include "tools/forge/dsp.h"

namespace zint::mix_report {
namespace {

namespace fs = std::filesystem;
using forge::RATE;

constexpr double STEP = 1.0 / 60.0;
constexpr Vec2 WINDOW{360, 780};
constexpr double TURN_SECONDS = 4.0;  // the autopilot walks a square, a side every 4 s
constexpr double AFTER_BOSS = 14.0;   // seconds rendered after the floor clears for the boss
constexpr double AFTER_END = 7.0;     // after the hero falls or the run is won: the stinger
constexpr double MINUTE = 60.0;

// What happened when, in seconds of rendered sound.
struct Marks {
  double play = -1.0;          // the run's play begins (the title is before)
  std::vector<double> levels;  // a level-up's choice opens
  double warn = -1.0;          // the floor clears for the boss: boss_appear, the warning stinger
  double boss = -1.0;          // the boss arrives: its cry, the boss track
  double end = -1.0;           // the hero falls or the run is over
  std::vector<int> kills;      // kills so far at each whole second
};

struct Pass {
  std::vector<float> audio;  // interleaved stereo at RATE
  Marks marks;
  std::uint64_t checksum = 0;
  std::string state;
  int kills = 0, level = 1;
};

Game* find_game(Node& n) {
  if (auto* g = dynamic_cast<Game*>(&n)) return g;
  for (const auto& c : n.children())
    if (Game* g = find_game(*c)) return g;
  return nullptr;
}

// Points the user folder at a new folder holding only the pass's mutes.
class PassUserDir {
 public:
  PassUserDir(bool mute_sfx, bool mute_music) {
    _old = env::get("ZINT_USER_DIR");
    std::error_code ec;
    _dir = fs::temp_directory_path(ec) / fmt::format("zint_mix_{:016x}", entropy());
    env::set_override("ZINT_USER_DIR", _dir.string());
    io::write_user(Sound::SETTINGS_FILE,
                   fmt::format("{{\"mute_sfx\": {}, \"mute_music\": {}}}", mute_sfx, mute_music));
  }
  ~PassUserDir() {
    env::set_override("ZINT_USER_DIR", _old);
    std::error_code ec;
    fs::remove_all(_dir, ec);
  }
  PassUserDir(const PassUserDir&) = delete;
  PassUserDir& operator=(const PassUserDir&) = delete;

 private:
  std::optional<std::string> _old;
  fs::path _dir;
};

Pass render_pass(const PlayOptions& o, bool mute_sfx, bool mute_music) {
  const PassUserDir user(mute_sfx, mute_music);
  Pass out;
  audio::OfflineRenderer renderer(audio::main_mixer());
  {
    SceneTree tree;
    PixelScreen* screen = tree.root().add_child(std::make_unique<PixelScreen>(WINDOW, o.seed));
    Game* g = find_game(*screen);
    const Key walk[] = {Key::D, Key::S, Key::A, Key::W};
    int side = -1;
    double play_t = 0.0, owed = 0.0;
    std::optional<Key> release;  // a key pressed last frame
    std::string last_state, last_phase;
    for (;;) {
      const double now = static_cast<double>(out.audio.size() / 2) / RATE;
      const std::string state = screen->run_state();
      // The autopilot: walk, take the first card, skip a chest's reveal.
      if (release) {
        screen->push_event(InputEvent::key_up(*release));
        release.reset();
      } else if (state == "LEVEL" || state == "CHEST") {
        const Key k = state == "LEVEL" ? Key::Num1 : Key::Space;
        screen->push_event(InputEvent::key_down(k));
        release = k;
      }
      if (state == "PLAY") {
        const int want = static_cast<int>(play_t / TURN_SECONDS) % 4;
        if (want != side) {
          if (side >= 0) screen->push_event(InputEvent::key_up(walk[side]));
          screen->push_event(InputEvent::key_down(walk[want]));
          side = want;
        }
        play_t += STEP;
      }
      screen->step(STEP, false);
      owed += STEP * RATE;
      const int n = static_cast<int>(owed);
      owed -= n;
      const std::vector<float> block = renderer.render_frames(n);
      out.audio.insert(out.audio.end(), block.begin(), block.end());

      Marks& m = out.marks;
      if (state == "PLAY" && m.play < 0.0) m.play = now;
      if (state == "LEVEL" && last_state != "LEVEL") m.levels.push_back(now);
      if ((state == "DYING" || state == "OVER") && m.end < 0.0) m.end = now;
      if (g) {
        if (g->phase == "warn" && last_phase != "warn") m.warn = now;
        if (g->phase == "boss" && last_phase != "boss") m.boss = now;
        last_phase = g->phase;
        while (static_cast<double>(m.kills.size()) <= now) m.kills.push_back(g->kills);
      }
      last_state = state;
      if (m.warn >= 0.0 && now > m.warn + AFTER_BOSS) break;
      if (m.end >= 0.0 && now > m.end + AFTER_END) break;
      if (play_t > o.max_play_seconds) break;
      if (m.play < 0.0 && now > 30.0) break;  // the run never began
    }
    out.checksum = screen->run_checksum();
    out.state = screen->run_state();
    if (g) {
      out.kills = g->kills;
      out.level = g->lv;
    }
  }
  renderer.render_frames(audio::Mixer::BLOCK * 4);  // the players' release reaches the mixer
  return out;
}

struct Segment {
  std::string name;
  double from = 0.0, to = 0.0;
  std::string note;
};

std::span<const float> part(const std::vector<float>& x, const Segment& s) {
  const size_t frames = x.size() / 2;
  const size_t a = std::min(frames, static_cast<size_t>(std::max(0.0, s.from) * RATE));
  const size_t b = std::min(frames, static_cast<size_t>(std::max(0.0, s.to) * RATE));
  return std::span<const float>(x).subspan(2 * a, 2 * (b - a));
}

std::string lu(double v) { return v < -70.0 ? "silent" : fmt::format("{:.1f}", v); }

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return -200.0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

struct Level {
  double p10, p50, p90, st_max, m_max, peak_db;
  size_t over;  // samples past full scale
};

Level measure(std::span<const float> x) {
  Level l{};
  const std::vector<double> st = forge::short_term_lufs(x, 2);
  l.p10 = percentile(st, 0.1);
  l.p50 = percentile(st, 0.5);
  l.p90 = percentile(st, 0.9);
  l.st_max = percentile(st, 1.0);
  l.m_max = forge::momentary_max_lufs(x, 2);
  l.peak_db = forge::gain_to_db(forge::peak(x));
  l.over =
      static_cast<size_t>(std::count_if(x.begin(), x.end(), [](float v) { return std::fabs(v) > 1.0f; }));
  return l;
}

std::string clock(double seconds) {
  const int s = static_cast<int>(std::lround(std::max(0.0, seconds) * 10.0));
  return fmt::format("{}:{:02}.{}", s / 600, (s / 10) % 60, s % 10);
}

}  // namespace

int play_report(const PlayOptions& o) {
  if (!o.package.empty()) env::set_override("ZINT_PACKAGE_DIR", o.package.string());
  const Pass mix = render_pass(o, false, false);
  const Pass music = render_pass(o, true, false);
  const Pass fx = render_pass(o, false, true);
  const Marks& m = mix.marks;
  const double total = static_cast<double>(mix.audio.size() / 2) / RATE;

  std::vector<Segment> segments;
  if (m.play > 0.5) segments.push_back({"title", 0.0, m.play, ""});
  // The busiest minute of the hunt (most kills), before the boss entry.
  {
    const double start = std::max(0.0, m.play);
    double stop = total;
    if (m.warn >= 0.0) stop = m.warn;
    if (m.end >= 0.0) stop = std::min(stop, m.end);
    Segment busy{"combat minute", start, std::min(total, start + MINUTE), ""};
    int best = -1;
    for (int s = static_cast<int>(std::ceil(start)); s + MINUTE <= stop; ++s) {
      const auto at = [&](double t) {
        const size_t i = std::min(m.kills.size() - 1, static_cast<size_t>(t));
        return m.kills.empty() ? 0 : m.kills[i];
      };
      const int k = at(s + MINUTE) - at(s);
      if (k > best) {
        best = k;
        busy.from = s;
        busy.to = s + MINUTE;
      }
    }
    if (!m.kills.empty()) {
      const auto at = [&](double t) { return m.kills[std::min(m.kills.size() - 1, static_cast<size_t>(t))]; };
      busy.note = fmt::format("{} kills", at(busy.to) - at(busy.from));
    }
    segments.push_back(busy);
  }
  // A level-up in the thick of it: the first after the busy minute starts, else the last one.
  if (!m.levels.empty()) {
    double at = m.levels.back();
    for (double t : m.levels)
      if (t >= segments.back().from) {
        at = t;
        break;
      }
    segments.push_back({"level-up", at - 0.5, at + 2.5, fmt::format("choice at {}", clock(at))});
  }
  if (m.warn >= 0.0)
    segments.push_back({"boss entry", m.warn - 0.5, m.warn + 8.0,
                        fmt::format("floor clears at {}, boss at {}", clock(m.warn), clock(m.boss))});
  segments.push_back({"whole render", 0.0, total, ""});

  fmt::print(
      "## The mix as the game plays it\n\n"
      "The real game, headless, seed {}: an autopilot walks a square ({} s a side), takes the first card\n"
      "of every level-up and skips chest reveals; the game's own Sound calls, mixed by the offline\n"
      "renderer. Rendered three times, the same run each time: everything, effects muted (music: tracks,\n"
      "beds and stingers) and music muted (effects). Stereo LUFS; ST: short-term (3 s windows every\n"
      "100 ms), M max: loudest 400 ms.\n\n",
      o.seed, TURN_SECONDS);
  fmt::print(
      "Render: {:.1f} s; play from {}; {} level-ups; end: state {}, level {}, {} kills{}{}.\n\n", total,
      clock(m.play), m.levels.size(), mix.state, mix.level, mix.kills,
      m.warn >= 0.0 ? fmt::format(", floor cleared for the boss at {}", clock(m.warn)) : ", no boss entry",
      m.end >= 0.0 ? fmt::format(", run over at {}", clock(m.end)) : "");

  fmt::print(
      "| segment | from | to | bus | ST p10 | ST p50 | ST p90 | ST max | M max | peak dBFS | notes |\n"
      "|---|---:|---:|---|---:|---:|---:|---:|---:|---:|---|\n");
  struct Row {
    const char* bus;
    const Pass* pass;
  };
  const Row rows[] = {{"music", &music}, {"effects", &fx}, {"mix", &mix}};
  for (const Segment& s : segments) {
    for (const Row& r : rows) {
      const Level l = measure(part(r.pass->audio, s));
      std::string note = r.pass == &mix ? s.note : "";
      if (l.over) note += fmt::format("{}{} samples past full scale", note.empty() ? "" : "; ", l.over);
      fmt::print("| {} | {} | {} | {} | {} | {} | {} | {} | {} | {:.1f} | {} |\n", s.name, clock(s.from),
                 clock(s.to), r.bus, lu(l.p10), lu(l.p50), lu(l.p90), lu(l.st_max), lu(l.m_max), l.peak_db,
                 note);
    }
  }

  fmt::print("\n| segment | effects over music, ST p50 | ST p90 | M max |\n|---|---:|---:|---:|\n");
  for (const Segment& s : segments) {
    const Level a = measure(part(fx.audio, s)), b = measure(part(music.audio, s));
    auto diff = [](double x, double y) {
      return x < -70.0 || y < -70.0 ? std::string("-") : fmt::format("{:+.1f}", x - y);
    };
    fmt::print("| {} | {} | {} | {} |\n", s.name, diff(a.p50, b.p50), diff(a.p90, b.p90),
               diff(a.m_max, b.m_max));
  }

  // The three passes must be one run, and the mix the sum of its parts.
  const bool same_run = mix.checksum == music.checksum && mix.checksum == fx.checksum &&
                        mix.audio.size() == music.audio.size() && mix.audio.size() == fx.audio.size();
  double worst = 0.0;
  if (same_run)
    for (size_t i = 0; i < mix.audio.size(); ++i)
      worst = std::max(worst, std::fabs(static_cast<double>(mix.audio[i]) - music.audio[i] - fx.audio[i]));
  fmt::print("\nThe three renders are {}; the mix less music and effects differs by at most {:.1f} dBFS.\n",
             same_run ? "one run (same run checksum and length)" : "NOT the same run: the split is not valid",
             forge::gain_to_db(worst));
  return same_run ? 0 : 1;
}

}  // namespace zint::mix_report
