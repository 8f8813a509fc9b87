// Frames of the online panels for looking at: each account view (guest,
// user, delete, cat name, typing a number, other name, a failed delete) and
// each developer tab (PIP, WEAPON while typing, ENEMIES) and the DEV tab on
// the menu, each drawn at 1x and 3x as PNG.
//   online_shots [OUT_DIR]      (default build/online-shots)
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/env.h"
#include "engine/core/log.h"
#include "engine/gfx/canvas.h"
#include "engine/io/files.h"
#include "engine/scene/scene_tree.h"
#include "game/game.h"
#include "hud/hud.h"
#include "online/account_panel.h"
#include "online/dev_panel.h"
#include "tools/shots/frames.h"
#include "tools/shots/package_check.h"

using namespace zint;

namespace {

constexpr double FRAME = 1.0 / 60;

struct Shots {
  std::filesystem::path out;
  std::unique_ptr<SceneTree> tree;
  Game* g = nullptr;
  Vec2 view{270, 585};
  Image img;
  int written = 0;

  void start() {
    tree = std::make_unique<SceneTree>();
    tree->set_view_size(view);
    g = tree->root().add_child(std::make_unique<Game>(7));
    g->view_size = view;
    frames(1);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) tree->frame(FRAME, {});
  }
  void secs(double s) { frames(static_cast<int>(s / FRAME + 0.5)); }
  void shot(const std::string& name) {
    img.resize(static_cast<int>(view.x), static_cast<int>(view.y));
    Canvas c(img);
    c.clear(Color{0, 0, 0});
    tree->draw(c);
    const bool ok = shots::save_frame(img, out, name);
    if (!ok) log::error("online_shots: could not write {}", name);
    written += ok ? 1 : 0;
  }
};

}  // namespace

int main(int argc, char** argv) {
  Shots s;
  s.out = argc > 1 ? argv[1] : "build/online-shots";
  std::error_code ec;
  std::filesystem::remove_all(s.out / "user", ec);
  std::filesystem::create_directories(s.out / "user", ec);
  env::set_override("ZINT_USER_DIR", (s.out / "user").string());
  env::set_override("ZINT_TITLE", "1");
  if (!shots::package_ready("online_shots")) return shots::NO_PACKAGE;
  // A developer's account as the last profile left it (no token: nothing is sent).
  io::write_user("account.json", R"({"uid":"u_dev","name":"SleepyPaw12","role":"dev","providers":["playgames"]})");

  s.start();
  s.secs(2.0);
  s.shot("01_dev_tab_home");
  AccountPanel& ap = *s.g->hud->account_panel();
  AccountState guest;
  ap.open(guest);
  s.secs(0.6);
  s.shot("02_account_guest");
  AccountState user;
  user.signed_in = true;
  user.name = "SleepyPaw12";
  user.providers = {"playgames", "google"};
  user.google_email = "a.rather.long.cat.address@example.com";
  user.name_request = Json{{"status", "waiting"}, {"name", "MoonPaw"}};
  ap.open(user);
  s.secs(0.6);
  s.shot("03_account_user");
  ap.tap("delete");
  s.secs(0.6);
  s.shot("04_account_delete");
  ap.tap("deleteyes");
  ap.delete_failed("No connection. Try again");
  s.secs(0.1);
  s.shot("05_account_delete_failed");
  ap.tap("keep");
  ap.tap("rename");
  s.secs(0.6);
  s.shot("06_account_cat_name");
  ap.tap("number");
  ap.number_field().commit("4");
  s.secs(0.1);
  s.shot("07_account_cat_name_typing");
  ap.tap("next0");
  ap.tap("other");
  ap.name_field().commit("Moon_Paw");
  ap.tap("agree");
  s.secs(0.6);
  s.shot("08_account_other_name");
  ap.close();
  s.secs(0.5);

  DevPanel& dev = *s.g->hud->dev_panel();
  dev.open();
  s.secs(0.2);
  s.shot("09_dev_pip");
  dev.tap("tab:weapon");
  dev.tap("level:damage:2");
  dev.field().commit("17");
  s.secs(0.2);
  s.shot("10_dev_weapon_typing");
  dev.tap("tab:enemies");
  s.secs(0.2);
  s.shot("11_dev_enemies");
  dev.close();
  log::info("online_shots: {} frames in {}", s.written, s.out.string());
  return s.written == 11 ? 0 : 1;
}
