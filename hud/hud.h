#pragma once
// The UI layer: every screen and overlay of the game. Until the screens
// exist this is a stand-in that keeps the game playable: showing the title
// starts a run straight away.
#include <string_view>

#include "engine/core/json_read.h"
#include "engine/scene/node.h"
#include "engine/scene/signal.h"

namespace zint {

class Game;
struct ChestItem;

class Hud : public Node {
 public:
  explicit Hud(Game& game);

  Game& game;

  Signal<> start_pressed;
  Signal<> pause_pressed;
  Signal<> resume_pressed;
  Signal<int> choice_picked;
  Signal<> menu_pressed;

  // The stand-in title starts a run on the next frame; tests that drive the
  // state machine themselves turn it off.
  bool autostart = true;

  void show_title();
  void show_brief();
  void show_play();
  void show_pause();
  void show_over(bool won, const Json& result);
  void play_level_up(int level, const Json& cards);
  void pick_card(int i);
  bool is_level_animating() const;
  void play_chest(const ChestItem& item, bool rare, double seconds);
  void skip_chest();
  void update_hud();
  void render_slots();
  void reset_run();
  void star_earned(int i);
  void show_event(std::string_view text);
  void refresh_home_stage();
};

}  // namespace zint
