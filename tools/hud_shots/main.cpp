// Frames of the interface's screens for looking at: each scene is staged by
// setting the run's fields, then drawn at 1x and 3x as PNG.
//   hud_shots [OUT_DIR]      (default build/hud-shots)
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/env.h"
#include "engine/core/log.h"
#include "engine/gfx/canvas.h"
#include "engine/gfx/png.h"
#include "engine/io/files.h"
#include "engine/scene/scene_tree.h"
#include "game/game.h"
#include "tools/shots/package_check.h"
#include "hud/briefing.h"
#include "hud/hud.h"
#include "hud/pixel_wipe.h"
#include "data/game_database.h"

using namespace zint;

namespace {

constexpr double FRAME = 1.0 / 60;

// The tree owns the Game, and g only borrows it, so g is valid as long as tree is. Time moves in
// frames; shot draws what the last step left.
struct Shots {
  std::filesystem::path out;
  SceneTree tree;
  Game* g = nullptr;
  Image img;
  int written = 0;

  // Steps the tree n times by a fixed 1/60 s with no input events, so 30 frames are half a second
  // of play however long the drawing takes.
  void frames(int n) {
    for (int i = 0; i < n; ++i) tree.frame(FRAME, {});
  }
  // Draws the scene without stepping it, then saves it twice. The image size matches the view size
  // that main gives the tree.
  void shot(const std::string& name) {
    img.resize(270, 585);
    Canvas c(img);
    c.clear(Color{0x2a, 0x23, 0x33});
    tree.draw(c);
    // Integer division copies without smoothing: columns 0, 1 and 2 of the big image read column 0
    // of the small one, so a pixel becomes a sharp 3x3 block.
    Image big(img.width() * 3, img.height() * 3);
    for (int y = 0; y < big.height(); ++y)
      for (int x = 0; x < big.width(); ++x) big.at(x, y) = img.at(x / 3, y / 3);
    // The 3x file is not tried when the 1x file fails, and written goes up by one for the pair,
    // not once per file.
    const bool ok = save_png(img, (out / (name + ".png")).string()) &&
                    save_png(big, (out / (name + "_3x.png")).string());
    if (!ok) log::error("hud_shots: could not write {}", name);
    written += ok ? 1 : 0;
  }
};

}  // namespace

