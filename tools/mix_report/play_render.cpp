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
constexpr int HELD_GOAL = 1 << 30;
constexpr double TITLE_SECONDS = 4.0;  // heard before the autopilot presses start
constexpr double PICK_SECONDS = 1.5;   // a card choice or a chest's reveal, read before going on
constexpr double AFTER_END = 7.0;      // after the hero falls or the run is won: the stinger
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
  // Voices sounding per effect cue (cues() order) at the end of each frame,
  // and the sound frame each game frame ends at.
  std::vector<std::vector<std::uint8_t>> sounding;
  std::vector<size_t> frame_end;
  std::uint64_t checksum = 0;
  std::string state;
  int kills = 0, level = 1;
};

// The effect cues in the package, by name.
std::vector<std::string> cues() {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = fs::directory_iterator(io::package_dir() / "assets/audio/sfx", ec);
       !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string stem = it->path().stem().string();
    if (it->path().extension() == ".wav" && stem.rfind("sfx_", 0) == 0) out.push_back(stem.substr(4));
  }
  std::sort(out.begin(), out.end());
  return out;
}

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

Pass render_pass(const PlayOptions& o, const std::vector<std::string>& names, bool mute_music) {
  const PassUserDir user(false, mute_music);
  Pass out;
  audio::OfflineRenderer renderer(audio::main_mixer());
  {
    SceneTree tree;
    PixelScreen* screen = tree.root().add_child(std::make_unique<PixelScreen>(WINDOW, o.seed));
    Game* g = find_game(*screen);
    const Key walk[] = {Key::D, Key::S, Key::A, Key::W};
    int side = -1;
    double play_t = 0.0, owed = 0.0, state_t = 0.0;
    int hunt_goal = -1;
    std::optional<Key> release;  // a key pressed last frame
    std::string last_state, last_phase;
    for (;;) {
      const double now = static_cast<double>(out.audio.size() / 2) / RATE;
      const std::string state = screen->run_state();
      // The autopilot: wait on the title, then start; walk; take the first
      // card; skip a chest's reveal.
      if (state != last_state) state_t = 0.0;
      state_t += STEP;
      const bool front = state == "TITLE" || state == "BRIEF";
      if (release) {
        screen->push_event(InputEvent::key_up(*release));
        release.reset();
      } else if (((state == "LEVEL" || state == "CHEST") && state_t > PICK_SECONDS) ||
                 (front && state_t > TITLE_SECONDS)) {
        const Key k = state == "LEVEL" ? Key::Num1 : state == "CHEST" ? Key::Space : Key::Enter;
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
      // Hold the first leg's hunt, then give its boss back its goal.
      if (g && !g->stage.legs.empty()) {
        if (hunt_goal < 0) hunt_goal = g->stage.legs[0].kills;
        g->stage.legs[0].kills = play_t < o.hunt_seconds ? HELD_GOAL : hunt_goal;
      }
      screen->step(STEP, false);
      owed += STEP * RATE;
      const int n = static_cast<int>(owed);
      owed -= n;
      const std::vector<float> block = renderer.render_frames(n);
      out.audio.insert(out.audio.end(), block.begin(), block.end());
      out.frame_end.push_back(out.audio.size() / 2);
      std::vector<std::uint8_t>& on = out.sounding.emplace_back(names.size(), 0);
      if (const Sound* snd = Sound::instance())
        for (size_t i = 0; i < names.size(); ++i)
          for (const auto& v : snd->voices(names[i])) on[i] += v->is_playing() ? 1 : 0;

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
      if (m.end >= 0.0 && now > m.end + AFTER_END) break;
      if (m.warn >= 0.0 && now > m.warn + o.after_boss_seconds) break;
      if (play_t > o.hunt_seconds + 60.0) break;  // no boss came
      if (m.play < 0.0 && now > 30.0) break;      // the run never began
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
  const std::vector<std::string> names = cues();
  const Pass mix = render_pass(o, names, false);
  const Pass fx = render_pass(o, names, true);
  const bool same_run = mix.checksum == fx.checksum && mix.audio.size() == fx.audio.size();
  if (!same_run) {
    fmt::print(stderr, "mix_report: the run with the music muted is not the same run; no split\n");
    return 1;
  }
  // Music as the mix has it (ducked under the important effects): the mix less its effects.
  Pass music;
  music.audio.resize(mix.audio.size());
  for (size_t i = 0; i < mix.audio.size(); ++i) music.audio[i] = mix.audio[i] - fx.audio[i];

  const Marks& m = mix.marks;
  const double total = static_cast<double>(mix.audio.size() / 2) / RATE;
  const auto kills_at = [&](double t) {
    return m.kills.empty() ? 0 : m.kills[std::min(m.kills.size() - 1, static_cast<size_t>(std::max(0.0, t)))];
  };

  std::vector<Segment> segments;
  segments.push_back({"title", 0.0, std::max(0.0, m.play), m.play > 0.5 ? "" : "the run starts at once"});
  // The busiest minute of play (most kills).
  Segment busy{"combat minute", std::max(0.0, m.play), std::min(total, std::max(0.0, m.play) + MINUTE), ""};
  int best = -1;
  for (int s = static_cast<int>(std::ceil(busy.from)); s + MINUTE <= total; ++s)
    if (const int k = kills_at(s + MINUTE) - kills_at(s); k > best) {
      best = k;
      busy.from = s;
      busy.to = s + MINUTE;
    }
  busy.note = fmt::format("{} kills", kills_at(busy.to) - kills_at(busy.from));
  segments.push_back(busy);
  // A level-up in the thick of it: the first in the busy minute, else the last one.
  if (!m.levels.empty()) {
    double at = m.levels.back();
    for (double t : m.levels)
      if (t >= busy.from) {
        at = t;
        break;
      }
    segments.push_back({"level-up", at - 0.5, at + 2.5, fmt::format("choice opens at {}", clock(at))});
  }
  if (m.warn >= 0.0)
    segments.push_back({"boss entry", m.warn - 0.5, m.warn + 8.0,
                        fmt::format("floor clears at {}, boss at {}", clock(m.warn), clock(m.boss))});
  segments.push_back({"whole render", 0.0, total, ""});

  fmt::print(
      "## The mix as the game plays it\n\n"
      "The real game, headless, seed {}: an autopilot waits {} s on the title, then starts, walks a\n"
      "square ({} s a side), takes the first card of every level-up and skips chest reveals after {} s;\n"
      "the first leg's hunt is held {} s before its boss may come, so foes crowd in. The game's own\n"
      "Sound calls, mixed by the offline renderer. Rendered twice, the same run each time (same run\n"
      "checksum): everything, and with the music muted (the effects). Music is the first less the\n"
      "second: the music as the mix has it, ducked. Stereo LUFS; ST: short-term (3 s windows every\n"
      "100 ms), M max: the loudest 400 ms.\n\n",
      o.seed, TITLE_SECONDS, TURN_SECONDS, PICK_SECONDS, o.hunt_seconds);
  fmt::print(
      "Render: {:.1f} s; play from {}; {} level-ups; at the end: {}, level {}, {} kills{}{}.\n\n", total,
      clock(m.play), m.levels.size(), mix.state, mix.level, mix.kills,
      m.warn >= 0.0 ? fmt::format("; floor cleared for the boss at {}", clock(m.warn)) : "; no boss entry",
      m.end >= 0.0 ? fmt::format("; run over at {}", clock(m.end)) : "");

  fmt::print(
      "| segment | from | to | bus | ST p10 | ST p50 | ST p90 | ST max | M max | peak dBFS | notes |\n"
      "|---|---:|---:|---|---:|---:|---:|---:|---:|---:|---|\n");
  struct Row {
    const char* bus;
    const Pass* pass;
  };
  const Row rows[] = {{"music", &music}, {"effects", &fx}, {"mix", &mix}};
  for (const Segment& s : segments) {
    if (s.to - s.from < 0.05) {
      fmt::print("| {} | | | | | | | | | | {} |\n", s.name, s.note);
      continue;
    }
    for (const Row& r : rows) {
      const Level l = measure(part(r.pass->audio, s));
      std::string note = r.pass == &mix ? s.note : "";
      if (l.over) note += fmt::format("{}{} samples past full scale", note.empty() ? "" : "; ", l.over);
      fmt::print("| {} | {} | {} | {} | {} | {} | {} | {} | {} | {:.1f} | {} |\n", s.name, clock(s.from),
                 clock(s.to), r.bus, lu(l.p10), lu(l.p50), lu(l.p90), lu(l.st_max), lu(l.m_max), l.peak_db,
                 note);
    }
  }

  fmt::print(
      "\n| segment | effects over music: ST p10 | ST p50 | ST p90 | M max |\n|---|---:|---:|---:|---:|\n");
  for (const Segment& s : segments) {
    if (s.to - s.from < 0.05) continue;
    const Level a = measure(part(fx.audio, s)), b = measure(part(music.audio, s));
    auto diff = [](double x, double y) {
      return x < -70.0 || y < -70.0 ? std::string("-") : fmt::format("{:+.1f}", x - y);
    };
    fmt::print("| {} | {} | {} | {} | {} |\n", s.name, diff(a.p10, b.p10), diff(a.p50, b.p50),
               diff(a.p90, b.p90), diff(a.m_max, b.m_max));
  }

  // Where the mix goes past full scale: each burst (samples within 50 ms of
  // each other), its peak and the effects sounding then.
  struct Burst {
    size_t from, to, count;
    float top;
    size_t at;
  };
  std::vector<Burst> bursts;
  for (size_t i = 0; i < mix.audio.size(); ++i) {
    const float v = std::fabs(mix.audio[i]);
    if (v <= 1.0f) continue;
    const size_t f = i / 2;
    if (bursts.empty() || f > bursts.back().to + RATE / 20) bursts.push_back({f, f, 0, 0.0f, f});
    Burst& b = bursts.back();
    b.to = f;
    ++b.count;
    if (v > b.top) {
      b.top = v;
      b.at = f;
    }
  }
  fmt::print("\n### Past full scale\n\n");
  if (bursts.empty()) {
    fmt::print("No sample of the mix goes past full scale.\n");
    return 0;
  }
  size_t over = 0;
  for (const Burst& b : bursts) over += b.count;
  // How often each effect sounds in a burst.
  std::vector<std::pair<int, std::string>> tally(names.size());
  auto sounding_at = [&](const Burst& b) -> const std::vector<std::uint8_t>* {
    const size_t frame = static_cast<size_t>(
        std::lower_bound(mix.frame_end.begin(), mix.frame_end.end(), b.at) - mix.frame_end.begin());
    return frame < mix.sounding.size() ? &mix.sounding[frame] : nullptr;
  };
  for (size_t i = 0; i < names.size(); ++i) tally[i].second = names[i];
  for (const Burst& b : bursts)
    if (const auto* on = sounding_at(b))
      for (size_t i = 0; i < names.size(); ++i) tally[i].first += (*on)[i] > 0 ? 1 : 0;
  std::sort(tally.begin(), tally.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
  std::string common;
  for (size_t i = 0; i < tally.size() && i < 6 && tally[i].first > 0; ++i)
    common += fmt::format("{}{} {}", common.empty() ? "" : ", ", tally[i].second, tally[i].first);
  fmt::print(
      "{} bursts (samples within 50 ms), {} samples in all, {} of them in the effects alone. In how many\n"
      "bursts each effect sounds: {}.\n\n",
      bursts.size(), over, measure(fx.audio).over, common);
  // What headroom under the effects would take: the same mix with them lower.
  std::string lower;
  for (double cut : {3.0, 6.0}) {
    const float k = static_cast<float>(forge::db_to_gain(-cut));
    size_t n = 0;
    float top = 0.0f;
    for (size_t i = 0; i < mix.audio.size(); ++i) {
      const float v = std::fabs(music.audio[i] + k * fx.audio[i]);
      top = std::max(top, v);
      n += v > 1.0f ? 1 : 0;
    }
    lower += fmt::format("{}{} dB lower: {} samples, peak {:+.1f} dBFS", lower.empty() ? "" : "; ", cut, n,
                         forge::gain_to_db(top));
  }
  fmt::print("The same mix with the effects {}.\n\nThe loudest bursts:\n\n", lower);
  std::vector<size_t> order(bursts.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return bursts[x].top > bursts[y].top; });
  fmt::print("| at | samples | peak dBFS | effects sounding (voices) |\n|---:|---:|---:|---|\n");
  for (size_t k = 0; k < order.size() && k < 8; ++k) {
    const Burst& b = bursts[order[k]];
    std::string playing;
    if (const auto* on = sounding_at(b))
      for (size_t i = 0; i < names.size(); ++i)
        if (const int n = (*on)[i]; n > 0)
          playing += fmt::format("{}{}{}", playing.empty() ? "" : ", ", names[i],
                                 n > 1 ? fmt::format(" x{}", n) : "");
    fmt::print("| {} | {} | {:+.1f} | {} |\n", clock(static_cast<double>(b.at) / RATE), b.count,
               forge::gain_to_db(b.top), playing);
  }
  return 0;
}

}  // namespace zint::mix_report
