// The rooms renderer's rules (gate lights, plates, hints, the gate front,
// the minimap) and the room foes' drawing (recolours, poses, flashes,
// vanishing, forming), on a tiny catacomb of the test's own.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "catacombs/catacombs_view.h"
#include "catacombs/foe_looks.h"
#include "catacombs/water_pass.h"
#include "engine/gfx/canvas.h"
#include "game/pixel_art.h"
#include "game/world_view.h"
#include "kit/palette.h"
#include "tests/catacombs/rooms_fixture.h"

namespace zint::testing {
namespace {

// What a blank view is filled with: an opaque near-black that stands apart from the colours drawn
// over it. A pixel drawn in exactly this colour would count as untouched in the comparisons below.
constexpr std::uint32_t BACK = pack_px(1, 2, 3, 255);

// Each helper goes through the game's own view (g->cat_view), so a test sees the state that use()
// set up. Drawing is judged by comparing pixels with a blank picture, or two pictures with each
// other.
class RoomsView : public RoomsTest {
 public:
  // Rooms 1..6: 3 is an ante room, 4 the boss room, 5 a shrine.
  Catacombs& order(int start = 1) {
    Json d = base();
    // Replaces the three rooms of base(), so that an ante room, a boss room and a shrine each have
    // a room before and after them.
    d["ROOMS"] = {1, 2, 3, 4, 5, 6};
    d["LAYOUTS"]["3"] = {{"ante", true}};
    d["LAYOUTS"]["4"] = {{"boss", "widow"}};
    d["LAYOUTS"]["5"] = {{"angel", true}, {"hint", {{"lines", {"CHECKPOINT", "REST HERE"}}, {"y", 200}}}};
    return room(d, start);
  }
  // Plays `d` from room n with the renderer shown, as the game shows it on a rooms stage.
  Catacombs& room(const Json& d, int n = 1) {
    Catacombs& c = use(d, n);
    g->cat_view->set_visible(true);
    return c;
  }
  CatacombsView& view() { return *g->cat_view; }
  Image blank() {
    // The picture has the size of the view, so a pixel's coordinates are world coordinates less
    // g->cam.
    Image img(static_cast<int>(g->view_size.x), static_cast<int>(g->view_size.y));
    img.fill(BACK);
    return img;
  }
  Enemy& only_foe() {
    auto foes = room_foes();
    // ASSERT_ macros return without a value, so a helper that returns a reference has to use
    // EXPECT_.
    EXPECT_EQ(foes.size(), 1u);
    return *foes.front();
  }
  // The pixels a call changes on a blank view.
  template <class F>
  std::set<std::pair<int, int>> changed(F draw) {
    // Every call starts from a fresh picture, so nothing drawn by an earlier call is counted. The
    // set holds positions alone: two drawings that cover the same pixels in different colours give
    // equal sets.
    Image img = blank();
    Canvas c(img);
    draw(c);
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (img.at(x, y) != BACK) out.insert({x, y});
    return out;
  }
};

// A room boss stand-in that shows its bar or not.
struct BarShowing : RoomDrawing {
  bool bar = false;
  bool bar_showing() const override { return bar; }
};

TEST_F(RoomsView, GatesGlowByWhatLiesBeyondAndPlatesSkipTheAnteRoomsAndTheLast) {
  order();
  struct Case {
    int room;
    Color light;
    bool plate;
  };
  // A gate is judged by the room after its own. Room 2 leads to the ante room 3 and room 3 to the
  // boss room 4, so both glow BLOOD without a plate; room 4 leads to the shrine 5, so it glows
  // GOLD. Room 6 has nothing after it and keeps the plain light.
  const Case cases[] = {
      {1, CatacombsView::SPIRIT, true},
      {2, kit::BLOOD, false},  // before the ante room
      {3, kit::BLOOD, false},  // the ante room, before the boss
      {4, kit::GOLD, true},    // before the shrine
      {5, CatacombsView::SPIRIT, true},
      {6, CatacombsView::SPIRIT, false},  // the last room
  };
  for (const Case& k : cases) {
    EXPECT_EQ(view().gate_color(k.room), k.light) << "room " << k.room;
    EXPECT_EQ(view().has_plate(k.room), k.plate) << "room " << k.room;
  }
}

TEST_F(RoomsView, AGateBeforeAShrineMarksTheMinimapInSpiritOnceOpenAndDarkBefore) {
  // Starting in room 4 puts the shrine, room 5, behind the current gate.
  Catacombs& cat = order(4);
  g->state = Game::State::PLAY;
  auto mark = [&] {
    Image img = blank();
    Canvas c(img);
    view().draw_minimap(c);
    // Repeats the minimap's own layout to find the gate's pixel. At a scale of 0.12 a 256 px room
    // is 30.72 wide, rounded to 31, and stands 6 px off the right edge; the door line at 128 falls
    // 15 px into it. In a view 270 wide that gives 233 + 15 = 248. A change to the minimap's scale
    // or margins must be made here too.
    const double mw = std::round(256 * 0.12);
    const int mx = static_cast<int>(g->view_size.x - mw - 6);
    const int my = static_cast<int>(g->hud->under_xp() + 8);
    return img.color_at(mx + static_cast<int>(std::round(128 * 0.12)), my);
  };
  // Half open still counts as shut: the mark does not fade with the gate but switches once it is
  // fully open.
  cat.door_open = 0.5;
  EXPECT_EQ(mark(), kit::STONE_DEEP);
  cat.door_open = 1;
  EXPECT_EQ(mark(), CatacombsView::SPIRIT);
}

TEST_F(RoomsView, TheMinimapGivesWayToABossBarAndTheBossSwap) {
  order();
  g->state = Game::State::PLAY;
  BarShowing boss;
  view().boss_drawing = &boss;
  // Any changed pixel counts as the minimap showing, so this relies on the top layer drawing
  // nothing else in these states.
  auto drawn = [&] { return !changed([&](Canvas& c) { view().draw_top_layer(c); }).empty(); };
  EXPECT_TRUE(drawn());
  boss.bar = true;
  EXPECT_FALSE(drawn());
  // Each cause is undone before the next is set, so every check tests one reason for hiding the
  // map by itself.
  boss.bar = false;
  g->hud->_swap = 0.5;
  EXPECT_FALSE(drawn());
  g->hud->_swap = 0;
  g->state = Game::State::TITLE;
  EXPECT_FALSE(drawn());
  view().boss_drawing = nullptr;
}

TEST_F(RoomsView, AShrineRoomShowsItsHintOnlyWhenItIsTheCheckpoint) {
  Catacombs& cat = order(5);
  // Puts the hint two seconds into its showing: begun at 0, not yet done, and the room's clock at
  // 2.
  cat.hint_at = 0;
  cat.hint_done = -1;
  cat.t = 2;
  // A reference into the live data, so the edits below reach what the view draws without loading
  // the room again.
  RoomLayout& L = cat.data.layouts[5];
  ASSERT_EQ(L.hint.size(), 1u);
  auto hint_pixels = [&] {
    // Against the same room with its hint moved off the view.
    const double y = L.hint[0].y;
    const auto with = changed([&](Canvas& c) { view().draw_top(c); });
    // The rest of the top layer is in both drawings and cancels out, so a difference can come only
    // from the hint. Its height is put back afterwards, as the lambda is called twice.
    L.hint[0].y = -5000;
    const auto without = changed([&](Canvas& c) { view().draw_top(c); });
    L.hint[0].y = y;
    return with != without;
  };
  EXPECT_TRUE(hint_pixels());
  // Only the first line changes, and the hint goes with it: in a shrine room the text of that line
  // decides whether the hint shows.
  L.hint[0].lines[0] = "REST";
  EXPECT_FALSE(hint_pixels());
}

TEST_F(RoomsView, TheOpenGatesFrontIsASortItemAboveTheGateLine) {
  Catacombs& cat = order();
  // Looks for the item by its exact sort point, 14 px above the gate line at y 64, which is y 50
  // in the room. An item moved by even a fraction of a pixel would not be found.
  auto front = [&]() -> std::optional<Vec2> {
    std::vector<SortItem> items;
    view().sort_items(items);
    for (const SortItem& s : items)
      if (s.pos == cat.origin + Vec2{128, 64 - 14}) return s.pos;
    return std::nullopt;
  };
  // The front appears at the same moment as the passage can be walked: at 0.9 the gate still
  // blocks, at 1 it is open.
  cat.door_open = 0.9;
  EXPECT_FALSE(front());
  cat.door_open = 1;
  ASSERT_TRUE(front());
  // The world view draws by depth: a hero whose sort point is above the line goes first, under the gate.
  EXPECT_LT(cat.origin.y + 64 - 15, front()->y);
}

TEST_F(RoomsView, NothingIsDrawnOnAnOpenCryptStage) {
  order();
  // The catacomb stays loaded and its view visible; the stage kind alone turns rooms() off. Each
  // drawing call therefore has to check for itself, and the over layer is made beforehand so that
  // its draw is tested as well.
  g->stage.kind = "hunt";
  ASSERT_FALSE(g->rooms());
  auto over = view().make_over();
  const auto px = changed([&](Canvas& c) {
    view().draw(c);
    view().draw_water(c);
    view().draw_top(c);
    over->draw(c);
    view().draw_top_layer(c);
    std::vector<SortItem> items;
    view().sort_items(items);
    EXPECT_TRUE(items.empty());
  });
  EXPECT_TRUE(px.empty());
}

TEST(WaterPass, OnlyPixelsInsideTheMaskChange) {
  Image mask(8, 6);
  for (int y = 1; y < 5; ++y)
    for (int x = 2; x < 6; ++x) mask.at(x, y) = pack_px(0, 0, 0, 255);
  mask.at(0, 0) = pack_px(0, 0, 0, 128);
  Image water(16, 16);
  // Each of the 256 water pixels has its own colour, since x sets red and y sets green, so reading
  // the wrong one cannot pass unnoticed.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) water.at(x, y) = pack_px(x * 8, y * 8, 200, 255);
  Image dst(10, 10);
  dst.fill(BACK);
  Canvas c(dst);
  // A negative camera x makes the sample positions run below zero, where a plain remainder would
  // give a negative index.
  const Vec2 cam{-37, 1000};
  const double t = 12.3;
  // The mask hangs one pixel over the left edge, so clipping is tested too. Its filled part, x
  // 2..5 and y 1..4, lands on x 1..4 and y 4..7 of the picture.
  WaterPass::draw(c, mask, Vec2{-1, 3}, water, cam, t);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      const int mx = x + 1, my = y - 3;
      const bool in = mx >= 2 && mx < 6 && my >= 1 && my < 5;
      if (!in) {
        ASSERT_EQ(dst.at(x, y), BACK) << x << "," << y;
        continue;
      }
      int sx = 0, sy = 0;
      // The pattern is sampled at world positions, picture plus camera, so the water stays with
      // the room when the view scrolls.
      WaterPass::sample_at(x - 37, y + 1000, t, sx, sy);
      // C++ remainders keep the sign, hence the second step: -37 % 16 is -5, and (-5 + 16) % 16 is
      // 11.
      ASSERT_EQ(dst.at(x, y), water.at(((sx % 16) + 16) % 16, ((sy % 16) + 16) % 16)) << x << "," << y;
    }
}

TEST(FoeRecolour, TheRampTakesLuminanceAndTheHotColourTakesSaturatedBrightPixels) {
  const Color ramp[] = {{10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}, {50, 0, 0}};
  const Color hot{255, 214, 110};
  struct Case {
    Color in;
    Color want;
  };
  // The first three inputs stand at the two limits given to ramped(), 70 and 170. Saturation is
  // the largest channel less the smallest, and both limits are strict: 171 with 71 turns hot,
  // while 170 with 71 and 200 with 70 each miss one limit and go to the ramp.
  const Case cases[] = {
      {{171, 100, 100}, hot},                  // saturation 71, brightness 171
      {{170, 99, 99}, {30, 0, 0}},             // not bright enough: luminance 0.448 -> ramp 2
      {{200, 130, 130}, {30, 0, 0}},           // saturation 70 is not above it: luminance 0.592 -> ramp 2
      {{0, 0, 0}, {10, 0, 0}},                 // black: the first
      {{255, 255, 255}, {50, 0, 0}},           // white: the last, not past it
      {{255, 0, 0, 128}, {255, 214, 110, 128}},  // alpha kept
  };
  Image img(6, 1);
  for (int i = 0; i < 6; ++i) img.set_color(i, 0, cases[i].in);
  const Image out = FoeLooks::ramped(img, ramp, hot, 70, 170);
  for (int i = 0; i < 6; ++i) {
    const Color got = out.color_at(i, 0);
    // One step of slack is for the half transparent pixel: premultiplied by alpha 128, a channel
    // keeps only about half its steps, so 214 may come back as 213.
    EXPECT_NEAR(got.r, cases[i].want.r, 1) << i;
    EXPECT_NEAR(got.g, cases[i].want.g, 1) << i;
    EXPECT_NEAR(got.b, cases[i].want.b, 1) << i;
    EXPECT_EQ(got.a, cases[i].want.a) << i;
  }
  // A new image is fully clear. It must stay 0 and not take the ramp's first colour, as opaque
  // black does.
  Image clear(1, 1);
  EXPECT_EQ(FoeLooks::ramped(clear, ramp, hot, 70, 170).at(0, 0), 0u);
}

TEST_F(RoomsView, PosesChangeFrameAtTheirBoundariesAndBadDataGivesAFrameNotNaN) {
  Json d = base();
  d["LAYOUTS"]["1"] = {{"foes", {{"imp", 128, 300, 1}}}};
  Catacombs& cat = room(d);
  Enemy& e = only_foe();
  RoomFoe& s = e.cs;
  const FoeTunes& k = cat.data.tunes;
  struct Case {
    const char* what;
    RoomKind kind;
    std::function<void()> set;
    const char* sheet;
    int frame;
  };
  // All the cases share one foe, so every timer has to be cleared between them, or a pose left
  // from the last case could win over the one under test. The clock stands at 10, so a start time
  // of 10 - x means the action began x seconds ago.
  auto reset = [&] {
    s.aim_at = s.wind_at = s.dash_at = s.cast_at = s.jump_at = RoomFoe::OFF;
    s.throw_at = s.land_at = RoomFoe::LONG_AGO;
    s.ph = 0;
    s.went = 0;
    cat.t = 10;
  };
  // The times are taken from the loaded tunes, so the cases are fractions of each action and still
  // hold when the numbers are tuned.
  const double aim = k.imp.aim, wind = k.moth.wind, charge = k.shade.charge, thr = k.shade.throw_t;
  // The imp's aim is cut into fifths: 0.199 of it gives 0.995, still frame 0, and 0.2001 gives
  // 1.0005, frame 1. Past the end it holds at 4, since 5 and 6 belong to the throw. The small
  // offsets keep rounding from deciding a case. The urn turns from rising to falling halfway
  // through its flight time jt.
  const Case cases[] = {
      {"imp aiming, start", RoomKind::Imp, [&] { s.aim_at = 10; }, "candle_imp_attack", 0},
      {"imp aiming, just before a fifth", RoomKind::Imp, [&] { s.aim_at = 10 - aim * 0.199; }, "candle_imp_attack", 0},
      {"imp aiming, a fifth in", RoomKind::Imp, [&] { s.aim_at = 10 - aim * 0.2001; }, "candle_imp_attack", 1},
      {"imp aiming, held at 4", RoomKind::Imp, [&] { s.aim_at = 10 - aim * 3; }, "candle_imp_attack", 4},
      {"imp thrown 0.05 s ago", RoomKind::Imp, [&] { s.throw_at = 9.95; }, "candle_imp_attack", 5},
      {"imp thrown 0.15 s ago", RoomKind::Imp, [&] { s.throw_at = 9.85; }, "candle_imp_attack", 6},
      {"imp thrown 0.21 s ago", RoomKind::Imp, [&] { s.throw_at = 9.79; }, "candle_imp_idle", 0},
      {"moth winding, last quarter", RoomKind::Moth, [&] { s.wind_at = 10 - wind * 0.76; }, "lantern_moth_swoop", 3},
      {"moth dashing, start", RoomKind::Moth, [&] { s.dash_at = 10; }, "lantern_moth_swoop", 4},
      {"moth dashing, at its reach", RoomKind::Moth, [&] { s.dash_at = 9, s.went = 1e9; }, "lantern_moth_swoop", 6},
      {"shade charging", RoomKind::Shade, [&] { s.cast_at = 10 - charge * 0.5; }, "hooded_shade_cast", 2},
      {"shade charged", RoomKind::Shade, [&] { s.cast_at = 10 - charge; }, "hooded_shade_cast", 4},
      {"shade thrown", RoomKind::Shade, [&] { s.cast_at = 10 - charge - thr / 2; }, "hooded_shade_cast", 5},
      {"urn crouching", RoomKind::Urn, [&] { s.jump_at = 10; }, "urn_mimic_hop", 5},
      {"urn rising", RoomKind::Urn, [&] { s.jump_at = 10 - k.urn.crouch - 0.001, s.jt = 1; }, "urn_mimic_hop", 2},
      {"urn falling", RoomKind::Urn, [&] { s.jump_at = 10 - k.urn.crouch - 0.51, s.jt = 1; }, "urn_mimic_hop", 1},
      {"urn with no flight time", RoomKind::Urn, [&] { s.jump_at = 10 - k.urn.crouch - 0.5, s.jt = 0; }, "urn_mimic_hop", 2},
      {"urn landing", RoomKind::Urn, [&] { s.land_at = 10; }, "urn_mimic_hop", 4},
      {"urn landed", RoomKind::Urn, [&] { s.land_at = 10 - k.urn.land * 0.6; }, "urn_mimic_hop", 6},
  };
  for (const Case& c : cases) {
    reset();
    s.kind = c.kind;
    c.set();
    const Foes::Pose p = cat.foes.pose(e);
    EXPECT_EQ(p.sheet, c.sheet) << c.what;
    EXPECT_EQ(p.frame, c.frame) << c.what;
    EXPECT_TRUE(std::isfinite(p.lift)) << c.what;
  }
  // Divisors from data of 0 or NaN give the first frame, never a rounded NaN.
  for (double bad : {0.0, std::nan("")}) {
    reset();
    s.kind = RoomKind::Imp;
    cat.data.tunes.imp.aim = bad;
    s.aim_at = 9;
    EXPECT_EQ(cat.foes.pose(e).frame, 0);
    s.kind = RoomKind::Moth;
    cat.data.tunes.moth.reach = bad;
    s.aim_at = RoomFoe::OFF;
    s.dash_at = 9;
    s.went = 40;
    EXPECT_EQ(cat.foes.pose(e).frame, 4);
  }
}

TEST_F(RoomsView, AMothKilledMidDashFallsFromItsDashHeight) {
  Json d = base();
  d["LAYOUTS"]["1"] = {{"foes", {{"moth", 128, 300, 1}, {"moth", 60, 300, 1}}}};
  Catacombs& cat = room(d);
  auto foes = room_foes();
  ASSERT_EQ(foes.size(), 2u);
  // Only the first moth is in its dash when both are killed, so the second shows the plain
  // hovering height. A corpse that began there too would jump 4 px from where the dashing moth was
  // last drawn.
  foes[0]->cs.dash_at = cat.t;
  g->hurt(*foes[0], 1e9);
  g->hurt(*foes[1], 1e9);
  frame();
  ASSERT_EQ(cat.foes.corpses.size(), 2u);
  EXPECT_EQ(cat.foes.corpses[0].lift, cat.data.tunes.moth.lift - 4);
  EXPECT_EQ(cat.foes.corpses[1].lift, cat.data.tunes.moth.lift);
}

TEST_F(RoomsView, AVanishedShadeIsNeitherDrawnNorLitAndItsSpotIsRinged) {
  Json d = base();
  d["LAYOUTS"]["1"] = {{"foes", {{"shade", 128, 300, 1}}}};
  Catacombs& cat = room(d);
  Enemy& e = only_foe();
  e.cs.awake = 0;
  // Fully faded out and in the middle of a blink, with the place where it will come back set in
  // `to`.
  e.cs.vis = 0;
  e.cs.blink_at = cat.t;
  e.cs.to = cat.origin + Vec2{60, 200};
  WorldView wv(*g);
  EXPECT_TRUE(changed([&](Canvas& c) {
                wv.bind(c);
                cat.foes.draw(wv, e);
              }).empty());
  EXPECT_TRUE(changed([&](Canvas& c) { cat.foes.draw_glows(c); }).empty());
  const auto ring = changed([&](Canvas& c) { cat.foes.draw_floor(c); });
  ASSERT_FALSE(ring.empty());
  const Vec2 at = *e.cs.to - g->cam;
  // The ring is a circle flattened to 0.55 of its height. Dividing by that makes it round again,
  // so one radius bounds it: 10 px to the sides and 5.5 px up and down.
  for (auto [x, y] : ring) EXPECT_LE(std::hypot(x - at.x, (y - at.y) / 0.55), 10) << x << "," << y;
  // Seen again, it is drawn and lit.
  e.cs.vis = 1;
  e.cs.blink_at = RoomFoe::OFF;
  EXPECT_FALSE(changed([&](Canvas& c) { cat.foes.draw_glows(c); }).empty());
}

TEST_F(RoomsView, AFlashCoversTheMirroredBodyExactly) {
  Json d = base();
  d["LAYOUTS"]["1"] = {{"foes", {{"rat", 128, 300, 1}, {"imp", 60, 300, 1}}}};
  Catacombs& cat = room(d);
  // An idle strip whose frames are a lopsided block: a mirror that slips shows.
  cat.foes.set_looks(std::make_unique<FoeLooks>(g->art.get(), [](std::string_view rel) -> std::optional<Texture> {
    if (!rel.ends_with("candle_imp_idle.png")) return std::nullopt;
    Image img(4 * 32, 32);
    // The block is 20 px wide at the top (x 6..25) and 9 px below (x 6..14). Mirrored in a 32 px
    // frame, x becomes 31 - x: the top stays at 6..25 while the lower part moves to 17..25, so a
    // flash drawn the wrong way round would spill off the body.
    for (int f = 0; f < 4; ++f)
      for (int y = 8; y < 28; ++y)
        for (int x = 6; x < 6 + (y < 14 ? 20 : 9); ++x) img.at(f * 32 + x, y) = pack_px(90, 40, 20, 255);
    return Texture(std::move(img));
  }));
  WorldView wv(*g);
  for (Enemy* e : room_foes())
    for (int face : {-1, 1}) {
      e->cs.face = face;
      e->cs.awake = -1;
      e->flash = 0;
      Image plain = blank();
      {
        Canvas c(plain);
        wv.bind(c);
        cat.foes.draw(wv, *e);
      }
      // No frame runs between the two drawings, so the pose and place are the same and only the
      // flash can make them differ.
      e->flash = 0.1;
      Image lit = blank();
      {
        Canvas c(lit);
        wv.bind(c);
        cat.foes.draw(wv, *e);
      }
      int body = 0;
      for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
          if (plain.at(x, y) == lit.at(x, y)) continue;
          // Every pixel the flash changes is a body pixel, whitened.
          ASSERT_NE(plain.at(x, y), BACK) << kind_name(e->cs.kind) << " face " << face << " at " << x << "," << y;
          const Color c = lit.color_at(x, y);
          EXPECT_GT(std::min({c.r, c.g, c.b}), 150) << x << "," << y;
          ++body;
        }
      // Without a least count, a flash that drew nothing would pass the checks above.
      EXPECT_GT(body, 10) << kind_name(e->cs.kind);
    }
}