// The scenes run in order on one Game, each starting from what the one before left, so moving or
// dropping a step changes the shots after it.
int main(int argc, char** argv) {
  Shots s;
  s.out = argc > 1 ? argv[1] : "build/hud-shots";
  std::error_code ec;
  // Creating the user folder creates the output folder above it too, which shot needs before its
  // first save.
  std::filesystem::create_directories(s.out / "user", ec);
  // Set before the Game is built, so that what it reads and writes under the user folder stays
  // inside the output folder.
  env::set_override("ZINT_USER_DIR", (s.out / "user").string());
  // The package beside the executable (or $ZINT_PACKAGE_DIR), wherever the tool runs from.
  if (!shots::package_ready("hud_shots")) return shots::NO_PACKAGE;
  s.tree.set_view_size({270, 585});
  Game* g = s.g = s.tree.root().add_child(std::make_unique<Game>(7));
  Hud* hud = g->hud;
  // The right arrow, as the chooser hears it.
  auto right = [hud] {
    // The event goes straight to the HUD, not through the tree's frame, so it acts at once and
    // needs no frame to be delivered.
    InputEvent e;
    e.type = EventType::KeyDown;
    e.key = Key::Right;
    hud->input(e);
  };

  s.frames(3);
  s.shot("01_title");
  hud->home_start();
  // The cast drops the fraction: 0.6 s is about 36 frames, and 0.45 s below about 27.
  s.frames(static_cast<int>(0.6 / FRAME));
  s.shot("02_wipe_cover");
  s.frames(static_cast<int>(0.45 / FRAME));
  s.shot("03_wipe_uncover");
  Briefing& brief = *hud->briefing();
  // Steps until the briefing's own clock reaches t. The times count from its start, so they must
  // rise from call to call; a time already passed steps nothing. A hidden briefing or 600 frames
  // (10 s) ends the wait, so a stalled clock cannot hang the tool.
  auto until = [&](double t) {
    for (int i = 0; i < 600 && brief.visible() && brief.t < t; ++i) s.frames(1);
  };
  until(0.16);
  s.shot("04a_briefing_bar");
  until(0.42);
  s.shot("04b_briefing_unroll");
  until(0.78);
  s.shot("04c_briefing_sections");
  until(1.5);
  s.shot("04d_briefing_open");
  brief.press_start();
  // Both closing shots are timed from close_stamp, so they come about 0.2 s apart whenever the
  // button was pressed.
  until(brief.close_stamp() + 0.1);
  s.shot("04e_briefing_leave");
  until(brief.close_stamp() + 0.3);
  s.shot("04f_briefing_close");
  // Waits at most 2 s for the run to leave the briefing, so the 14 frames after it count from the
  // opening and not from the closing.
  for (int i = 0; i < 120 && g->state == Game::State::BRIEF; ++i) s.frames(1);
  s.frames(14);
  s.shot("05_opening_go");
  s.frames(22);
  s.shot("06_opening_drop");
  s.frames(40);

  g->kills = 37;
  g->leg_kills = 37;
  g->run_paws = 12;
  g->xp = 3;
  g->elapsed = 83;
  g->equip["yarn"] = 6;
  g->equip["claw"] = 3;
  g->passives["fur"] = 2;
  // equip and passives were written straight into the game, so the slots are rendered again by
  // hand.
  hud->render_slots();
  auto ch = std::make_shared<Chest>();
  // Positions are offsets from the hero, so the scene holds wherever the run has put the hero by
  // now.
  ch->pos = g->p.pos + Vec2{300, 200};
  g->chests.push_back(ch);
  auto pw = std::make_shared<Paw>();
  pw->pos = g->p.pos + Vec2{-200, -400};
  g->paws.push_back(pw);
  g->far_wicks.push_back(Wick{{1, 2}, g->p.pos + Vec2{-400, 100}});
  hud->show_event("A HORDE RISES");
  // The HUD is told of the star by the call and the game by its own field; both are set so the two
  // agree.
  hud->star_earned(0);
  g->stars_now[0] = true;
  s.frames(30);
  s.shot("07_play");

  g->phase = Phase::Warn;
  g->phase_t = 0;
  // phase_t is pushed on by hand beside the frames: 50 steps of 1/60 s add about 0.83 s.
  for (int i = 0; i < 50; ++i) {
    g->phase_t += FRAME;
    s.frames(1);
  }
  s.shot("08_boss_warning");
  g->phase = Phase::Boss;
  g->phase_t = 0;
  s.frames(50);
  s.shot("09_boss_fight");

  // Back to play for the level-up and the chest.
  g->phase = Phase::Hunt;
  s.frames(40);
  // The cards as the game builds them from its tables: `level` is the level
  // each card gives (1 a new one).
  auto offer = [&](CardKind kind, std::vector<const char*> ids, int level) {
    // Points at the table the kind belongs to, then empties it, so a call wipes what the run owned
    // of that kind. Ownership is written before the cards are built, since the card's level
    // follows from it: level 4 stores 3, level 1 stores nothing.
    Json& owned = kind == CardKind::Passive ? g->passives : g->equip;
    owned = Json::object();
    for (const char* id : ids)
      if (level > 1) owned[id] = level - 1;
    std::vector<LevelUpCard> cards;
    for (const char* id : ids) cards.push_back(g->level_card({kind, id, std::nullopt}));
    return cards;
  };
  // Copies taken before the first offer, which replaces these tables; they are put back after the
  // last deal.
  const Json owned_w = g->equip, owned_p = g->passives;
  std::vector<LevelUpCard> cards = offer(CardKind::Weapon, {"claw", "bell", "yarn"}, 4);
  // Two offers make one mixed row: claw and bell going to level 4, and whisk as a new passive in
  // place of yarn.
  cards[2] = offer(CardKind::Passive, {"whisk"}, 1)[0];
  cards[1].recommended = true;
  g->state = Game::State::LEVEL;
  g->pending = 1;
  g->offered.assign(3, Offer{});
  hud->play_level_up(g->lv + 1, cards);
  s.frames(45);
  s.shot("10_level_row");
  s.frames(60);
  s.frames(1);
  right();
  right();
  s.frames(20);
  s.shot("11_level_chooser");
  hud->pick_card(1);
  s.frames(18);
  s.shot("12_card_flight");
  s.frames(60);
  // Three weapons and three passives, new and at level 5, the middle one
  // recommended and the first selected.
  struct Deal {
    const char* name;
    CardKind kind;
    int level;
  };
  for (const Deal& d :
       {Deal{"11b_weapons_lv1", CardKind::Weapon, 1}, Deal{"11c_weapons_lv5", CardKind::Weapon, 5},
        Deal{"11d_passives_lv1", CardKind::Passive, 1}, Deal{"11e_passives_lv5", CardKind::Passive, 5}}) {
    std::vector<LevelUpCard> deal = d.kind == CardKind::Passive
                                        ? offer(d.kind, {"sardine", "reflex", "whisk"}, d.level)
                                        : offer(d.kind, {"hair", "static", "catnip"}, d.level);
    deal[1].recommended = true;
    // State, pending count and offers are set afresh for each deal, so none depends on what the
    // pick before it left.
    g->state = Game::State::LEVEL;
    g->pending = 1;
    g->offered.assign(3, Offer{});
    hud->play_level_up(g->lv + 1, deal);
    s.frames(110);
    right();
    s.frames(30);
    s.shot(d.name);
    hud->pick_card(0);
    s.frames(90);
  }
  g->equip = owned_w;
  g->passives = owned_p;
  s.frames(30);

  g->state = Game::State::CHEST;
  // The chests table's own rare item, shown by its own icon.
  ChestItem item;
  for (const Json& it : jr::array(*g->chest_cfg, "items"))
    if (jr::str(it, "rarity", "") == "rare") item = ChestItem::from_json(it);
  hud->play_chest(item, true, 1.8);
  s.frames(20);
  s.shot("13_chest_shake");
  s.frames(40);
  s.shot("14_chest_open");
  // And a common one: the fish supper.
  for (const Json& it : jr::array(*g->chest_cfg, "items"))
    if (jr::str(it, "rarity", "") == "common") {
      // Stops at the first common item; without the break the reveal would start again for each
      // further one.
      hud->play_chest(ChestItem::from_json(it), false, 1.8);
      break;
    }
  s.frames(60);
  s.shot("14b_chest_open_common");
  s.frames(40);

  g->state = Game::State::PLAY;
  g->run_paws = 1;
  g->stars_now[1] = true;
  g->set_paused(true);
  s.frames(30);
  s.shot("15_pause");
  hud->_go_menu();
  s.frames(30);
  s.shot("16_leave_confirm");
  // The dialog is hidden, not answered, so the run goes on to the results scenes.
  hud->confirm()->set_visible(false);
  g->set_paused(false);

  auto star = [](const char* kind, const char* anim, const char* cap) {
    return Json{{"kind", kind}, {"anim", anim}, {"cap", cap}};
  };
  // Fixed figures for the picture, not the run's own: 318 kills here, while the staged run was
  // given 37.
  const Json lost{{"time", "4:12"}, {"kills", 318}, {"level", 9}, {"paws", 23}, {"bonus", 0}, {"bosses", "2/5"},
                  {"stars", Json::array({star("gold", "", "LV 12"), star("pending", "crack", "CANDLES"),
                                         star("empty", "", "CHESTS")})},
                  {"unlocked", false}};
  g->state = Game::State::OVER;
  hud->show_over(false, lost);
  s.frames(150);
  s.shot("17_results_lost");
  const Json won{{"time", "11:48"}, {"kills", 1240}, {"level", 21}, {"paws", 64}, {"bonus", 50}, {"bosses", "5/5"},
                 {"stars", Json::array({star("gold", "", "LV 12"), star("pending", "fill", "CANDLES"),
                                        star("pending", "fill", "CHESTS")})},
                 {"unlocked", true}};
  hud->show_over(true, won);
  s.frames(170);
  s.shot("18_results_won");

  log::info("hud_shots: {} frames in {}", s.written, s.out.string());
  return s.written > 0 ? 0 : 1;
}
