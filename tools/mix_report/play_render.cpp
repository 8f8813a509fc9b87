/*
 * Plays the game without a window under an autopilot, records its sound and prints how loud music,
 * effects and their mix are against each other. play_report runs render_pass twice with the same
 * seed, once with everything and once with the music muted, and takes the music as the difference
 * of the two recordings. That holds only if both runs are the same, so checksums and lengths are
 * compared before anything is measured. A pass also keeps a record per game frame and the times of
 * the run's events, which become the segments that the tables cut out of the audio. Both passes go
 * through the one main mixer, so a pass must let its voices run out before the next begins.
 */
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
#include "tools/forge/audio_file.h"
#include "tools/forge/dsp.h"

namespace zint::mix_report {
namespace {

namespace fs = std::filesystem;
using forge::RATE;

constexpr double STEP = 1.0 / 60.0;
constexpr Vec2 WINDOW{360, 780};
constexpr double TURN_SECONDS = 4.0;  // the autopilot walks a square, a side every 4 s
constexpr double AFTER_BOSS = 14.0;   // seconds rendered after the floor clears for the boss
// More kills than a run can reach (about a billion), so the first leg's hunt cannot end while this
// is the goal.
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

// The vectors kept per game frame share one index: the sound of frame f runs from frame_end[f - 1]
// to frame_end[f], and starts at 0 for the first frame. They grow together in render_pass, so a
// new one must be filled on every turn of its loop.
struct Pass {
  std::vector<float> audio;  // interleaved stereo at RATE
  Marks marks;
  // Voices sounding per effect cue (cues() order) at the end of each frame,
  // and the sound frame each game frame ends at.
  std::vector<std::vector<std::uint8_t>> sounding;
  std::vector<size_t> frame_end;
  // Per game frame: the master limiter's work over its sound, whether the
  // music is ducked, and whether the run is in its hunt (play before the boss).
  std::vector<audio::LimiterStats> limiter;
  std::vector<std::uint8_t> ducked, hunting;
  // The run's checksum at the end, by which play_report tells that both passes played the same
  // run.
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
    // The cue is the file name without its prefix: sfx_claw.wav becomes claw, the name Sound is
    // asked for later.
    const std::string stem = it->path().stem().string();
    if (it->path().extension() == ".wav" && stem.rfind("sfx_", 0) == 0) out.push_back(stem.substr(4));
  }
  // Directory order is not fixed. A cue's place in this list is its column in Pass::sounding, so
  // the list is made once and handed to both passes.
  std::sort(out.begin(), out.end());
  return out;
}

// Searches depth first and returns the first Game, or null when the tree has none; render_pass
// tests for that before each use.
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
    // The value in force before is kept so that the destructor can put it back.
    _old = env::get("ZINT_USER_DIR");
    std::error_code ec;
    // The random part of the name keeps tools running at the same time out of each other's folder.
    _dir = fs::temp_directory_path(ec) / fmt::format("zint_mix_{:016x}", entropy());
    // The override has to come before the settings are written, or they would go to the user
    // folder in force until then.
    env::set_override("ZINT_USER_DIR", _dir.string());
    io::write_user(Sound::SETTINGS_FILE,
                   fmt::format("{{\"mute_sfx\": {}, \"mute_music\": {}}}", mute_sfx, mute_music));
  }
  ~PassUserDir() {
    // The old folder is back in force before the temporary one is deleted, so nothing can be
    // pointed at a folder that is gone.
    env::set_override("ZINT_USER_DIR", _old);
    std::error_code ec;
    fs::remove_all(_dir, ec);
  }
  // A copy would delete the folder while the first object still uses it.
  PassUserDir(const PassUserDir&) = delete;
  PassUserDir& operator=(const PassUserDir&) = delete;

 private:
  std::optional<std::string> _old;
  fs::path _dir;
};

