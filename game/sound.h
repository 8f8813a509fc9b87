#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/rng.h"
#include "engine/scene/node.h"

namespace zint::audio {
class Mixer;
class Player;
}  // namespace zint::audio

namespace zint {

// The game's one audio node. Every component plays through the static
// operations, which do nothing while no Sound node is in the tree (except
// muted/set_muted, which work on the shared mutes).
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

  explicit Sound(audio::Mixer& mixer);
  ~Sound() override;

  static void play(std::string_view name, double db = 0.0, double gap = 0.0, double jitter = 0.0,
                   std::string_view group = "");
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

  void enter_tree() override;
  void exit_tree() override;
  void process(double dt) override;
  void focus_changed(bool focused) override;
};

}  // namespace zint