TEST_F(RoomsView, LaterWaveFoesFormFromTheMeanWispAndImpsFromTheirOwnFrame) {
  FoeLooks& lk = order().foes.looks();
  // Compared by address below: the listed kinds share one cloud, not equal copies of it.
  const FoeLooks::Cloud* wisp = lk.forming(RoomKind::GhostMean);
  ASSERT_NE(wisp, nullptr);
  for (RoomKind k : {RoomKind::Moth, RoomKind::Shade, RoomKind::Urn, RoomKind::Rat, RoomKind::Ghost})
    EXPECT_EQ(lk.forming(k), wisp) << kind_name(k);
  EXPECT_NE(lk.forming(RoomKind::RatMean), wisp);
  // The mean wisp's pixels are its red ramp, opaque.
  const Texture* mean = lk.mean("wisp");
  ASSERT_NE(mean, nullptr);
  for (const auto& q : wisp->px) {
    const Color c = mean->image().color_at(q.x, q.y);
    EXPECT_EQ(q.col.a, 255);
    // Alpha is set to 255 on the texture's side because the cloud's pixels are opaque whatever the
    // texture's alpha is; only the colour has to agree.
    EXPECT_EQ((Color{c.r, c.g, c.b, 255}), q.col);
  }
}

TEST_F(RoomsView, ASheetWithNoWholeFrameIsSkippedNotDrawnAtFrameMinusOne) {
  Json d = base();
  d["LAYOUTS"]["1"] = {{"foes", {{"imp", 128, 300, 1}}}};
  Catacombs& cat = room(d);
  // A death sheet narrower than one frame, a plain sheet missing.
  cat.foes.set_looks(std::make_unique<FoeLooks>(g->art.get(), [](std::string_view rel) -> std::optional<Texture> {
    // 20 px holds no whole 32 px frame, so the frame count is 0 and a last frame worked out as
    // count - 1 would be -1.
    if (rel.ends_with("candle_imp_death.png")) return Texture(Image(20, 32));
    return std::nullopt;
  }));
  Enemy& e = only_foe();
  g->hurt(e, 1e9);
  frame();
  ASSERT_EQ(cat.foes.corpses.size(), 1u);
  std::vector<SortItem> items;
  cat.foes.sort_items(items);
  WorldView wv(*g);
  for (double t : {0.0, 1.0, 2.5})
    EXPECT_TRUE(changed([&](Canvas& c) {
                  // The items are gathered once and the clock is then moved to three ages of the
                  // corpse, so a bad frame would show at its start, midway or late.
                  cat.t = cat.foes.corpses[0].t + t;
                  wv.bind(c);
                  for (SortItem& s : items) s.draw(wv);
                }).empty());
}

}  // namespace
}  // namespace zint::testing

