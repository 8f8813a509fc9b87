// The stage briefing: its clock, veil, skips, close and what it loads.
#include <gtest/gtest.h>

#include "hud/briefing.h"
#include "hud/pixel_wipe.h"
#include "tests/hud/hud_fixture.h"

namespace zint {
namespace {

// Drives the stage briefing inside a whole Game and reads back what it derives from its clock `t`:
// the veil, the scroll's opening, the sections, the close. The fixture starts a run and insists on
// State::BRIEF, so a test body begins with a briefing already there and usually calls play() to
// restart its clock. Time then moves in frames of 1/60 s, or a test writes `t` itself to look at
// one moment. `starts` and `menus` count the two signals that lead out of the briefing. The name
// rules and picture helpers are static and are tested at the end without a game.
class Brief : public HudTest {
 public:
  void SetUp() override {
    HudTest::SetUp();
    game->start_run();
    frame();
    ASSERT_EQ(game->state, State::BRIEF);
    b = hud->briefing();
    b->start_pressed.connect([this] { ++starts; });
    hud->menu_pressed.connect([this] { ++menus; });
  }
  // Runs frames until the briefing's clock reaches `t`.
  void until(double t) {
    // Stops on the first frame at or past `t`, so the clock may overshoot by up to one frame. A
    // hidden briefing or 600 frames (10 s) also ends the loop, which keeps a stuck clock from
    // hanging the test.
    for (int i = 0; i < 600 && b->visible() && b->t < t; ++i) frame();
  }
  // Swaps the game's stage without replaying the briefing. Tests of portraits and title call
  // play() afterwards; unlock_text() is read straight away.
  void use_stage(std::size_t i) {
    game->stage = StageDef::from_table(*game->stages_cfg, i);
  }
  int violet_pixels() {
    // `img` holds pixels only after a draw, so the count renders the current moment first. A pixel
    // counts on an exact colour match; a blended edge does not.
    draw();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const Color c = img.color_at(x, y);
        n += c.r == 0x7a && c.g == 0x4f && c.b == 0xa8;
      }
    return n;
  }
  Briefing* b = nullptr;
  int starts = 0, menus = 0;
};

TEST_F(Brief, AfterAWipeOnlyTheVeilShowsUntilTheUncoverThenItFadesInAgain) {
  // A delay of 0.35 starts the clock at -0.35, and time 0 is the uncover.
  b->play(0.35);
  struct Case {
    double t, veil;
  };
  // The veil stays at 0.72 while the clock is negative, drops to 0 at the uncover, then climbs in
  // a straight line for 0.15 s: at 0.075 it is half of 0.72, which is 0.36.
  for (const Case& c : {Case{-0.35, 0.72}, Case{-0.01, 0.72}, Case{0, 0}, Case{0.075, 0.36}, Case{0.15, 0.72},
                        Case{0.9, 0.72}}) {
    b->t = c.t;
    EXPECT_NEAR(b->veil_alpha(), c.veil, 1e-9) << c.t;
  }
  b->play(0.35);
  // Compared as a difference, since briefings played earlier in this test may already have raised
  // the count.
  const int before = b->unrolls;
  frames(20);  // 0.33 s: still under the veil
  EXPECT_LT(b->t, 0);
  EXPECT_EQ(b->unrolls, before);
  EXPECT_EQ(b->opening(), 0);
  EXPECT_FALSE(b->start_button->visible());
  // The delay is 21 frames long (0.35 x 60). Looking at 20 and 22 steps over the frame where
  // rounding could put the clock on either side of 0.
  frames(2);
  EXPECT_GE(b->t, 0);
  EXPECT_EQ(b->unrolls, before + 1);
  frames(60);
  EXPECT_EQ(b->unrolls, before + 1);  // once a play
}

TEST_F(Brief, ATapSkipsTheOpeningButNotTheDelayNorTheClose) {
  struct Case {
    const char* what;
    double at;  // on the clock; while closing, after the close stamp
    bool closing;
    bool skips;
  } cases[] = {
      {"during the delay", -0.2, false, false},
      {"mid-opening", 0.5, false, true},
      {"while closing", 0.1, true, false},
      {"once open", 1.4, false, false},
  };
  for (const Case& c : cases) {
    b->play(0);
    b->t = c.at;
    if (c.closing) {
      // press_start() sets the close stamp, so the clock is placed relative to that stamp
      // afterwards. The stamp need not equal the time written above, because a press during the
      // opening moves the clock to END.
      b->press_start();
      b->t = b->close_stamp() + c.at;
    }
    const double before = b->t;
    draw();
    // The event goes straight to the briefing and no frame runs, so a skip is the one thing that
    // can move the clock here.
    b->input(InputEvent::mouse(EventType::MouseDown, {135, 300}));
    EXPECT_NEAR(b->t, c.skips ? Briefing::END : before, 1e-9) << c.what;
  }
  // The skip lands every section and shows the buttons in place.
  b->play(0);
  b->t = 0.5;
  // This tap goes through the tree and takes two frames, so the checks below see the clock at END
  // or slightly past it.
  tap({135, 60});
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(b->section_shown(i)) << i;
    EXPECT_EQ(b->section_dy(i), 0) << i;
  }
  EXPECT_TRUE(b->start_button->visible());
  EXPECT_TRUE(b->start_button->has_focus());
  EXPECT_NEAR(b->opening(), 1, 1e-9);
}

