// Frames of the menu hall for looking at: Home, a locked stage, Store, the
// Skills tab settled, dealing and after a pick, the settings panel, a toast
// and a wide view; each drawn at 1x and 3x as PNG.
//   menu_shots [OUT_DIR]      (default build/menu-shots)
#include <filesystem>
#include <fmt/format.h>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/env.h"
#include "engine/core/log.h"
#include "engine/gfx/canvas.h"
#include "engine/io/files.h"
#include "engine/scene/scene_tree.h"
#include "game/game.h"
#include "tools/shots/frames.h"
#include "tools/shots/package_check.h"
#include "hud/hud.h"
#include "menus/home_screen.h"
#include "menus/menu_bar.h"
#include "menus/menu_hall.h"
#include "menus/settings_panel.h"
#include "menus/skills_screen.h"

using namespace zint;

namespace {

constexpr double FRAME = 1.0 / 60;

// g and hall point into the tree that start built last. A new start destroys that tree, so
// references taken from it, such as home and sk in main, must not be used afterwards.
struct Shots {
  std::filesystem::path out;
  std::unique_ptr<SceneTree> tree;
  Game* g = nullptr;
  MenuHall* hall = nullptr;
  Vec2 view;
  Image img;
  int written = 0;

  // Replaces the whole tree with a fresh Game at the given size. The hall is fetched once the Game
  // is in the tree, and one frame is stepped before the caller goes on.
  void start(Vec2 size) {
    view = size;
    tree = std::make_unique<SceneTree>();
    tree->set_view_size(size);
    g = tree->root().add_child(std::make_unique<Game>(7));
    g->view_size = size;
    hall = g->hud->menu();
    frames(1);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) tree->frame(FRAME, {});
  }
  // Adding 0.5 rounds to the nearest frame: 0.35 s gives 21 frames even if the division lands just
  // under 21.
  void secs(double s) { frames(static_cast<int>(s / FRAME + 0.5)); }
  // Press and release go in on two successive frames, so a tap also moves time on by 2/60 s. The
  // point is in view coordinates, which is why callers add a screen's global position to its local
  // rectangle.
  void tap(Vec2 p) {
    const std::vector<InputEvent> down{InputEvent::mouse(EventType::MouseDown, p)};
    const std::vector<InputEvent> up{InputEvent::mouse(EventType::MouseUp, p)};
    tree->frame(FRAME, down);
    tree->frame(FRAME, up);
  }
  // Does by hand what a tap on the bar would set off. The current tab is stored before the signal
  // goes out, so a listener that reads it finds the new one.
  void choose(const std::string& tab) {
    hall->tabs->current = tab;
    g->hud->choose_tab(tab);
    hall->tabs->tab_chosen.emit(tab);
  }
  void shot(const std::string& name) {
    img.resize(static_cast<int>(view.x), static_cast<int>(view.y));
    Canvas c(img);
    c.clear(Color{0, 0, 0});
    tree->draw(c);
    const bool ok = shots::save_frame(img, out, name);
    if (!ok) log::error("menu_shots: could not write {}", name);
    written += ok ? 1 : 0;
  }
};

}  // namespace

int main(int argc, char** argv) {
  Shots s;
  s.out = argc > 1 ? argv[1] : "build/menu-shots";
  std::error_code ec;
  // Clears what an earlier run saved, so old progress cannot show in the frames. Pictures already
  // in the output folder stay until they are overwritten.
  std::filesystem::remove_all(s.out / "user", ec);
  std::filesystem::create_directories(s.out / "user", ec);
  env::set_override("ZINT_USER_DIR", (s.out / "user").string());
  env::set_override("ZINT_TITLE", "1");
  // The package beside the executable (or $ZINT_PACKAGE_DIR), wherever the tool runs from.
  if (!shots::package_ready("menu_shots")) return shots::NO_PACKAGE;

  s.start({270, 585});
  // The save is changed after start, because start builds the Game that holds it; a later start
  // needs its own changes again.
  s.g->save["paw_coins"] = 1240;
  s.secs(0.3);
  s.shot("01_home_entry");
  s.secs(1.6);
  s.shot("02_home");
  HomeScreen& home = *s.hall->home;
  s.tap(home.global_rect().pos() + home.right_rect().center());
  s.frames(6);
  s.tap(home.global_rect().pos() + home.button_rect().center());
  s.frames(12);
  s.shot("03_home_locked");
  s.tap(home.global_rect().pos() + home.left_rect().center());
  s.secs(1.0);
  s.hall->top->show_toast("SIGN-IN SOON", "Coming to the app soon");
  s.secs(0.5);
  s.shot("04_toast");
  s.choose("store");
  s.frames(12);
  s.shot("05_swipe");
  s.secs(0.6);
  s.shot("06_store");
  s.choose("skills");
  s.secs(0.6);
  s.shot("07_skills_entry");
  s.secs(1.2);
  // No frame is stepped between this and the shot, so the picture shows what drawing alone picks
  // up from the save.
  s.g->save["upgrades"] = Json{{"health", 2}, {"attack", 5}, {"speed", 1}};
  s.shot("08_skills");
  SkillsScreen& sk = *s.hall->skills;
  s.tap(sk.global_rect().pos() + sk.button_rect().center());
  s.secs(0.5);
  s.shot("09_skills_dealing");
  s.secs(0.6);
  s.shot("10_skills_pick");
  s.tap(sk.global_rect().pos() + sk.slot_rect(1).center());
  s.secs(0.35);
  s.shot("11_skills_flip");
  s.secs(1.4);
  s.shot("12_skills_reveal");
  s.secs(1.0);
  s.tap(sk.global_rect().pos() + sk.slot_rect(1).center());
  s.secs(1.3);
  s.shot("13_skills_after");
  s.hall->settings->open();
  s.secs(0.4);
  s.shot("14_settings");
  s.tap(s.hall->settings->toggles()->global_rect().pos() + s.hall->settings->toggles()->half("music").center());
  s.frames(3);
  s.shot("15_settings_music_off");
  // The same half tapped again undoes the first tap; the games started below share this user
  // folder.
  s.tap(s.hall->settings->toggles()->global_rect().pos() + s.hall->settings->toggles()->half("music").center());

  s.start({270, 585});
  s.g->stage.kind = "rooms";  // the rooms preview, staged on the first stage
  s.secs(1.8);
  s.shot("16_home_rooms_preview");

  s.start({480, 520});
  s.secs(1.8);
  s.shot("17_wide_home");

  // The second stage, unlocked, on the home card: its own floor, props and puddles.
  s.start({270, 585});
  s.g->save["unlocked"] = Json::array({"level2"});
  s.secs(1.8);
  s.tap(s.hall->home->global_rect().pos() + s.hall->home->right_rect().center());
  s.secs(0.6);
  s.shot("19_home_second_stage");

  // The hall's three rooms at the smallest view and the design view.
  for (const Vec2 view : {Vec2{240, 520}, Vec2{270, 585}}) {
    // The size becomes part of the file names, so the second pass does not overwrite the pictures
    // of the first.
    const std::string size = fmt::format("{}x{}", view.x, view.y);
    s.start(view);
    s.secs(1.8);
    s.shot("18_home_" + size);
    s.choose("store");
    s.secs(1.2);
    s.shot("18_store_" + size);
    s.choose("skills");
    s.secs(2.0);
    s.shot("18_skills_" + size);
  }

  log::info("menu_shots: {} frames in {}", s.written, s.out.string());
  return s.written > 0 ? 0 : 1;
}
