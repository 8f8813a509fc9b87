/*
 * Drives a DevPanel over tuning tables and checks what taps, typing, deploying and closing do to
 * them. The fixture prepares a dev account, answers the first tuning fetch and opens the panel.
 * Tests then act through cell and button ids such as "plus:move_speed" and read the result back
 * from the tables. HTTP requests are held by the rig, so a deploy stays pending until the test
 * answers it by its index.
 */
#include "online/dev_panel.h"

#include <gtest/gtest.h>

#include "online/account.h"
#include "tests/online/tuning_fixture.h"

namespace zint::test {
namespace {

class DevPanelTest : public TuningRig {
 public:
  void SetUp() override {
    TuningRig::SetUp();
    // The account file has to exist before start(), which brings the rig up with the dev role in
    // place.
    put_user("account.json",
             Json{{"uid", "u_dev"}, {"name", "InkyPaw4"}, {"role", "dev"}, {"token", "tok-dev-secret-5555"}}
                 .dump());
    start();
    answer_fetch(Json{{"version", 1}, {"data", Json::object()}, {"by", "Whisker"}});
    panel = std::make_unique<DevPanel>(*g);
    panel->cue = [this](std::string_view c) { cues.emplace_back(c); };
    panel->open();
    // Drops the cues of opening, so a test can take an empty list to mean that its own taps gave
    // none.
    cues.clear();
  }
  void TearDown() override {
    // The panel was built from *g, which the base fixture provides, so it goes before the base
    // tears down.
    panel.reset();
    TuningRig::TearDown();
  }
  // Taps a value cell and types `text` over its selected value.
  void type(const std::string& cell, const std::string& text) {
    panel->tap(cell);
    panel->field().commit(text);
  }
  // No case expects -1, so the fallback cannot pass for a real 0.
  double foe(const char* key) { return jr::num(t->foe_table(), key, -1); }