TEST_F(Brief, StartClosesOnceAndTheRunBeginsHalfASecondLater) {
  b->play(0);
  until(1.0);
  draw();
  ASSERT_TRUE(b->start_button->visible());
  tap(centre(*b->start_button));
  ASSERT_TRUE(b->closing());
  EXPECT_NEAR(b->close_stamp(), Briefing::END, 1e-9);  // the opening completes at once
  const double stamp = b->close_stamp();
  b->press_start();  // a second START
  tap(centre(*b->start_button));
  EXPECT_EQ(b->close_stamp(), stamp);
  // BACK under the close would start the run under the menu's wipe.
  b->back_button->press();
  // press() acts on the button itself while the tap arrives as pointer input. Both routes must
  // stay silent during the close.
  tap(centre(*b->back_button));
  EXPECT_EQ(menus, 0);
  EXPECT_FALSE(hud->wipe()->busy());
  EXPECT_EQ(starts, 0);
  // The 0.02 s margin is wider than one frame (0.0167 s), so the overshoot of until() still lands
  // before the close ends. The three frames below add 0.05 s and cross it.
  until(stamp + Briefing::CLOSE - 0.02);
  EXPECT_EQ(starts, 0);
  EXPECT_EQ(game->state, State::BRIEF);
  frames(3);
  EXPECT_EQ(starts, 1);
  EXPECT_FALSE(b->visible());
  EXPECT_EQ(game->state, State::PLAY);
  frames(60);
  EXPECT_EQ(starts, 1);
}

TEST_F(Brief, SectionsLeaveBottomFirstAndTheScrollRollsUp) {
  b->play(0);
  // Well past the opening, so the values below come from the close alone.
  b->t = 2;
  b->press_start();
  const double s = b->close_stamp();
  struct Case {
    double c;
    bool shown[4];
    double opening;
  } cases[] = {
      {0.0, {true, true, true, true}, 1},
      {0.13, {true, true, true, false}, 1},
      {0.27, {false, false, false, false}, 1 - 0.5 * 0.5 * 0.5},
      {0.36, {false, false, false, false}, 0},
  };
  for (const Case& c : cases) {
    b->t = s + c.c;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(b->section_shown(i), c.shown[i]) << c.c << " section " << i;
    EXPECT_NEAR(b->opening(), c.opening, 1e-9) << c.c;
  }
  // The height has been 0 since 0.36, so the close has a second phase in which only the width
  // goes.
  b->t = s + 0.44;  // the bar shrinking
  EXPECT_LT(b->scroll_rect().w, Briefing::FW);
  EXPECT_GT(b->scroll_rect().w, 0);
}