// Plays one run from the title to its end and records it. The autopilot decides from the game's
// state and the run's own clocks, not from real time or the mute, so two passes with the same
// options press the same keys at the same frames.
Pass render_pass(const PlayOptions& o, const std::vector<std::string>& names, bool mute_music) {
  // Made before the game, which finds its mutes there, and destroyed after it, so the folder
  // outlives everything that may read or write in it.
  const PassUserDir user(false, mute_music);
  Pass out;
  audio::OfflineRenderer renderer(audio::main_mixer());
  {
    SceneTree tree;
    // The inner block ends the game's life before the renderer's: the tree goes first, then the
    // last blocks below are rendered.
    PixelScreen* screen = tree.root().add_child(std::make_unique<PixelScreen>(WINDOW, o.seed));
    Game* g = find_game(*screen);
    // One key per side; in this order the walk turns a quarter each time and closes the square.
    const Key walk[] = {Key::D, Key::S, Key::A, Key::W};
    int side = -1;
    double play_t = 0.0, owed = 0.0, state_t = 0.0;
    int hunt_goal = -1;
    std::optional<Key> release;  // a key pressed last frame
    std::string last_state;
    std::optional<Phase> last_phase;
    for (;;) {
      // Time is counted from the sound recorded so far, not from the steps taken, so a mark points
      // at the right place in the audio.
      const double now = static_cast<double>(out.audio.size() / 2) / RATE;
      const std::string state = screen->run_state();
      // The autopilot: wait on the title, then start; walk; take the first
      // card; skip a chest's reveal.
      if (state != last_state) state_t = 0.0;
      // Counts from the last change of state. TITLE and BRIEF are two states, so the wait before
      // Enter applies to each of them.
      state_t += STEP;
      const bool front = state == "TITLE" || state == "BRIEF";
      // A pressed key goes up on the next turn, and no new one goes down on that turn. If the
      // state has not changed after that, the key is pressed again.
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
        // Play time 9 s gives 9 / 4 = 2, the third side, key A; at 16 s the walk is back at the
        // first. play_t stands still outside PLAY, so a card choice does not shorten a side.
        const int want = static_cast<int>(play_t / TURN_SECONDS) % 4;
        if (want != side) {
          // The old key goes up before the new one goes down, or the hero would walk diagonally.
          // On the first turn side is -1 and there is nothing to release.
          if (side >= 0) screen->push_event(InputEvent::key_up(walk[side]));
          screen->push_event(InputEvent::key_down(walk[want]));
          side = want;
        }
        play_t += STEP;
      }
      // Hold the first leg's hunt, then let its boss come at the kills made
      // by then: a walk that only circles kills far fewer than a player, and
      // the boss's entry is part of what is measured.
      if (g && !g->stage.legs.empty()) {
        // The stage's own goal is saved once, before the next line overwrites the field it came
        // from.
        if (hunt_goal < 0) hunt_goal = g->stage.legs[0].kills;
        // Once the hold is over the goal drops to the kills already made, so it is met without
        // further play: with a goal of 300 and 120 kills it becomes 120. With no kills it is 1, so
        // one is still needed.
        g->stage.legs[0].kills = play_t < o.hunt_seconds ? HELD_GOAL : std::min(hunt_goal, std::max(1, g->leg_kills));
      }
      // The hero's health is held up: the crowd still lands its hits (each
      // plays pip_hurt), but the hunt lasts as long as asked.
      if (g && state == "PLAY") g->p.hp = g->max_hp();
      screen->step(STEP, false);
      // The part of a frame left over is carried on, so sound and game time do not drift apart. If
      // a step were worth 367.5 frames, the blocks would be 367, 368, 367 and so on.
      owed += STEP * RATE;
      const int n = static_cast<int>(owed);
      owed -= n;
      audio::main_mixer().take_limiter_stats();  // what the game did before this frame is not ours
      const std::vector<float> block = renderer.render_frames(n);
      // Taken right after the block, so these figures cover this frame's sound and nothing else.
      out.limiter.push_back(audio::main_mixer().take_limiter_stats());
      out.audio.insert(out.audio.end(), block.begin(), block.end());
      out.frame_end.push_back(out.audio.size() / 2);
      // Half a decibel of leeway, so the last bit of a fade back to full level does not count as
      // ducked.
      out.ducked.push_back(Sound::instance() && Sound::instance()->duck_db() < -0.5 ? 1 : 0);
      out.hunting.push_back(state == "PLAY" && g && g->phase == Phase::Hunt ? 1 : 0);
      // The row is added even when there is no Sound, which keeps this vector in step with the
      // others; it then stays at zero.
      std::vector<std::uint8_t>& on = out.sounding.emplace_back(names.size(), 0);
      if (const Sound* snd = Sound::instance())
        for (size_t i = 0; i < names.size(); ++i)
          for (const auto& v : snd->voices(names[i])) on[i] += v->is_playing() ? 1 : 0;

      Marks& m = out.marks;
      // now was read before the step, so a mark is the start of this frame's sound. The state was
      // read before the step too, but the phase is read after it, so a phase change is marked at
      // the frame that made it.
      if (state == "PLAY" && m.play < 0.0) m.play = now;
      // Compared with the last frame's state, so a choice that stays open for many frames is noted
      // once.
      if (state == "LEVEL" && last_state != "LEVEL") m.levels.push_back(now);
      if ((state == "DYING" || state == "OVER") && m.end < 0.0) m.end = now;
      if (g) {
        if (g->phase == Phase::Warn && last_phase != Phase::Warn) m.warn = now;
        if (g->phase == Phase::Boss && last_phase != Phase::Boss) m.boss = now;
        // The loop below fills in one entry per whole second reached, so kills[t] is the count
        // when second t began; with two entries and now at 2.01, the third is added.
        last_phase = g->phase;
        while (static_cast<double>(m.kills.size()) <= now) m.kills.push_back(g->kills);
      }
      last_state = state;
      // Waits on for the stinger after the end. The exits below cover the other ways a recording
      // finishes: enough of the boss heard, no boss, no run.
      if (m.end >= 0.0 && now > m.end + AFTER_END) break;
      if (m.warn >= 0.0 && now > m.warn + o.after_boss_seconds) break;
      if (play_t > o.hunt_seconds + 60.0) break;  // no boss came
      if (m.play < 0.0 && now > 30.0) break;      // the run never began
    }
    // Read while the screen still exists; the block ends just below.
    out.checksum = screen->run_checksum();
    out.state = screen->run_state();
    if (g) {
      out.kills = g->kills;
      out.level = g->lv;
    }
  }
  // The sound of these blocks is thrown away. Both passes use the main mixer, so voices still
  // ending here would otherwise be heard at the start of the next one.
  renderer.render_frames(audio::Mixer::BLOCK * 4);  // the players' release reaches the mixer
  return out;
}

