#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/rng.h"
#include "engine/scene/node.h"

namespace zint::audio {
class Clip;
class Mixer;
class Player;
}  // namespace zint::audio

namespace zint {

// The game's one audio node. Every component plays through the static
// operations, which do nothing while no Sound node is in the tree (except
// muted/set_muted, which work on the shared mutes kept in settings.json).
//
// Effects: packaged "assets/audio/sfx/sfx_<cue>.wav", pooled per cue.
// Music and stingers: "assets/audio/bgm/<name>.ogg"; a track's optional quiet
// layer is "<name>_bed.ogg". Cue and track names are [a-z0-9_] only, since
// they become file names; any other name is silent (and logged once).
//
// All timing (gaps, the gem ladder, fades, ducking, delayed starts) runs on
// the node's own clock, advanced by process(dt) in every run state.
class Sound : public Node {
 public:
  static constexpr int VOICES = 6;
  static constexpr double MUSIC_DB = -3.0;
  static constexpr double SFX_DB = 0.0;
  static constexpr double DUCK_DB = -6.0;
  static constexpr double PAUSE_DB = -10.0;
  static constexpr double FADE = 0.6;
  static constexpr double BED_FADE = 0.4;
  static constexpr double SILENT = -60.0;
  static constexpr double DUCK_DOWN_DB_PER_S = 60.0;
  static constexpr double DUCK_UP_DB_PER_S = 12.0;
  static constexpr double GEM_RESET = 0.35;  // a longer pause starts the ladder again
  static constexpr double GEM_MIN = 0.045;   // closer gems are silent
  static constexpr int GEM_STEPS = 5;

  static constexpr std::string_view SETTINGS_FILE = "settings.json";

  struct Mutes {
    bool sfx = false;
    bool music = false;
  };
  // settings.json: {"mute_sfx": bool, "mute_music": bool, ...other keys kept}.
  // Anything but an object counts as empty (both unmuted).
  static Mutes parse_settings(std::string_view text);
  // The file's text with "mute_<kind>" set; the other keys stay as they are.
  static std::string settings_with(std::string_view text, std::string_view kind, bool on);

  explicit Sound(audio::Mixer& mixer);
  ~Sound() override;

  // How one effect plays: its level against SFX_DB, the least time since the
  // last play of its group (a louder stream of the same cue is one sound),
  // a random pitch spread of +-jitter, and the group (default: the cue).
  struct PlayOptions {
    double db = 0.0;
    double gap = 0.0;
    double jitter = 0.0;
    std::string_view group = {};
  };

  static void play(std::string_view name);
  static void play(std::string_view name, const PlayOptions& opts);
  static void hit();
  static void death();
  static void gem();
  static void music(std::string_view name, double delay = 0.0);
  static void stinger(std::string_view name);
  static void bed(bool on);
  static void duck(double seconds);
  static void paused(bool on);
  static bool muted(std::string_view kind);
  static void set_muted(std::string_view kind, bool on);

  static Sound* instance();

  // Read-only state, for tests.
  const audio::Player* music_player() const { return _music.get(); }
  const audio::Player* bed_player() const { return _bed.get(); }
  std::size_t fading_count() const { return _fading.size(); }
  const audio::Player* fading_track(std::size_t i) const;
  const audio::Player* fading_bed(std::size_t i) const;
  // The pool of players kept for an effect cue (empty when never played).
  std::span<const std::unique_ptr<audio::Player>> voices(std::string_view name) const;
  std::size_t stinger_count() const { return _stingers.size(); }
  const audio::Player* stinger_player(std::size_t i) const;
  const std::string& music_name() const { return _music_name; }
  bool start_pending() const { return _next_pending; }
  double clock() const { return _clock; }
  double duck_db() const { return _duck; }
  double bed_mix() const { return _bed_k; }
  int gem_step() const { return _gem_step; }
  bool away() const { return _away; }

  void enter_tree() override;
  void exit_tree() override;
  void process(double dt) override;
  void focus_changed(bool focused) override;

 private:
  using ClipPtr = std::shared_ptr<const audio::Clip>;
  using PlayerPtr = std::unique_ptr<audio::Player>;

  struct Effect {
    ClipPtr clip;  // null: the file is missing (looked up once)
    std::vector<PlayerPtr> voices;
  };
  struct Fading {
    PlayerPtr track;
    double k = 0.0;  // its fade level, falling to 0
    PlayerPtr bed;
    double b = 0.0;  // its bed mix
  };

  void do_play(std::string_view name, PlayOptions opts);
  void do_gem();
  void do_music(std::string_view name, double delay);
  void do_stinger(std::string_view name);
  void start_track();
  void apply_mute(bool music, bool on);
  void set_away(bool away);
  void apply_levels(audio::Player* track, audio::Player* bed, double k, double b) const;
  // A music-folder file, loaded once; null when missing (an optional one,
  // such as a bed layer, is not logged as missing).
  ClipPtr stream(const std::string& rel, bool optional = false);
  static void write_setting(std::string_view kind, bool on);

  static Sound* _i;
  static Mutes _mute;

  audio::Mixer& _mixer;
  Rng _rng{0x5017'0d5eULL};                              // variety only: never the gameplay generator
  std::map<std::string, ClipPtr, std::less<>> _streams;  // music folder path -> clip (null: missing)
  std::map<std::string, Effect, std::less<>> _voices;    // cue -> its file and players
  std::map<std::string, double, std::less<>> _last;      // throttle group -> last accepted play
  double _clock = 0.0;

  PlayerPtr _music;
  PlayerPtr _bed;
  std::string _music_name;
  double _music_k = 0.0;
  bool _bed_on = false;
  double _bed_k = 0.0;
  bool _next_pending = false;  // the wanted track starts at _next_at
  double _next_at = 0.0;
  std::vector<Fading> _fading;
  double _duck_until = 0.0;
  double _duck = 0.0;
  bool _paused = false;
  bool _away = false;
  std::vector<PlayerPtr> _stingers;
  int _gem_step = 0;
  double _gem_t = -9.0;
};

}  // namespace zint
