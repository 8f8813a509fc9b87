/*
 * Plays the account panel the way a player would: the fixture puts it in a scene tree, opens it
 * with a hand-built AccountState and then taps it, either as mouse events on drawn targets or by
 * name through tap(). Whatever the panel asks for goes into one list of strings, so a test can
 * check both what was sent and that nothing was. The clock is fixed at NOW, which makes every day
 * count repeatable. The text and date helpers are tested on their own, without the fixture.
 */
#include "online/account_panel.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/gfx/canvas.h"
#include "engine/gfx/image.h"
#include "engine/io/files.h"
#include "engine/os/open_url.h"
#include "engine/os/text_input.h"
#include "engine/scene/scene_tree.h"

namespace zint::test {
namespace {

// 2027-01-01T00:00:00 UTC.
constexpr std::int64_t NOW = 1798761600;

// pick() reports positions in these lists, so their order matters: SleepyPaw12 is adjective 0,
// noun 1, number 1, or {0, 1, 1}.
NameParts parts() { return NameParts::parse(R"({"adjectives":["Sleepy","Brave"],"nouns":["Whisker","Paw"],"numbers":[7,12,42]})"); }

AccountState user(const std::string& name = "SleepyPaw12") {
  AccountState s;
  s.signed_in = true;
  s.name = name;
  s.providers = {"playgames"};
  return s;
}

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    io::set_package_dir(ZINT_TEST_PACKAGE_DIR);
    font = BitmapFont::load_package("assets/fonts/zint_font.fnt");
    auto p = std::make_unique<AccountPanel>();
    p->set_parts(parts());
    p->fonts = {&font, &font};
    p->cue = [this](std::string_view c) { cues.emplace_back(c); };
    p->now_s = [] { return NOW; };
    p->rules_url = "https://svc.test/rules";
    // The tree takes ownership here; the fixture keeps a plain pointer that is good for as long as
    // the tree holds the panel.
    panel = tree.root().add_child(std::move(p));
    tree.set_view_size({270, 585});
    panel->rename_requested.connect([this](std::string a, std::string n, int k) {
      // The parts are joined without a separator, so a rename to Brave, Paw and 12 is recorded as
      // "BravePaw12".
      sent.push_back(a + n + std::to_string(k));
    });
    panel->request_requested.connect([this](std::string n) { sent.push_back("request " + n); });
    panel->delete_confirmed.connect([this] { sent.push_back("delete"); });
  }
  // One drawn frame, so the targets are where the player sees them.
  void frame(std::vector<InputEvent> events = {}) {
    tree.frame(1.0 / 60, events);
    Image img(270, 585);
    Canvas c(img);
    panel->draw_tree(c, 1.0);
  }
  // Looks up a target as of the last drawn frame, so a test has to draw at least once after
  // opening the panel or changing the view.
  Rect target(const std::string& id) {
    for (const auto& [k, r] : panel->taps().hits())
      if (k == id) return r;
    // ADD_FAILURE marks the test failed but does not stop it, so the caller goes on with a default
    // Rect.
    ADD_FAILURE() << "no target " << id;
    return {};
  }
  void click(Vec2 down, Vec2 up) {
    // Press and release go into separate frames, so the panel is updated and redrawn between them.
    frame({InputEvent::mouse(EventType::MouseDown, down)});
    frame({InputEvent::mouse(EventType::MouseUp, up)});
  }
  void tap_at(const std::string& id) {
    const Vec2 c = target(id).center();
    click(c, c);
  }
  void settle() {
    // Thirty frames of 1/60 s are half a second, time for the rise to end and the targets to stop
    // moving.
    for (int i = 0; i < 30; ++i) frame();
  }

  SceneTree tree;
  BitmapFont font;
  AccountPanel* panel = nullptr;
  std::vector<std::string> cues, sent;
};

TEST_F(PanelTest, TapsOffTargetOutsideInsideAndBusy) {
  panel->open(user());
  settle();
  // Pressed on SIGN OUT, released off it: nothing.
  const Rect so = target("signout");
  click(so.center(), {so.x + so.w / 2, so.y - 30});
  EXPECT_TRUE(panel->visible());
  EXPECT_EQ(panel->view(), "user");
  // On empty space inside the panel: nothing.
  const Rect p = panel->panel_rect();
  click({p.x + 3, p.y + p.h - 3}, {p.x + 3, p.y + p.h - 3});
  EXPECT_FALSE(panel->closing());
  // To the confirmation, then DELETE FOREVER: sent once; only close answers while busy.
  tap_at("delete");
  EXPECT_EQ(panel->view(), "confirm");
  // The new view rises again, so its targets are read only after they have come to rest.
  settle();
  tap_at("deleteyes");
  // The first tap made the panel busy. This second one must not send another delete, and "keep"
  // must not leave the confirmation.
  tap_at("deleteyes");
  tap_at("keep");
  EXPECT_EQ(sent, (std::vector<std::string>{"delete"}));
  EXPECT_EQ(panel->view(), "confirm");
  // A failure ends the busy state. The newline and the escape byte are dropped, but the printable
  // "[31m" after the escape stays.
  panel->delete_failed("Try again\n\x1b[31mlater");
  EXPECT_EQ(panel->error(), "Try again[31mlater");  // control characters dropped
  EXPECT_FALSE(panel->busy());
  // Empty space outside the panel closes it.
  click({2, 2}, {3, 3});
  // Press and release need not be on the same point: (2, 2) and (3, 3) are both outside, and that
  // is enough.
  EXPECT_TRUE(panel->closing());
}