// A stretch of the recording, in seconds from its start; the times may lie outside the audio, as
// part clamps them.
struct Segment {
  std::string name;
  double from = 0.0, to = 0.0;
  std::string note;
};

// Returns a view into x, not a copy, so x must outlive it. Times before the start or past the end
// are clamped, giving a shorter or empty part; from must not lie after to. The factor 2 goes from
// frames to interleaved stereo samples.
std::span<const float> part(const std::vector<float>& x, const Segment& s) {
  const size_t frames = x.size() / 2;
  const size_t a = std::min(frames, static_cast<size_t>(std::max(0.0, s.from) * RATE));
  const size_t b = std::min(frames, static_cast<size_t>(std::max(0.0, s.to) * RATE));
  return std::span<const float>(x).subspan(2 * a, 2 * (b - a));
}

// -70 LUFS is the absolute gate of the loudness standard BS.1770. The -200 that percentile gives
// for no values prints as silent too.
std::string lu(double v) { return v < -70.0 ? "silent" : fmt::format("{:.1f}", v); }

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return -200.0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

struct Level {
  double p10, p50, p90, st_max, m_max, peak_db;
};

// Measures a stereo part. The short-term figures are percentiles over its windows, the maximum
// being the percentile at 1.0.
Level measure(std::span<const float> x) {
  Level l{};
  const std::vector<double> st = forge::short_term_lufs(x, 2);
  l.p10 = percentile(st, 0.1);
  l.p50 = percentile(st, 0.5);
  l.p90 = percentile(st, 0.9);
  l.st_max = percentile(st, 1.0);
  l.m_max = forge::momentary_max_lufs(x, 2);
  l.peak_db = forge::gain_to_db(forge::peak(x));
  return l;
}

std::string clock(double seconds) {
  // Rounds to tenths before splitting, so 59.96 s prints as 1:00.0 and not as 0:60.0. A mark that
  // was not set (-1) prints as 0:00.0.
  const int s = static_cast<int>(std::lround(std::max(0.0, seconds) * 10.0));
  return fmt::format("{}:{:02}.{}", s / 600, (s / 10) % 60, s % 10);
}

std::string share(double v) { return fmt::format("{:.1f}%", 100.0 * v); }

// The share of short-term windows over a segment where a is louder than b.
double louder_share(const std::vector<float>& a, const std::vector<float>& b, const Segment& s) {
  // Both lists come from the same stretch of recordings of equal length, so window i is the same
  // moment in each. A tie does not count as louder, and no windows give 0.
  const std::vector<double> sa = forge::short_term_lufs(part(a, s), 2), sb = forge::short_term_lufs(part(b, s), 2);
  const size_t n = std::min(sa.size(), sb.size());
  size_t louder = 0;
  for (size_t i = 0; i < n; ++i) louder += sa[i] > sb[i] ? 1 : 0;
  return n ? static_cast<double>(louder) / static_cast<double>(n) : 0.0;
}