TEST_F(Brief, OpeningTimeline) {
  b->play(0);
  struct Case {
    double t;
    double opening;
    bool section0;
  } cases[] = {{0.1, 0, false}, {0.25, 0, false}, {0.67, 1, true}, {Briefing::LAND + 0.05, 1, true}};
  // Nothing opens up to 0.25. By 0.67 the scroll is at full height and section 0 is showing, so
  // LAND comes no later than that.
  for (const Case& c : cases) {
    b->t = c.t;
    EXPECT_NEAR(b->opening(), c.opening, 1e-9) << c.t;
    EXPECT_EQ(b->section_shown(0), c.section0) << c.t;
  }
  b->t = 0.5;  // back_out overshoots past the full height
  EXPECT_GT(b->opening(), 0.9);
  b->t = Briefing::LAND;  // a section starts DROP px above its rest
  EXPECT_NEAR(b->section_dy(0), -Briefing::DROP, 1e-9);
  b->t = Briefing::LAND + Briefing::FALL + 0.04;
  // Shortly after its fall a section sits 1 px below its rest before it settles at 0.
  EXPECT_EQ(b->section_dy(0), 1);
  // Sections come in one after another: the last is still hidden when the first has already
  // fallen.
  EXPECT_FALSE(b->section_shown(3));
}

TEST_F(Brief, ASecretBossShowsInVioletWithItsNumbers) {
  use_stage(0);
  b->play(0);
  b->t = 2;
  ASSERT_EQ(b->portraits().size(), game->stage.legs.size());
  for (const Briefing::Portrait& p : b->portraits()) EXPECT_FALSE(p.secret);
  EXPECT_EQ(b->portraits()[0].number, game->stage.legs[0].kills);
  frame();
  // Stage 0 has no secret leg and must show none of this colour; that is what lets the count on
  // stage 1 stand for the secret portrait.
  EXPECT_EQ(violet_pixels(), 0);
  use_stage(1);
  b->play(0);
  b->t = 2;
  ASSERT_EQ(b->portraits().size(), 3u);
  EXPECT_TRUE(b->portraits()[2].secret);  // the gravekeeper
  frame();
  EXPECT_GT(violet_pixels(), 40);
}

TEST_F(Brief, TheUnlockRowByStarsNeededAndOnTheLastStage) {
  struct Case {
    std::size_t stage;
    int unlock_stars;
    const char* text;
  } cases[] = {
      {0, 2, "2 stars: unlock Level 2"},
      {0, 0, "Clear it: unlock Level 2"},
      {0, -3, "Clear it: unlock Level 2"},
      {1, 2, "2 stars: unlock Level 3"},
      {2, 2, ""},  // nothing lies past the last stage
  };
  for (const Case& c : cases) {
    use_stage(c.stage);
    // Set after use_stage(), which replaces the whole StageDef and would wipe an earlier value.
    game->stage.unlock_stars = c.unlock_stars;
    EXPECT_EQ(b->unlock_text(), c.text) << c.stage << " " << c.unlock_stars;
  }
}

TEST_F(Brief, TitleLettersComeFromTheColumnScan) {
  use_stage(0);
  b->play(0);
  ASSERT_FALSE(b->title_picture().empty());
  EXPECT_EQ(b->letters().size(), 12u);  // THE OPEN CRYPT
  Image img(9, 2);
  // Columns 1, 2, 5 and 8 get one faint pixel in alternating rows. Columns 1 and 2 still join into
  // one letter, so a column counts whichever row is inked, even at alpha 10. Spans are half-open:
  // columns 1 and 2 give (1, 3).
  for (int x : {1, 2, 5, 8}) img.set_color(x, x % 2, Color{200, 100, 50, 10});
  const auto spans = Briefing::letter_spans(img);
  ASSERT_EQ(spans.size(), 3u);
  EXPECT_EQ(spans[0], std::make_pair(1, 3));
  EXPECT_EQ(spans[1], std::make_pair(5, 6));
  EXPECT_EQ(spans[2], std::make_pair(8, 9));  // a letter touching the right edge
  EXPECT_TRUE(Briefing::letter_spans(Image()).empty());
}