TEST_F(PanelTest, ARefreshDuringRenameKeepsTheNameBeingEdited) {
  panel->open(user("SleepyPaw12"));
  panel->tap("rename");
  AccountState fresh = user("BraveWhisker7");
  fresh.next_rename = "2027-01-03T00:00:00Z";
  fresh.google_email = "cat@example.com";
  // While the rename view is open, an update still brings in the new cool-down, here two days
  // after NOW, but leaves the edited name alone.
  panel->update(fresh);
  EXPECT_EQ(panel->user_name(), "SleepyPaw12");
  EXPECT_EQ(panel->days(), 2);
  panel->tap("cancel");
  // The same state again, now outside the rename view, so this time the name is taken over.
  panel->update(fresh);
  EXPECT_EQ(panel->user_name(), "BraveWhisker7");
}

TEST_F(PanelTest, TheGoogleChipByBuildAndLink) {
  struct Case {
    bool web;
    std::vector<std::string> providers;
    bool target;
  };
  // The chip can be tapped only in a web build whose account has no "google" provider yet.
  const Case cases[] = {{true, {"playgames"}, true}, {true, {"playgames", "google"}, false}, {false, {"playgames"}, false}};
  for (const Case& c : cases) {
    panel->web = c.web;
    AccountState s = user();
    s.providers = c.providers;
    panel->open(s);
    settle();
    bool found = false;
    for (const auto& [k, r] : panel->taps().hits()) found = found || k == "addgoogle";
    EXPECT_EQ(found, c.target) << c.web << " " << c.providers.size();
  }
}

TEST_F(PanelTest, EachViewSizesThePanelAndReplaysItsRise) {
  panel->open(user());
  settle();
  const double user_h = panel->panel_rect().h, user_y = panel->panel_rect().y;
  panel->tap("delete");
  // Only one frame is drawn, so the position is read while the rise is still playing.
  frame();
  EXPECT_NE(panel->panel_rect().h, user_h);
  EXPECT_GT(panel->panel_rect().y, user_y - (user_h - panel->panel_rect().h) / 2 + 10);  // rising again from below
}

TEST(PanelText, WrappingAndShortening) {
  io::set_package_dir(ZINT_TEST_PACKAGE_DIR);
  const BitmapFont f = BitmapFont::load_package("assets/fonts/zint_font.fnt");
  ASSERT_FALSE(f.empty());
  // The limit is exactly the width of "one two three", so this also fixes that a line as wide as
  // the limit still fits.
  const auto lines = panel::wrap(f, "one two three supercalifragilistic four", f.line_width("one two three", 9), 9);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "one two three");
  EXPECT_EQ(lines[1], "supercalifragilistic");  // wider than the line: whole, on its own
  const std::string email = "a.very.long.address@example.com";
  const std::string s = panel::shorten(f, email, 60, 9);
  EXPECT_LE(f.line_width(s, 9), 60);
  EXPECT_NE(s.find(".."), std::string::npos);
  EXPECT_EQ(s.substr(0, 2), "a.");
  EXPECT_EQ(panel::shorten(f, "short", 200, 9), "short");
  // Nothing fits in a width of 1, yet four characters and the dots remain, so at tiny widths the
  // result can be wider than asked for.
  EXPECT_EQ(panel::shorten(f, email, 1, 9), "a.ve..");
  // The two bytes of the accented letter become one question mark, and the control character
  // vanishes without a trace.
  EXPECT_EQ(panel::shown("Ca\xC3\xA9t\x07!", 10), "Ca?t!");
}