// Game frames whose sound lies in the segment.
std::pair<size_t, size_t> frames_of(const Pass& p, const Segment& s) {
  // frame_end rises, so a binary search finds the first game frame that ends at or after t. The
  // result is used as a half-open range, so two segments that meet at a time neither share a frame
  // nor skip one.
  const auto at = [&](double t) {
    return static_cast<size_t>(std::lower_bound(p.frame_end.begin(), p.frame_end.end(),
                                                static_cast<size_t>(std::max(0.0, t) * RATE)) -
                               p.frame_end.begin());
  };
  return {at(s.from), at(s.to)};
}

// The flags are 0 or 1, so their sum is the number of frames that are on; an empty range gives 0.
double frame_share(const Pass& p, const std::vector<std::uint8_t>& flag, const Segment& s) {
  const auto [a, b] = frames_of(p, s);
  size_t on = 0;
  for (size_t f = a; f < b && f < flag.size(); ++f) on += flag[f];
  return b > a ? static_cast<double>(on) / static_cast<double>(b - a) : 0.0;
}

struct LimiterSum {
  std::uint64_t active = 0;
  double active_share = 0.0, deepest_db = 0.0;
  float peak = 0.0f;
};
// Adds up sound frames before dividing, instead of averaging the shares of game frames, because
// the blocks need not be equally long.
LimiterSum limiter_over(const Pass& p, const Segment& s) {
  const auto [a, b] = frames_of(p, s);
  LimiterSum sum;
  std::uint64_t frames = 0;
  // deepest is a gain, so smaller means a deeper cut and 1 means none: 0.5 comes out as about -6
  // dB.
  float deepest = 1.0f;
  for (size_t f = a; f < b && f < p.limiter.size(); ++f) {
    frames += p.limiter[f].frames;
    sum.active += p.limiter[f].active;
    deepest = std::min(deepest, p.limiter[f].deepest);
    sum.peak = std::max(sum.peak, p.limiter[f].peak);
  }
  sum.active_share = frames ? static_cast<double>(sum.active) / static_cast<double>(frames) : 0.0;
  sum.deepest_db = forge::gain_to_db(deepest);
  return sum;
}

// Where a track's lead sings (the leads' notes run from g4 to f6, with their
// first overtones): its strongest pitch is looked for here.
constexpr double LEAD_LOW_HZ = 370.0, LEAD_HIGH_HZ = 2500.0;

// Of the music's tonal frames (its strongest bin in the lead band 20 dB over
// the band's median), the share where the mix's strongest bin there is the
// same pitch (within half a semitone): the lead is not buried by the effects.
double lead_share(const std::vector<float>& music, const std::vector<float>& mix, const Segment& s) {
  // A window is 4096 frames and the next starts half a window on. Bin k stands for k * RATE / 4096
  // Hz, which is how the two band limits turn into lo and hi.
  constexpr size_t N = 4096, HOP = 2048;
  const std::span<const float> a = part(music, s), b = part(mix, s);
  const size_t frames = a.size() / 2, lo = static_cast<size_t>(LEAD_LOW_HZ * N / RATE),
               hi = static_cast<size_t>(LEAD_HIGH_HZ * N / RATE);
  size_t tonal = 0, kept = 0;
  std::vector<double> ma(N), mb(N), band;
  for (size_t at = 0; at + N <= frames; at += HOP) {
    for (size_t i = 0; i < N; ++i) {
      // A Hann window fades both ends of the block, so that a strong tone does not spill over the
      // band and raise the median it is measured against.
      const double w = 0.5 - 0.5 * std::cos(2.0 * forge::PI * static_cast<double>(i) / N);
      ma[i] = 0.5 * (a[2 * (at + i)] + a[2 * (at + i) + 1]) * w;
      mb[i] = 0.5 * (b[2 * (at + i)] + b[2 * (at + i) + 1]) * w;
    }
    const std::vector<double> pa = forge::power_spectrum(ma), pb = forge::power_spectrum(mb);
    band.assign(pa.begin() + static_cast<std::ptrdiff_t>(lo), pa.begin() + static_cast<std::ptrdiff_t>(hi));
    // The strongest bin has to be found before nth_element, which reorders band. lo is added
    // because band starts there, not at bin 0.
    const size_t ka = lo + static_cast<size_t>(std::max_element(band.begin(), band.end()) - band.begin());
    std::nth_element(band.begin(), band.begin() + static_cast<std::ptrdiff_t>(band.size() / 2), band.end());
    // These are powers, so a factor of 100 is 20 dB. The second test drops near silence, where the
    // loudest bin says nothing about a lead.
    if (pa[ka] < 100.0 * band[band.size() / 2] || pa[ka] < 1e-9) continue;
    ++tonal;
    // The mix is searched over the same bins, and the result counts from bin 0 as ka does, so the
    // two can be compared.
    const size_t kb = lo + static_cast<size_t>(std::max_element(pb.begin() + static_cast<std::ptrdiff_t>(lo),
                                                                pb.begin() + static_cast<std::ptrdiff_t>(hi)) -
                                               pb.begin() - static_cast<std::ptrdiff_t>(lo));
    // The distance in semitones is 12 * log2 of the ratio. From bin 100 to 102 it is 0.34 and the
    // lead is kept; to 103 it is 0.51 and it is lost.
    if (std::fabs(12.0 * std::log2(static_cast<double>(kb) / static_cast<double>(ka))) < 0.5) ++kept;
  }
  return tonal ? static_cast<double>(kept) / static_cast<double>(tonal) : 0.0;
}

}  // namespace

