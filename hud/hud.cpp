#include "hud/hud.h"

#include "engine/core/banned.h"
#include "game/game.h"

namespace zint {

Hud::Hud(Game& g) : Node("Hud"), game(g) {}

void Hud::show_title() {
  // Stand-in for the home screen: start at once. Deferred so the run does not
  // begin inside the call that is showing the title.
  call_deferred([this] {
    if (!autostart || game.state != Game::State::TITLE) return;
    start_pressed.emit();
    game.begin_run();
  });
}

// Stand-in for the card chooser: the pick is reported at once.
void Hud::pick_card(int i) { choice_picked.emit(i); }

// Stand-in for the chest reveal: skipping it ends it.
void Hud::skip_chest() { game.finish_chest(); }

// The screens below are built by the run interface; until then they show nothing.
void Hud::show_brief() {}
void Hud::show_play() {}
void Hud::show_pause() {}
void Hud::show_over(bool, const Json&) {}
void Hud::play_level_up(int, const Json&) {}
bool Hud::is_level_animating() const { return false; }
void Hud::play_chest(const ChestItem&, bool, double) {}
void Hud::update_hud() {}
void Hud::render_slots() {}
void Hud::reset_run() {}
void Hud::star_earned(int) {}
void Hud::show_event(std::string_view) {}
void Hud::refresh_home_stage() {}

}  // namespace zint