TEST_F(Brief, AMissingOrRefusedTitleShowsNoLettersAndStillDraws) {
  for (const char* path : {"assets/sprites/titles/nothing_here.png", "assets/sprites/../../secrets.png",
                           "/etc/passwd", "data/stages.json", "assets/sprites/titles/a\\b.png"}) {
    game->stage.title = path;
    b->play(0);
    EXPECT_TRUE(b->title_picture().empty()) << path;
    EXPECT_TRUE(b->letters().empty()) << path;
    // Past the opening, so the frame and the draw go through the finished scroll with no title
    // picture.
    b->t = 2;
    frame();
    draw();
  }
  game->stage.title = "";  // the default picture
  b->play(0);
  EXPECT_FALSE(b->title_picture().empty());
}

TEST(BriefingNames, OnlyPlainSpriteNamesAndTitlesUnderTheSprites) {
  struct Case {
    const char* s;
    // The accepted sprite names use lower-case letters, digits and underscore; a capital, space,
    // dot or slash fails. A title needs the full "assets/sprites/" prefix, slash included, then a
    // name, and no ".." further on.
    bool sprite, title;
  } cases[] = {
      {"rat_king", true, false},
      {"boss2", true, false},
      {"", false, false},
      {"Rat", false, false},
      {"../rat", false, false},
      {"rat king", false, false},
      {"a/b", false, false},
      {"assets/sprites/titles/level1.png", false, true},
      {"assets/sprites/", false, false},
      {"assets/sprites/x/../../../y.png", false, false},
      {"assets/spritesx/y.png", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Briefing::safe_sprite(c.s), c.sprite) << c.s;
    EXPECT_EQ(Briefing::safe_title(c.s), c.title) << c.s;
  }
}

TEST(BriefingPictures, CropsAreClippedAndSilhouettesKeepTheShape) {
  struct Case {
    IRect src, want;
  } cases[] = {
      {{1, 0, 32, 32}, {1, 0, 19, 10}},
      {{-5, -5, 10, 10}, {0, 0, 5, 5}},
      {{30, 0, 32, 32}, {20, 0, 0, 10}},
      {{2, 2, -4, 3}, {2, 2, 0, 3}},
  };
  for (const Case& c : cases) {
    const IRect r = Briefing::clip_src(c.src, 20, 10);
    EXPECT_EQ(r.x, c.want.x);
    EXPECT_EQ(r.y, c.want.y);
    EXPECT_EQ(r.w, c.want.w);
    EXPECT_EQ(r.h, c.want.h);
  }
  Image img(3, 2);
  img.set_color(1, 0, Color{10, 200, 30, 128});
  img.set_color(2, 1, Color{10, 200, 30, 255});
  const Texture pic{std::move(img)};
  // The crop starts at column 1, so source (1, 0) lands on (0, 0) and (2, 1) on (1, 1). Alpha 128
  // and 255 both come out as the plain ink; the untouched source pixel (2, 0) stays clear.
  const Texture black = Briefing::silhouette(pic, {1, 0, 2, 2}, Color{7, 5, 10});
  ASSERT_EQ(black.width(), 2);
  EXPECT_EQ(black.image().color_at(0, 0), (Color{7, 5, 10}));
  EXPECT_EQ(black.image().color_at(1, 1), (Color{7, 5, 10}));
  EXPECT_EQ(black.image().color_at(1, 0).a, 0);
}

}  // namespace
}  // namespace zint