int play_report(const PlayOptions& o) {
  // Has to come before cues, which lists the effects of the package in force.
  if (!o.package.empty()) env::set_override("ZINT_PACKAGE_DIR", o.package.string());
  const std::vector<std::string> names = cues();
  const Pass mix = render_pass(o, names, false);
  const Pass fx = render_pass(o, names, true);
  // The subtraction below pairs sample with sample, so the same game and the same length are both
  // needed. If they differ the report stops, as the split would be noise.
  const bool same_run = mix.checksum == fx.checksum && mix.audio.size() == fx.audio.size();
  if (!same_run) {
    fmt::print(stderr, "mix_report: the run with the music muted is not the same run; no split\n");
    return 1;
  }
  // Music as the mix has it (ducked under the important effects): the mix less its effects.
  Pass music;
  // This pass has audio only. Figures per game frame, such as ducking and the limiter's work, are
  // read from mix instead.
  music.audio.resize(mix.audio.size());
  // Whatever differs between the two renders ends up in the music, the ducking included.
  for (size_t i = 0; i < mix.audio.size(); ++i) music.audio[i] = mix.audio[i] - fx.audio[i];

  const Marks& m = mix.marks;
  const double total = static_cast<double>(mix.audio.size() / 2) / RATE;
  const auto kills_at = [&](double t) {
    // Looks up the whole second below t, so 12.7 reads entry 12; a time past the last entry gets
    // the last count.
    return m.kills.empty() ? 0 : m.kills[std::min(m.kills.size() - 1, static_cast<size_t>(std::max(0.0, t)))];
  };

  std::vector<Segment> segments;
  // When the run's play was not marked, this segment is empty and the tables below pass over it or
  // print its note alone.
  segments.push_back({"title", 0.0, std::max(0.0, m.play), m.play > 0.5 ? "" : "the run starts at once"});
  // The busiest minute of play (most kills).
  Segment busy{"combat minute", std::max(0.0, m.play), std::min(total, std::max(0.0, m.play) + MINUTE), ""};
  // Starting at -1 lets even a minute without kills be chosen. The search moves by whole seconds
  // and needs a full minute of sound; in a shorter render busy keeps its first bounds. On a tie
  // the earliest minute stays.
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
    // Three seconds in all, about the length of one short-term window, starting just before the
    // choice opens.
    segments.push_back({"level-up", at - 0.5, at + 2.5, fmt::format("choice opens at {}", clock(at))});
  }
  if (m.warn >= 0.0)
    segments.push_back({"boss entry", m.warn - 0.5, m.warn + 8.0,
                        fmt::format("floor clears at {}, boss at {}", clock(m.warn), clock(m.boss))});
  // Must stay the last segment: the limiter table puts the hunt in just before it.
  segments.push_back({"whole render", 0.0, total, ""});

  fmt::print(
      "## The mix as the game plays it\n\n"
      "The real game, headless, seed {}: an autopilot waits {} s on the title, then starts, walks a\n"
      "square ({} s a side), takes the first card of every level-up and skips chest reveals after {} s;\n"
      "the first leg's hunt is held {} s, then its boss comes; the hero's health is held up, so foes\n"
      "crowd in and every hit still plays. The game's own\n"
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
  // The order of the rows in the first table; the WAV export at the end goes through the same list
  // and names its files by bus.
  const Row rows[] = {{"music", &music}, {"effects", &fx}, {"mix", &mix}};
  for (const Segment& s : segments) {
    // Too short to measure, so the row carries just the name and the note.
    if (s.to - s.from < 0.05) {
      fmt::print("| {} | | | | | | | | | | {} |\n", s.name, s.note);
      continue;
    }
    for (const Row& r : rows) {
      const Level l = measure(part(r.pass->audio, s));
      // The note stands once per segment, on its last row.
      const std::string note = r.pass == &mix ? s.note : "";
      fmt::print("| {} | {} | {} | {} | {} | {} | {} | {} | {} | {:.1f} | {} |\n", s.name, clock(s.from),
                 clock(s.to), r.bus, lu(l.p10), lu(l.p50), lu(l.p90), lu(l.st_max), lu(l.m_max), l.peak_db,
                 note);
    }
  }

  fmt::print(
      "\n| segment | effects over music: ST p10 | ST p50 | ST p90 | M max | effects louder |\n"
      "|---|---:|---:|---:|---:|---:|\n");
  for (const Segment& s : segments) {
    if (s.to - s.from < 0.05) continue;
    const Level a = measure(part(fx.audio, s)), b = measure(part(music.audio, s));
    // A difference from silence means nothing: against the -200 of an empty part it would print a
    // huge number, so a dash is shown.
    auto diff = [](double x, double y) {
      return x < -70.0 || y < -70.0 ? std::string("-") : fmt::format("{:+.1f}", x - y);
    };
    fmt::print("| {} | {} | {} | {} | {} | {} |\n", s.name, diff(a.p10, b.p10), diff(a.p50, b.p50),
               diff(a.p90, b.p90), diff(a.m_max, b.m_max), share(louder_share(fx.audio, music.audio, s)));
  }

  // Minute by minute through the run's play: does the music keep its place
  // as the crowd grows?
  const double play_end = m.warn >= 0.0 ? m.warn : m.end >= 0.0 ? m.end : total;
  fmt::print(
      "\n### Minute by minute\n\n"
      "From the run's start to the floor clearing for the boss. ST p50: the short-term median. Effects\n"
      "louder: the share of short-term windows where the effects are over the music. Lead: the share\n"
      "of the music's tonal frames (its strongest pitch, {:.0f} Hz to {:.0f} Hz, 20 dB over its band)\n"
      "where that pitch is still the strongest in the mix. Ducked: the share of frames the music is\n"
      "ducked. Limiter: the share of frames the master limiter cuts, and its deepest cut.\n\n"
      "| minute | kills | music ST p50 | effects ST p50 | effects over music | effects louder | mix ST p50 "
      "| lead | ducked | music < -25 | limiter | deepest cut dB |\n"
      "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n",
      LEAD_LOW_HZ, LEAD_HIGH_HZ);
  std::vector<Segment> minutes;
  // The last piece is cut at play_end and kept only if longer than 10 s: 135 s of play gives rows
  // of 60, 60 and 15 s, while 130 s gives two rows.
  for (double at = std::max(0.0, m.play); at + 10.0 < play_end; at += MINUTE)
    minutes.push_back({fmt::format("{}", minutes.size() + 1), at, std::min(play_end, at + MINUTE), ""});
  const Segment hunt{"hunt", std::max(0.0, m.play), play_end, ""};
  minutes.push_back(hunt);
  // The busiest minute is set beside the numbered ones under its own name; it need not line up
  // with any of them.
  minutes.push_back(busy);
  for (const Segment& s : minutes) {
    const Level a = measure(part(music.audio, s)), b = measure(part(fx.audio, s)), c = measure(part(mix.audio, s));
    const std::vector<double> st = forge::short_term_lufs(part(music.audio, s), 2);
    // The share of short-term windows in which the music falls below -25 LUFS; the column music <
    // -25 shows it.
    const double quiet =
        st.empty() ? 0.0
                   : static_cast<double>(std::count_if(st.begin(), st.end(), [](double v) { return v < -25.0; })) /
                         static_cast<double>(st.size());
    const LimiterSum lim = limiter_over(mix, s);
    fmt::print("| {} | {} | {} | {} | {:+.1f} | {} | {} | {} | {} | {} | {} | {:.1f} |\n", s.name,
               kills_at(s.to) - kills_at(s.from), lu(a.p50), lu(b.p50), b.p50 - a.p50,
               share(louder_share(fx.audio, music.audio, s)), lu(c.p50), share(lead_share(music.audio, mix.audio, s)),
               share(frame_share(mix, mix.ducked, s)), share(quiet), share(lim.active_share), lim.deepest_db);
  }

  // What the crowd is made of: plays of each effect in the busiest minute.
  {
    const auto [a, b] = frames_of(mix, busy);
    std::vector<std::pair<int, std::string>> plays;
    for (size_t i = 0; i < names.size(); ++i) {
      // A play is seen as a rise in the voices sounding from one frame to the next: counts 1, 3,
      // 3, 2, 3 hold two starts and then one. The loop begins at frame 1 at the earliest, as it
      // looks one back. A voice that ends in the frame where another starts hides that start.
      int n = 0;
      for (size_t f = std::max<size_t>(a, 1); f < b && f < mix.sounding.size(); ++f)
        n += std::max(0, mix.sounding[f][i] - mix.sounding[f - 1][i]);
      if (n > 0) plays.emplace_back(n, names[i]);
    }
    std::sort(plays.begin(), plays.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    std::string line;
    // Sorted by count, so these are the twelve played most.
    for (size_t i = 0; i < plays.size() && i < 12; ++i)
      line += fmt::format("{}{} {}", line.empty() ? "" : ", ", plays[i].second, plays[i].first);
    fmt::print("\nPlays in the busiest minute (voices started): {}.\n", line.empty() ? "none" : line);
  }

  // The master bus: the trim, then the limiter.
  fmt::print(
      "\n### Master limiter\n\n"
      "The bus after its {:+.1f} dB trim: the loudest sample before the limiter, the share of frames the\n"
      "limiter cuts and its deepest cut.\n\n"
      "| segment | bus peak dBFS | frames cut | share | deepest cut dB |\n|---|---:|---:|---:|---:|\n",
      audio::Mixer::MASTER_DB);
  std::vector<Segment> lim_segments = segments;
  // Goes in just before the last entry, so the whole render still closes the table.
  lim_segments.insert(lim_segments.end() - 1, hunt);
  for (const Segment& s : lim_segments) {
    if (s.to - s.from < 0.05) continue;
    const LimiterSum lim = limiter_over(mix, s);
    // The peak is taken ahead of the limiter, so it can be above 0 dBFS.
    fmt::print("| {} | {:+.1f} | {} | {} | {:.1f} |\n", s.name, forge::gain_to_db(lim.peak), lim.active,
               share(lim.active_share), lim.deepest_db);
  }

  // What piles up where the limiter cuts deepest.
  const auto deepest = std::min_element(mix.limiter.begin(), mix.limiter.end(),
                                        [](const auto& x, const auto& y) { return x.deepest < y.deepest; });
  // Left out when the limiter made no cut in its deepest frame. Where several frames are equally
  // deep, the first is shown.
  if (deepest != mix.limiter.end() && deepest->active > 0) {
    // The place in limiter is the game frame, which serves as the index into sounding and
    // frame_end as well.
    const size_t f = static_cast<size_t>(deepest - mix.limiter.begin());
    std::string playing;
    for (size_t i = 0; i < names.size(); ++i)
      if (const int n = mix.sounding[f][i]; n > 0)
        playing += fmt::format("{}{}{}", playing.empty() ? "" : ", ", names[i], n > 1 ? fmt::format(" x{}", n) : "");
    fmt::print("\nThe deepest cut, at {}: effects sounding (voices): {}.\n",
               clock(static_cast<double>(mix.frame_end[f]) / RATE), playing.empty() ? "none" : playing);
  }

  // Each track as a phone plays it: the music bus through the 300 Hz high-pass.
  fmt::print(
      "\n### Tracks through a phone\n\n"
      "The music bus over the span each track plays, on two speakers and through a 300 Hz high-pass\n"
      "(4th-order Butterworth), with the effects beside it.\n\n"
      "| track | span | music LUFS | music phone | drop | effects LUFS | effects phone | drop |\n"
      "|---|---|---:|---:|---:|---:|---:|---:|\n");
  struct TrackSpan {
    const char* track;
    Segment s;
  };
  // The first segment is the title and stands for the menu track; the hunt stands for the run's
  // track.
  std::vector<TrackSpan> spans{{"bgm_menu", segments.front()}, {"bgm_run", hunt}};
  // Begins a second after the boss arrives and runs to the run's end, or to the end of the
  // recording if the run was not over.
  if (m.boss >= 0.0) spans.push_back({"bgm_boss", {"boss fight", m.boss + 1.0, m.end >= 0.0 ? m.end : total, ""}});
  for (const TrackSpan& t : spans) {
    if (t.s.to - t.s.from < 3.0) continue;
    auto phone = [&](const std::vector<float>& x) {
      const std::span<const float> p = part(x, t.s);
      // The same part is measured before and after the filter, so the drop in the table is what
      // the small speaker loses.
      const double full = forge::integrated_lufs(p, 2), hp = forge::integrated_lufs(forge::phone_speaker(p, 2), 2);
      return std::pair{full, hp};
    };
    const auto [mf, mp] = phone(music.audio);
    const auto [ef, ep] = phone(fx.audio);
    fmt::print("| {} | {} {}-{} | {} | {} | {:.1f} | {} | {} | {:.1f} |\n", t.track, t.s.name, clock(t.s.from),
               clock(t.s.to), lu(mf), lu(mp), mf - mp, lu(ef), lu(ep), ef - ep);
  }

  // The hero's hurt against what it must cut through.
  const auto hurt_at = std::find(names.begin(), names.end(), "pip_hurt");
  // The whole section is left out when the package has no such cue.
  if (hurt_at != names.end()) {
    const size_t hi = static_cast<size_t>(hurt_at - names.begin());
    const forge::Decoded hurt = forge::read_wav((io::package_dir() / "assets/audio/sfx/sfx_pip_hurt.wav").string());
    // What one play should measure in the mix: the file's loudest 400 ms, plus 3 dB for a mono
    // sound on two speakers, plus the bus trim. A file at -20 LUFS is heard at -17 before the
    // trim.
    const double heard = forge::momentary_max_lufs(hurt.x, 1) + forge::MONO_ON_TWO_DB + audio::Mixer::MASTER_DB;
    std::vector<double> margins;
    for (size_t f = 1; f < mix.sounding.size(); ++f) {
      // A play starts where the number of sounding voices goes up, as in the count of plays above.
      if (mix.sounding[f][hi] <= mix.sounding[f - 1][hi]) continue;
      // The end of the frame before is the start of this one, where the new voice comes in.
      const double at = static_cast<double>(mix.frame_end[f - 1]) / RATE;
      // The window below reaches 0.4 s back, and this keeps it whole at the start of the
      // recording.
      if (at < 0.5) continue;
      // The window stops where the new voice starts, so the hurt sound is not measured against
      // itself.
      const double before = forge::momentary_max_lufs(part(mix.audio, {"", at - 0.4, at, ""}), 2);
      // Positive when the hurt is louder than the mix it comes in over: -17 against -21 is a
      // margin of 4 LU.
      margins.push_back(heard - before);
    }
    fmt::print("\n### The hero hurt\n\n");
    if (margins.empty()) {
      fmt::print("pip_hurt never plays.\n");
    } else {
      const double over3 = static_cast<double>(std::count_if(margins.begin(), margins.end(),
                                                             [](double v) { return v >= 3.0; })) /
                           static_cast<double>(margins.size());
      fmt::print(
          "pip_hurt heard at {:.1f} LUFS (its loudest 400 ms at the call's 0 dB, through the bus trim)\n"
          "against the mix's 400 ms before each play: {} plays; margin p10 {:+.1f}, median {:+.1f}, p90\n"
          "{:+.1f} LU; at least 3 LU over in {}.\n",
          heard, margins.size(), percentile(margins, 0.1), percentile(margins, 0.5), percentile(margins, 0.9),
          share(over3));
    }
  }

  // Done last, so the report is already printed when a file cannot be written; the return value is
  // then 1 all the same.
  if (!o.wav_dir.empty()) {
    std::error_code ec;
    fs::create_directories(o.wav_dir, ec);
    for (const Row& r : rows) {
      const fs::path path = o.wav_dir / fmt::format("{}.wav", r.bus);
      std::string error;
      if (!forge::write_file(path.string(), forge::wav_bytes(r.pass->audio, 2, RATE), error)) {
        fmt::print(stderr, "{}: {}\n", path.string(), error);
        return 1;
      }
    }
    fmt::print("\nBuses written to {}: mix.wav, effects.wav, music.wav (16-bit stereo, {} Hz).\n",
               o.wav_dir.string(), RATE);
  }
  return 0;
}

}  // namespace zint::mix_report
