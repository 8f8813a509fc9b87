/*
 * Turns play requests from the rest of the game into players on the mixer. An effect passes the
 * mute, name and gap checks and then takes an idle voice from its cue's pool, while a music change
 * hands the current track to a fading list and starts the next one from silence. The calls mostly
 * set targets and deadlines; process() advances the clock and moves fades, bed mix and ducking
 * towards them, so levels change only while it is being called. Mutes are static and are written
 * to disk when changed, with or without a node.
 */
#include "game/sound.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio.h"
#include "engine/core/banned.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/os/page_bridge.h"

namespace zint {

Sound* Sound::_i = nullptr;
Sound::Mutes Sound::_mute;

namespace {

constexpr std::string_view SFX_DIR = "assets/audio/sfx/";
constexpr std::string_view BGM_DIR = "assets/audio/bgm/";
// With the clock starting at 0, the first play of a group sees 0 - (-9) = 9 seconds since the last
// one, so any gap up to 9 s lets it through.
constexpr double NEVER = -9.0;  // the last time of a group that never played

// Effects that lower the music while they sound, with how long.
struct Important {
  std::string_view name;
  double seconds;
};
// Matched against the cue name, not its throttle group, so a new entry must be spelled as the cue
// passed to play().
constexpr Important IMPORTANT[] = {
    {"level_up", 1.2},   {"chest_open", 0.8},  {"chest_reveal", 1.2},  {"star", 1.0},     {"candle_lit", 0.6},
    {"card_pick", 0.6},  {"boss_appear", 1.2}, {"boss_defeated", 1.8}, {"pip_hurt", 0.4}, {"pip_death", 2.0},
    {"start_bell", 0.8}, {"start_go", 0.6},    {"paw_coin", 0.4},
};

constexpr std::string_view HIT[] = {"enemy_hit_1", "enemy_hit_2", "enemy_hit_3"};
constexpr std::string_view DEATH[] = {"enemy_death_1", "enemy_death_2", "enemy_death_3"};
// In ladder order: do_gem() indexes this with the step less one, so it needs at least GEM_STEPS
// entries.
constexpr std::string_view GEM[] = {"gem_1", "gem_2", "gem_3", "gem_4", "gem_5"};

// Names come from data (boss cries) and so from packs: they must stay plain
// file names inside the audio folders.
bool valid_name(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// True means the caller must stop. The log key holds both the kind and the name, so a bad name
// asked for on many frames is reported once per kind.
bool refuse(std::string_view what, std::string_view name) {
  if (valid_name(name)) return false;
  std::string key = "sound-name:";
  key.append(what).append(":").append(name);
  log::warn_once(key, "sound: refused {} name \"{}\" (only a-z, 0-9 and _)", what, name);
  return true;
}

// Turns a linear level into decibels: 1 gives 0, 0.5 about -6 and 0.001 exactly -60, which is
// SILENT, so the cut-off causes no jump. It also keeps zero and negative levels away from the
// logarithm.
double level(double x) { return x <= 0.001 ? Sound::SILENT : 20.0 * std::log10(x); }

// Moves v by at most step and stops on the target without overshooting; step must not be negative.
double toward(double v, double target, double step) {
  return v < target ? std::min(target, v + step) : std::max(target, v - step);
}

}  // namespace

// ---- settings.json

Sound::Mutes Sound::parse_settings(std::string_view text) {
  Mutes m;
  Json obj;
  if (!jr::parse_object(text, obj)) return m;
  m.sfx = jr::boolean(obj, "mute_sfx", false);
  m.music = jr::boolean(obj, "mute_music", false);
  return m;
}

std::string Sound::settings_with(std::string_view text, std::string_view kind, bool on) {
  Json obj;
  if (!jr::parse_object(text, obj)) obj = Json::object();
  std::string key = "mute_";
  key.append(kind);
  obj[key] = on;
  return jr::dump(obj);
}

// Reads the file again before writing so that keys owned by other code survive the change.
void Sound::write_setting(std::string_view kind, bool on) {
  const io::ReadResult r = io::read_user(SETTINGS_FILE);
  if (r.ok()) {
    Json probe;
    if (!jr::parse_object(r.bytes, probe))
      log::warn("sound: {} is not a settings object; rewriting it", SETTINGS_FILE);
  } else if (r.status != io::ReadStatus::Missing) {
    // Too large, a link or a folder: kept aside unread; a link's target is
    // never written through.
    log::warn("sound: {} could not be read; keeping it aside and writing a new one", SETTINGS_FILE);
    io::keep_aside_user(SETTINGS_FILE, r);
  }
  // A failed write leaves the old file whole (and is logged by the file
  // layer); the mute holds in memory until the program ends.
  if (!io::write_user(SETTINGS_FILE, settings_with(r.ok() ? std::string_view(r.bytes) : "", kind, on)))
    log::warn("sound: could not write {}; the {} mute holds until the game ends", SETTINGS_FILE, kind);
}

// ---- life

Sound::Sound(audio::Mixer& mixer) : Node("Sound"), _mixer(mixer) {
  // Fades, ducking and delayed starts go on while the run is paused.
  pause_mode = PauseMode::Always;
}

// Covers a node destroyed while still registered. The comparison leaves the pointer alone when
// another node has since taken over.
Sound::~Sound() {
  if (_i == this) _i = nullptr;
}

Sound* Sound::instance() { return _i; }

// The node that entered last receives the static calls. The mutes are read from disk again here,
// before the page is told about the music mute.
void Sound::enter_tree() {
  _i = this;
  const io::ReadResult r = io::read_user(SETTINGS_FILE);
  _mute = r.ok() ? parse_settings(r.bytes) : Mutes{};
  if (r.ok()) {
    Json probe;
    if (!jr::parse_object(r.bytes, probe))
      log::warn("sound: {} is not a settings object; both unmuted", SETTINGS_FILE);
  } else if (r.status != io::ReadStatus::Missing) {
    log::warn("sound: {} could not be read; both unmuted", SETTINGS_FILE);
  }
  os::page_audio_mode(_mute.music);
}

void Sound::exit_tree() {
  if (_i == this) _i = nullptr;
}

// Null results are cached too, so a missing file is looked up once. The path alone is the key, so
// the first request decides whether a missing file was treated as optional.
Sound::ClipPtr Sound::stream(const std::string& rel, bool optional) {
  auto it = _streams.find(rel);
  if (it != _streams.end()) return it->second;
  ClipPtr clip = (optional && !io::package_exists(rel)) ? nullptr : audio::load_package(rel);
  _streams.emplace(rel, clip);
  return clip;
}

// ---- the facade

void Sound::play(std::string_view name) { play(name, PlayOptions{}); }

void Sound::play(std::string_view name, const PlayOptions& opts) {
  if (_i) _i->do_play(name, opts);
}

// The three variants share one group, so the gap holds across them: with enemy_hit_1 at 2.00 s,
// enemy_hit_3 at 2.03 s is dropped.
void Sound::hit() {
  if (_i)
    _i->do_play(HIT[_i->_rng.range_int(0, 2)], {.db = -2.0, .gap = 0.05, .jitter = 0.05, .group = "hit"});
}

void Sound::death() {
  if (_i)
    _i->do_play(DEATH[_i->_rng.range_int(0, 2)], {.db = -2.0, .gap = 0.06, .jitter = 0.05, .group = "death"});
}

void Sound::gem() {
  if (_i) _i->do_gem();
}

void Sound::music(std::string_view name, double delay) {
  if (_i) _i->do_music(name, delay);
}

void Sound::stinger(std::string_view name) {
  if (_i) _i->do_stinger(name);
}

// Records the wish only; process() crossfades towards it, and start_track() reads it for a new
// track's first mix.
void Sound::bed(bool on) {
  if (_i) _i->_bed_on = on;
}

// Can only extend the ducking: at clock 10 with an end at 12, a request for 1 s leaves 12 in
// place. An infinite time is ignored, as it would hold the music down for good.
void Sound::duck(double seconds) {
  if (_i && std::isfinite(seconds)) _i->_duck_until = std::max(_i->_duck_until, _i->_clock + seconds);
}

void Sound::paused(bool on) {
  if (_i) _i->_paused = on;
}

bool Sound::muted(std::string_view kind) {
  if (kind == "sfx") return _mute.sfx;
  if (kind == "music") return _mute.music;
  return false;
}

void Sound::set_muted(std::string_view kind, bool on) {
  const bool is_music = kind == "music";
  if (!is_music && kind != "sfx") {
    log::warn_once("sound-mute-kind", "sound: ignoring a mute of unknown kind \"{}\"", kind);
    return;
  }
  bool& slot = is_music ? _mute.music : _mute.sfx;
  // An unchanged mute must not restart music or rewrite the file.
  if (slot == on) return;
  // Set before apply_mute(), because start_track() checks this flag and would refuse to start the
  // music on an unmute.
  slot = on;
  if (_i) _i->apply_mute(is_music, on);
  if (is_music) os::page_audio_mode(on);
  write_setting(kind, on);
}

// ---- effects

void Sound::do_play(std::string_view name, PlayOptions opts) {
  if (_mute.sfx || _away) return;
  if (refuse("effect", name)) return;
  const std::string_view group = opts.group.empty() ? name : opts.group;
  auto last = _last.find(group);
  if (opts.gap > 0.0 && _clock - (last == _last.end() ? NEVER : last->second) < opts.gap) return;

  auto fx = _voices.find(name);
  if (fx == _voices.end()) {
    Effect e;
    std::string rel(SFX_DIR);
    rel.append("sfx_").append(name).append(".wav");
    e.clip = audio::load_package(rel);  // a missing or bad file is logged there, once
    // The pool never outgrows this reservation, so its storage does not move and a span handed out
    // by voices() keeps pointing at live players.
    e.voices.reserve(VOICES);
    fx = _voices.emplace(std::string(name), std::move(e)).first;
  }
  // The entry stays in the map with a null clip, so later plays stop here without another load and
  // without touching the gap.
  if (!fx->second.clip) return;

  // From here the play counts for the gap, even when no voice is free.
  if (last == _last.end()) last = _last.emplace(std::string(group), _clock).first;
  last->second = _clock;

  audio::Player* voice = nullptr;
  for (const PlayerPtr& p : fx->second.voices)
    if (!p->is_playing()) {
      voice = p.get();
      break;
    }
  if (!voice) {
    // A seventh overlapping request is dropped rather than cutting one off.
    if (static_cast<int>(fx->second.voices.size()) >= VOICES) return;
    PlayerPtr p = _mixer.create_player(fx->second.clip);
    if (!p) return;
    voice = p.get();
    fx->second.voices.push_back(std::move(p));
  }

  // Volume and pitch are set on each play because a reused voice may have carried other options
  // last time.
  voice->set_volume_db(SFX_DB + opts.db);
  // Reached only once a voice was found, so a dropped effect does not lower the music.
  for (const Important& imp : IMPORTANT)
    if (imp.name == name) _duck_until = std::max(_duck_until, _clock + imp.seconds);
  // A jitter of 0.05 gives a pitch factor between 0.95 and 1.05.
  voice->set_pitch(opts.jitter > 0.0 ? 1.0 + _rng.range(-opts.jitter, opts.jitter) : 1.0);
  voice->play();
}

// Gems 0.1 s apart climb gem_1 to gem_5 and then stay on gem_5; a wait over 0.35 s starts again at
// gem_1. One arriving within 0.045 s neither sounds nor moves _gem_t, so a dense stream still
// plays at intervals.
void Sound::do_gem() {
  const double since = _clock - _gem_t;
  if (since > GEM_RESET) _gem_step = 0;
  if (since < GEM_MIN) return;
  _gem_t = _clock;
  _gem_step = std::min(_gem_step + 1, GEM_STEPS);
  do_play(GEM[_gem_step - 1], {.db = -3.0, .group = "gem"});
}

// ---- music

void Sound::do_music(std::string_view name, double delay) {
  if (!name.empty() && refuse("music", name)) return;
  // The wanted track already: it plays on, or its delayed start stays set
  // (cancelling first would leave silence until the next change).
  if (name == _music_name) return;
  // A new choice, including the empty name that stops the music, cancels the delayed start of the
  // previous one.
  _next_pending = false;
  if (_music) {
    // The current fade level and bed mix go along, so a track replaced halfway through its fade-in
    // falls from there instead of jumping to full.
    _fading.push_back(Fading{std::move(_music), _music_k, std::move(_bed), _bed_k});
    _music.reset();
    _bed.reset();
  }
  // Kept even when the music is muted, so that unmuting can start the wanted track.
  _music_name.assign(name);
  if (name.empty()) return;
  if (std::isfinite(delay) && delay > 0.0) {
    _next_pending = true;
    _next_at = _clock + delay;
  } else {
    start_track();
  }
}

void Sound::start_track() {
  if (_mute.music || _music_name.empty()) return;
  ClipPtr clip = stream(std::string(BGM_DIR) + _music_name + ".ogg");
  if (!clip) return;
  PlayerPtr track = _mixer.create_player(clip);
  if (!track) return;
  track->set_loop(true);
  // Silent until process() applies the first fade step; otherwise the track could be heard at full
  // level before its fade-in.
  track->set_volume_db(SILENT);
  PlayerPtr bed;
  const std::string bed_rel = std::string(BGM_DIR) + _music_name + "_bed.ogg";
  if (ClipPtr bed_clip = stream(bed_rel, /*optional=*/true)) {
    bed = _mixer.create_player(bed_clip);
    if (bed) {
      bed->set_loop(true);
      bed->set_volume_db(SILENT);
    }
  }
  // The two layers are started in one call because process() crossfades between them, which needs
  // them in step.
  if (bed)
    _mixer.play_together(*track, *bed);
  else
    track->play();
  _music_k = 0.0;
  // A track without a bed layer always sits at mix 0.
  _bed_k = (_bed_on && bed) ? 1.0 : 0.0;
  // A track started while the game is out of focus is held at once; set_away(false) then releases
  // it with the others.
  if (_away) {
    track->set_paused(true);
    if (bed) bed->set_paused(true);
  }
  _music = std::move(track);
  _bed = std::move(bed);
}

void Sound::do_stinger(std::string_view name) {
  if (_mute.music || _away) return;
  if (refuse("stinger", name)) return;
  ClipPtr clip = stream(std::string(BGM_DIR) + std::string(name) + ".ogg");
  if (!clip) return;
  PlayerPtr p = _mixer.create_player(clip);
  if (!p) return;
  p->set_loop(false);
  p->set_volume_db(0.0);
  p->play();
  // Read before the move below, which leaves p null.
  const double length = p->length_seconds();
  _stingers.push_back(std::move(p));
  // The music stays lowered for half the stinger: a 4 s clip ducks for 2 s, then the level climbs
  // back under its tail.
  duck(length / 2.0);
}

// ---- mutes and focus

void Sound::apply_mute(bool is_music, bool on) {
  if (!is_music) {
    // Voices are stopped but kept, so the pools are ready when effects are unmuted.
    if (on)
      for (auto& [name, fx] : _voices)
        for (PlayerPtr& p : fx.voices) p->stop();
    return;
  }
  if (on) {
    _music.reset();
    _bed.reset();
    _stingers.clear();
    _fading.clear();
  } else if (!_music_name.empty() && !_next_pending && !_music) {
    start_track();  // from its beginning, with a fresh fade-in
  }
}

void Sound::focus_changed(bool focused) { set_away(!focused); }

void Sound::set_away(bool away) {
  if (_away == away) return;
  _away = away;
  // Paused in place: coming back resumes each player where it stopped.
  auto each = [away](audio::Player* p) {
    if (p) p->set_paused(away);
  };
  for (auto& [name, fx] : _voices)
    for (PlayerPtr& p : fx.voices) each(p.get());
  each(_music.get());
  each(_bed.get());
  for (Fading& f : _fading) {
    each(f.track.get());
    each(f.bed.get());
  }
  for (PlayerPtr& p : _stingers) each(p.get());
}

// ---- the frame

void Sound::apply_levels(audio::Player* track, audio::Player* bed, double k, double b) const {
  // Main layer and bed share the fade level k by the mix b. With k = 1, b = 0.25 and no ducking,
  // the main layer gets about -2.5 - 3 = -5.5 dB and the bed about -12 - 3 = -15 dB.
  if (track) track->set_volume_db(level(k * (1.0 - b)) + MUSIC_DB + _duck);
  if (bed) bed->set_volume_db(level(k * b) + MUSIC_DB + _duck);
}

void Sound::process(double dt) {
  // A bad frame time counts as zero, so the clock never runs backwards or becomes NaN, which would
  // break the deadlines compared with it.
  if (!std::isfinite(dt) || dt < 0.0) dt = 0.0;
  _clock += dt;

  if (_next_pending && _clock >= _next_at) {
    _next_pending = false;
    start_track();
  }

  // Ducking and pause add up: both together aim for -16 dB.
  const double target = (_clock < _duck_until ? DUCK_DB : 0.0) + (_paused ? PAUSE_DB : 0.0);
  // Falls quickly and recovers slowly: the 6 dB duck takes 0.1 s to reach and 0.5 s to undo.
  _duck = toward(_duck, target, (target < _duck ? DUCK_DOWN_DB_PER_S : DUCK_UP_DB_PER_S) * dt);

  _bed_k = toward(_bed_k, (_bed_on && _bed) ? 1.0 : 0.0, dt / BED_FADE);
  _music_k = std::min(1.0, _music_k + dt / FADE);
  apply_levels(_music.get(), _bed.get(), _music_k, _bed_k);

  for (std::size_t i = 0; i < _fading.size();) {
    Fading& f = _fading[i];
    f.k -= dt / FADE;
    // Erasing destroys the player and shifts the next entry into slot i, so f must not be used
    // afterwards and i is not advanced.
    if (f.k <= 0.0) {
      _fading.erase(_fading.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    apply_levels(f.track.get(), f.bed.get(), f.k, f.b);
    ++i;
  }

  for (std::size_t i = 0; i < _stingers.size();) {
    if (!_stingers[i]->is_playing()) {
      _stingers.erase(_stingers.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    ++i;
  }
}

// ---- test views

const audio::Player* Sound::fading_track(std::size_t i) const {
  return i < _fading.size() ? _fading[i].track.get() : nullptr;
}

const audio::Player* Sound::fading_bed(std::size_t i) const {
  return i < _fading.size() ? _fading[i].bed.get() : nullptr;
}

// The span covers the pool as it stands now; voices added by later plays are not in it.
std::span<const std::unique_ptr<audio::Player>> Sound::voices(std::string_view name) const {
  auto it = _voices.find(name);
  if (it == _voices.end()) return {};
  return {it->second.voices.data(), it->second.voices.size()};
}

const audio::Player* Sound::stinger_player(std::size_t i) const {
  return i < _stingers.size() ? _stingers[i].get() : nullptr;
}

}  // namespace zint