  std::unique_ptr<DevPanel> panel;
  std::vector<std::string> cues;
};

// Text that is not a plain decimal leaves the old value, while some numbers out of range are
// pulled to the limit: 0.05 becomes 0.1 and -7 becomes 0.
TEST_F(DevPanelTest, ButtonsAndTypingKeepValuesSound) {
  struct Case {
    const char* name;
    std::function<void(DevPanelTest&)> act;
    std::function<double(DevPanelTest&)> read;
    double want;
  };
  auto hp = [](DevPanelTest& s) { return s.stats()["max_health"].get<double>(); };
  const Case cases[] = {
      {"MAX HP 4 minus",
       [](DevPanelTest& s) {
         // One press of minus from 4 would pass the floor, so the value stops at 1.
         s.t->set_stat("max_health", 4);
         s.panel->tap("minus:max_health");
       },
       hp, 1},
      {"0.5 into MAX HP",
       [](DevPanelTest& s) {
         // 0.5 is a well-formed decimal, yet the stat must keep the 40 set here.
         s.t->set_stat("max_health", 40);
         s.type("stat:max_health", "0.5");
       },
       hp, 40},
      {"1e3 into MAX HP",
       [](DevPanelTest& s) {
         s.t->set_stat("max_health", 40);
         s.type("stat:max_health", "1e3");
       },
       hp, 40},
      {"inf into MAX HP",
       [](DevPanelTest& s) {
         s.t->set_stat("max_health", 40);
         s.type("stat:max_health", "inf");
       },
       hp, 40},
      {"1a2 into MAX HP",
       [](DevPanelTest& s) {
         s.t->set_stat("max_health", 40);
         s.type("stat:max_health", "1a2");
       },
       hp, 40},
      {"150 into MAX HP", [](DevPanelTest& s) { s.type("stat:max_health", "150"); }, hp, 150},
      {"HP / ROOM at 0 minus",
       [](DevPanelTest& s) {
         s.t->set_foe("room_health", 0);
         s.panel->tap("fminus:room_health");
       },
       [](DevPanelTest& s) { return s.foe("room_health"); }, 0},
      {"0.05 into HEALTH", [](DevPanelTest& s) { s.type("foe:health", "0.05"); },
       [](DevPanelTest& s) { return s.foe("health"); }, 0.1},
      {"ATTACK SPD plus snaps",
       [](DevPanelTest& s) {
         // The step is 0.05 and the result is rounded to it: 0.1000004 gives 0.15, not 0.1500004.
         s.t->set_foe("attack_speed", 0.1000004);
         s.panel->tap("fplus:attack_speed");
       },
       [](DevPanelTest& s) { return s.foe("attack_speed"); }, 0.15},
      {"a negative level entry", [](DevPanelTest& s) { s.type("level:damage:2", "-7"); },
       [](DevPanelTest& s) { return s.weapon("bell")["levels"]["damage"][2].get<double>(); }, 0},
      {"a tuning value", [](DevPanelTest& s) { s.type("tune:knockback", "99.5"); },
       [](DevPanelTest& s) { return s.weapon("bell")["tuning"]["knockback"].get<double>(); }, 99.5},
  };
  for (const Case& c : cases) {
    c.act(*this);
    EXPECT_DOUBLE_EQ(c.read(*this), c.want) << c.name;
    panel->tap("undo");
  }
}

// The accepted form is at most one minus, digits, then optionally a point with digits after it.
// strtod alone would also take "1e3", "inf", "0x10", ".5" and "5.".
TEST_F(DevPanelTest, DecimalsAreDigitsOnly) {
  const std::pair<const char*, bool> cases[] = {
      {"120", true},   {"-3.25", true}, {"0.5", true}, {"1e3", false}, {"inf", false}, {"nan", false},
      {"0x10", false}, {"1,5", false},  {".5", false}, {"5.", false},  {"", false},    {"--1", false}};
  for (auto [s, ok] : cases) EXPECT_EQ(DevPanel::decimal(s, nullptr), ok) << s;
  EXPECT_EQ(DevPanel::display(120.0), "120");
  EXPECT_EQ(DevPanel::display(1.25), "1.25");
  EXPECT_EQ(DevPanel::display(0.1000001), "0.1");
  // A tiny negative must not show as "-0".
  EXPECT_EQ(DevPanel::display(-0.0000001), "0");
}

TEST_F(DevPanelTest, DeployWithNothingChangedSendsNothing) {
  panel->tap("deploy");
  EXPECT_EQ(http.find("PUT", "/v1/tuning"), -1);
  EXPECT_TRUE(cues.empty());
  EXPECT_FALSE(panel->busy());
}

TEST_F(DevPanelTest, ARefusedDeployShowsTheServicesErrorAndKeepsTheEdits) {
  panel->tap("plus:move_speed");
  // Read after the tap, so the later comparisons are against the edited value, not the fetched
  // one.
  const double speed = stats()["move_speed"].get<double>();
  panel->tap("deploy");
  EXPECT_TRUE(panel->busy());
  panel->tap("undo");  // only close responds while busy
  EXPECT_EQ(stats()["move_speed"], speed);
  http.answer(http.find("PUT", "/v1/tuning"), 403, R"({"error":"Only developers can deploy tuning"})");
  EXPECT_FALSE(panel->busy());
  EXPECT_EQ(panel->error(), "Only developers can deploy tuning");
  EXPECT_TRUE(t->edited());
  EXPECT_EQ(stats()["move_speed"], speed);
}

TEST_F(DevPanelTest, ADeployGoesLive) {
  panel->tap("plus:move_speed");
  panel->tap("deploy");
  const int put = http.find("PUT", "/v1/tuning");
  Json sent;
  ASSERT_TRUE(jr::parse_object(http.sent()[put].request.body, sent));
  // Echoes the sent data as version 2, so the live tuning equals the edits and nothing counts as
  // edited any more.
  http.answer(put, 200, Json{{"version", 2}, {"data", sent["data"]}, {"by", "InkyPaw4"}}.dump());
  EXPECT_EQ(panel->note(), "Live for every player");
  EXPECT_EQ(cues.back(), "star");
  EXPECT_FALSE(t->edited());
}

TEST_F(DevPanelTest, EveryWayOfClosingLetsTheRunGo) {
  struct Case {
    const char* name;
    std::function<void(DevPanelTest&)> close;
  };
  const Case cases[] = {
      {"the close button", [](DevPanelTest& s) { s.panel->tap("close"); }},
      {"the cancel key", [](DevPanelTest& s) { s.panel->input(InputEvent::key_down(Key::Escape)); }},
      {"leaving the tree", [](DevPanelTest& s) { s.panel->exit_tree(); }},
      {"the role lost (last: the panel stays shut after it)",
       [](DevPanelTest& s) {
         s.g->account->refresh_me();
         s.http.answer(s.http.find("GET", "/v1/me"), 200, R"({"name":"InkyPaw4","role":""})");
         // Runs one frame after the role is gone, since this case has no tap or key to close the
         // panel.
         s.panel->process(0.016);
       }},
  };
  for (const Case& c : cases) {
    panel->open();
    panel->tap("stat:move_speed");  // typing, too, ends
    // Checked before closing, so that the false below proves a change.
    ASSERT_TRUE(g->dev_hold) << c.name;
    c.close(*this);
    EXPECT_FALSE(g->dev_hold) << c.name;
    EXPECT_FALSE(panel->is_open()) << c.name;
    EXPECT_FALSE(panel->field().focused()) << c.name;
  }
}

}  // namespace
}  // namespace zint::test