TEST(DaysLeft, StrictUtcWithoutLocale) {
  struct Case {
    const char* next;
    int days;
  };
  // Part of a day counts as a whole one: one second ahead gives 1, and six days and one second
  // give 7. Past, empty and malformed times all give 0, which means no wait.
  const Case cases[] = {
      {"", 0},
      {"2027-01-01T00:00:01Z", 1},
      {"2027-01-07T00:00:01", 7},
      {"2026-12-31T23:59:59Z", 0},
      {"2027-01-01T00:00:01.123+02:00", 1},  // read by its first 19 characters only
      {"2027-1-01T00:00:01Z", 0},             // malformed: the service decides
      {"2027-02-30T00:00:00Z", 0},
      {" 2027-01-02T00:00:00", 0},
      {"2027-01-02 00:00:00", 0},
      {"+027-01-02T00:00:00", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(days_left(c.next, NOW), c.days) << c.next;
}

TEST_F(PanelTest, NumberTypingKeepsTwoDigitsAndRestores) {
  panel->open(user("SleepyPaw12"));
  panel->tap("rename");
  EXPECT_EQ(panel->pick(), (std::array<int, 3>{0, 1, 1}));  // matched from the name
  struct Case {
    const char* typed;
    const char* shown;
    int pick;
    const char* error;
  };
  const Case cases[] = {{"1a2", "12", 1, ""}, {"427", "42", 2, ""}, {"99", "99", 1, "Pick another number"},
                        {"\xEF\xBC\x97", "", 1, ""}};  // a full-width 7 is no digit
  // Each round starts in the rename view with SleepyPaw12; the last tap of the loop opens that
  // view again for the next round.
  for (const Case& c : cases) {
    panel->tap("number");
    panel->number_field().commit(c.typed);
    EXPECT_EQ(panel->number_field().text(), c.shown) << c.typed;
    EXPECT_EQ(panel->error(), c.error) << c.typed;
    // Forward and back leaves the adjective at 0, so only the number can differ. "427" is kept as
    // "42", index 2; 99 is not in the list, so the pick stays at 1.
    panel->tap("next0");
    panel->tap("prev0");  // an arrow ends the typing
    EXPECT_EQ(panel->pick()[2], c.pick) << c.typed;
    EXPECT_EQ(panel->error(), "");
    panel->tap("number");
    panel->number_field().commit("12");
    panel->tap("save");  // unchanged: back to the user view, nothing sent
    EXPECT_EQ(panel->view(), "user");
    panel->tap("rename");
  }
  EXPECT_TRUE(sent.empty());
}

TEST_F(PanelTest, SaveSendsAChangedNameUnlessCoolingDown) {
  AccountState s = user("SleepyPaw12");
  s.next_rename = "2027-01-03T00:00:00Z";
  panel->open(s);
  panel->tap("rename");
  panel->tap("next0");
  panel->tap("save");
  EXPECT_TRUE(sent.empty());  // two days left
  // A time before NOW gives zero days left, so the same taps now send the rename.
  s.next_rename = "2026-12-01T00:00:00Z";
  panel->open(s);
  panel->tap("rename");
  panel->tap("next0");
  panel->tap("save");
  EXPECT_EQ(sent, (std::vector<std::string>{"BravePaw12"}));
  EXPECT_TRUE(panel->busy());
  panel->failed("Name taken");
  EXPECT_EQ(panel->view(), "rename");
  EXPECT_EQ(panel->error(), "Name taken");
}

TEST_F(PanelTest, SendRulesAndThePasteExample) {
  panel->open(user());
  panel->tap("rename");
  panel->tap("other");
  ASSERT_TRUE(panel->name_field().focused());
  panel->name_field().commit("ab");
  panel->tap("send");
  // The box is checked before the name: "ab" is too short as well, but that error shows only once
  // the box is ticked.
  EXPECT_EQ(panel->error(), "Tick the box to agree to the rules");
  panel->tap("agree");
  panel->tap("send");
  EXPECT_EQ(panel->error(), "Use 3-16 letters, numbers or _");
  panel->name_field().set_text("");
  // Twenty allowed characters among spaces and punctuation: the first sixteen stay.
  panel->name_field().commit("Moon Paw_1, the 2nd! abcdefghijk");
  // Moon, Paw_1, the and 2nd make 15 characters, so just one letter of the last word still fits.
  EXPECT_EQ(panel->name_field().text(), "MoonPaw_1the2nda");
  panel->tap("send");
  EXPECT_EQ(sent, (std::vector<std::string>{"request MoonPaw_1the2nda"}));
  panel->request_done(Json{{"status", "waiting"}, {"name", "MoonPaw_1the2nda"}});
  EXPECT_EQ(panel->view(), "user");
}

TEST_F(PanelTest, TheRulesLinkOpensOnlyTheSettingsAddress) {
  os::FakeUrlOpener opener;
  os::install_url_opener(&opener);
  panel->open(user());
  panel->tap("rename");
  panel->tap("other");
  panel->tap("rules");
  // The opener lives on this test's stack, so it is uninstalled before it goes out of scope.
  os::install_url_opener(nullptr);
  EXPECT_EQ(opener.opened, (std::vector<std::string>{"https://svc.test/rules"}));
}

TEST_F(PanelTest, AnEmptyPartsFileKeepsTheName) {
  panel->set_parts(NameParts::parse("{}"));
  panel->open(user("InkyToebean3"));
  panel->tap("rename");
  // With no words to build from, the built name falls back to the current one, and saving it
  // counts as unchanged.
  EXPECT_EQ(panel->built_name(), "InkyToebean3");
  settle();
  panel->tap("save");
  EXPECT_EQ(panel->view(), "user");
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(NameParts::parse("[1]").adjectives.empty());
  // Only the 1 is kept: a string, a negative number, 400 and a fraction are each skipped without
  // losing the rest of the list.
  EXPECT_EQ(NameParts::parse(R"({"numbers":[1,"2",-3,400,5.5]})").numbers, (std::vector<int>{1}));
}

}  // namespace
}  // namespace zint::test