namespace zint {
namespace {

TEST(FoeLightPoints, ASheetsPointsFileGivesEachFrameItsPointOrNone) {
  // The loader finds no pictures: light points are kept apart from the textures and can be read
  // without them.
  FoeLooks lk(nullptr, [](std::string_view) { return std::optional<Texture>{}; });
  lk.set_points("lantern_moth_fly",
                Json::parse(R"({"frames": 4, "points": {"MOTH_LIGHT": [[12, 20], null, [40, 3], [-1, 2], "x"]}})"),
                "fixture");
  lk.set_points("hooded_shade_cast", Json::parse(R"({"frames": 6, "points": {"SHADE_ORB": [[5, 22], [6.7, 21.2]]}})"),
                "fixture");
  using P = FoeLooks::Points;
  struct Case {
    const char* sheet;
    P which;
    int frame;
    std::optional<Vec2> want;
  };
  // A frame number is held within the list. The shade has two entries, so frame 5 takes the
  // second, and -3 takes the first. Fractions are dropped, not rounded: 6.7 becomes 6. A point at
  // x 40 or -1 lies outside a 32 px frame and counts as none.
  const Case cases[] = {
      {"lantern_moth_fly", P::MothLight, 0, Vec2{12, 20}},
      {"lantern_moth_fly", P::MothLight, 1, std::nullopt},   // the frame shows none
      {"lantern_moth_fly", P::MothLight, 2, std::nullopt},   // outside the frame
      {"lantern_moth_fly", P::MothLight, 3, std::nullopt},
      {"lantern_moth_fly", P::MothLight, 9, std::nullopt},   // past the end: the last entry (not a point)
      {"lantern_moth_fly", P::MothLight, -3, Vec2{12, 20}},  // never before the first
      {"lantern_moth_fly", P::ShadeOrb, 0, std::nullopt},    // a light this sheet does not carry
      {"hooded_shade_cast", P::ShadeOrb, 1, Vec2{6, 21}},    // whole pixels
      {"hooded_shade_cast", P::ShadeOrb, 5, Vec2{6, 21}},
  };
  for (const Case& c : cases) EXPECT_EQ(lk.point(c.sheet, c.which, c.frame), c.want) << c.sheet << " frame " << c.frame;
}

}  // namespace
}  // namespace zint
