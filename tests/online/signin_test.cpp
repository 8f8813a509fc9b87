/*
 * Runs the account's sign-in paths against the rig's fake page, Play plugin and HTTP transport,
 * and checks the session, notices and events that result. The browser tests feed JSON text to the
 * sheet's callback. The Play tests emit plugin signals in order: authentication first, then a
 * server code, which the account posts to /v1/auth/playgames, and the test answers that request by
 * hand. Features, plugin results and stored files are set up before start(), and the loops rebuild
 * the fixture for each case.
 */
#include "tests/online/rig.h"

namespace zint::test {
namespace {

using SignInTest = AccountRig;

// The page sheet opens when the game is on the web, signed out and has a page object. In the other
// rows a session, Play or the account panel leads to panel_requested, and a row with none of them
// gives unavailable. Being signed in outranks the page object, as the second row shows.
TEST_F(SignInTest, OpenSheetTable) {
  struct Case {
    bool web, signed_in, page_object, play, account_panel;
    const char* want;  // "sheet", "panel_requested" or "unavailable"
  };
  const Case cases[] = {
      {true, false, true, false, false, "sheet"},
      {true, true, true, false, false, "panel_requested"},
      {true, false, false, false, false, "unavailable"},
      {true, false, false, false, true, "panel_requested"},
      {false, false, true, false, false, "unavailable"},  // no page sheet off the web
      {false, false, false, true, false, "panel_requested"},
      {false, true, false, false, true, "panel_requested"},
      {false, false, false, false, false, "unavailable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.web << c.signed_in << c.page_object << c.play << c.account_panel);
    // gtest sets the fixture up once per test, not per row, so each row rebuilds it. Otherwise
    // features and a session from one row would leak into the next.
    TearDown();
    SetUp();
    if (c.web) features.insert("web");
    if (c.account_panel) features.insert("account_panel");
    page.sheet = c.page_object;
    with_play = c.play;
    plugin.init_result = 0;
    if (c.signed_in)
      start_signed_in();
    else
      start();
    // Drops whatever start-up raised, so the checks below see what open_sheet() alone caused.
    events.clear();
    acc->open_sheet();
    if (std::string(c.want) == "sheet") {
      ASSERT_EQ(page.opened.size(), 1u);
      EXPECT_TRUE(events.empty());
      const Json state = jr::parse(page.opened[0].state);
      EXPECT_EQ(state, (Json{{"signed_in", false}, {"name", ""}, {"token", ""}}));
    } else {
      EXPECT_TRUE(page.opened.empty());
      EXPECT_EQ(events, std::vector<std::string>{c.want});
    }
  }
}

TEST_F(SignInTest, WebTakesTheOriginUnderTheAddressRule) {
  features.insert("web");
  for (auto [origin, want] : {std::pair{"https://play.example.org", "https://play.example.org"},
                              std::pair{"http://127.0.0.1:9000", "http://127.0.0.1:9000"},
                              std::pair{"http://evil.example", "https://svc.test"}}) {
    TearDown();
    SetUp();
    features.insert("web");
    page.page_origin = origin;
    start();
    EXPECT_EQ(acc->api(), want);
  }
}

// One callback serves the sheet for its whole life, so every answer here goes to index 0. A list,
// broken JSON, an empty token and a malformed token must change nothing and raise no notice; the
// good answer after them still works.
TEST_F(SignInTest, PageAnswers) {
  features.insert("web");
  page.sheet = true;
  start();
  acc->open_sheet();
  page.answer(0, "[1]");
  page.answer(0, "not json");
  page.answer(0, R"({"token":""})");
  // In a raw string \n stays a JSON escape, so the parsed token ends in a real line break. It is
  // refused even though a uid comes with it.
  page.answer(0, R"({"token":"t\n","uid":"u_1"})");
  EXPECT_FALSE(acc->signed_in());
  EXPECT_TRUE(notices.empty());
  page.answer(0,
              std::string(R"({"token":")") + TOKEN_A + R"(","uid":"u_1","name":"Mochi","event":"created"})");
  EXPECT_TRUE(acc->signed_in());
  EXPECT_EQ(notices.back(), std::make_pair(std::string("ACCOUNT CREATED"), std::string("You're Mochi")));
  EXPECT_GE(find("GET", "/v1/save"), 0);
  // Answers the profile request made by the sign-in, so the later search for GET /v1/me can match
  // just the refresh that google_added causes.
  answer_me(Json{{"name", "Mochi"}, {"uid", "u_1"}});
  cues.clear();
  page.answer(0, R"({"event":"google_added"})");
  EXPECT_EQ(cues, std::vector<std::string>{"star"});
  EXPECT_EQ(notices.back().first, "GOOGLE ADDED");
  EXPECT_GE(find("GET", "/v1/me"), 0) << "a profile refresh";
  page.answer(0, R"({"sign_out":true,"event":"deleted"})");
  EXPECT_FALSE(acc->signed_in());
  EXPECT_EQ(notices.back().first, "ACCOUNT DELETED");
}

// Each open_sheet() call registers a new callback and retires the one before. Callback 0 is given
// a perfectly good token and must still be ignored, while the same answer through callback 1 signs
// in.
TEST_F(SignInTest, AnOldSheetCallbackDoesNothing) {
  features.insert("web");
  page.sheet = true;
  start();
  acc->open_sheet();
  acc->open_sheet();
  page.answer(0, std::string(R"({"token":")") + TOKEN_A + R"(","uid":"u_1"})");
  EXPECT_FALSE(acc->signed_in());
  page.answer(1, std::string(R"({"token":")") + TOKEN_A + R"(","uid":"u_1"})");
  EXPECT_TRUE(acc->signed_in());
  // The browser keeps the token in memory only; the file never holds it.
  EXPECT_EQ(read_user("account.json").find(TOKEN_A), std::string::npos);
}

// ---- Play Games

class PlayTest : public AccountRig {
 public:
  // Play is switched on after the base set-up and before start(), also when a loop calls SetUp()
  // again.
  void SetUp() override {
    AccountRig::SetUp();
    with_play = true;
  }
  // Index of the waiting sign-in request, negative when there is none.
  int auth_post() const { return find("POST", "/v1/auth/playgames"); }
};

// Start-up asks the plugin once without a tap. A true answer leads to a request for a server code,
// the code is posted, and the reply's "created" flag selects the ACCOUNT CREATED notice.
TEST_F(PlayTest, AuthenticatedAtStartSignsIn) {
  start();
  ASSERT_NE(plugin.client, nullptr);
  EXPECT_EQ(plugin.client->asked, 1);
  plugin.client->authenticated.emit(true);
  ASSERT_EQ(plugin.client->access.size(), 1u);
  EXPECT_EQ(plugin.client->access[0], std::make_pair(std::string("client-1"), false));
  plugin.client->server_side_access.emit(CODE);
  const int i = auth_post();
  ASSERT_GE(i, 0);
  EXPECT_EQ(body_of(i), (Json{{"server_auth_code", CODE}}));
  http.answer(i, 200,
              Json{{"token", TOKEN_A},
                   {"uid", "u_1"},
                   {"name", "Mochi"},
                   {"providers", {"playgames"}},
                   {"created", true}}
                  .dump());
  EXPECT_TRUE(acc->signed_in());
  EXPECT_EQ(notices.back().first, "ACCOUNT CREATED");
  EXPECT_EQ(acc->providers(), std::vector<std::string>{"playgames"});
}

// The stored play_auto flag stops the chain at its first step: the plugin reports an authenticated
// player, yet no server code is requested.
TEST_F(PlayTest, AfterASignOutNoAutomaticSignIn) {
  write_user("account.json", R"({"play_auto":false})");
  start();
  plugin.client->authenticated.emit(true);
  EXPECT_TRUE(plugin.client->access.empty());
  EXPECT_FALSE(acc->signed_in());
}

// A non-zero init result leaves no client at all, so a tap has to end in an event without touching
// one.
TEST_F(PlayTest, InitFailureLeavesPlayOff) {
  plugin.init_result = 2;
  start();
  EXPECT_EQ(plugin.client, nullptr);
  acc->play_sign_in();
  EXPECT_EQ(events, std::vector<std::string>{"unavailable"});
}

// With both sources present, zint is asked for the code first. When it fails during a sign-in, the
// plugin is asked instead, so the attempt goes on.
TEST_F(PlayTest, ZintPlayAuthFailingDuringSignInFallsBackToThePlugin) {
  with_zint = true;
  start();
  acc->play_sign_in();
  EXPECT_TRUE(acc->play_auto());
  EXPECT_EQ(plugin.client->signins, 1);
  plugin.client->authenticated.emit(true);
  EXPECT_EQ(zint.asked, std::vector<std::string>{"client-1"});
  zint.server_code_failed.emit("no scope");
  EXPECT_EQ(plugin.client->access.size(), 1u);
}

// Linking differs from signing in: a failed code request does not fall back to the plugin, and the
// attempt counts as used up.
TEST_F(PlayTest, LinkFailureEndsAndIsNotOfferedAgain) {
  with_zint = true;
  start_signed_in();
  answer_me();
  plugin.client->authenticated.emit(true);  // signed in: the link check
  const int me = find("GET", "/v1/me");
  http.answer(me, 200, R"({"providers":["playgames"]})");
  // The flag is set when the link starts, before its outcome is known, so a cancelled attempt also
  // prevents another offer.
  EXPECT_TRUE(acc->google_link_tried());
  EXPECT_EQ(zint.asked.size(), 1u);
  zint.server_code_failed.emit("cancelled");
  EXPECT_TRUE(plugin.client->access.empty());
  plugin.client->authenticated.emit(true);
  EXPECT_LT(find("GET", "/v1/me"), 0) << "no second offer";
  EXPECT_TRUE(jr::parse(read_user("account.json"))["google_link_tried"].get<bool>());
}

// The notice depends on the providers in the reply, not on its status: ["playgames"] alone stays
// silent, while adding "google" raises one. The session keeps TOKEN_A although the reply carries
// TOKEN_B.
TEST_F(PlayTest, LinkAnsweredWithoutGoogleRaisesNoNotice) {
  for (bool google : {false, true}) {
    SCOPED_TRACE(google);
    TearDown();
    SetUp();
    start_signed_in();
    answer_me();
    plugin.client->authenticated.emit(true);
    http.answer(find("GET", "/v1/me"), 200, R"({"providers":["playgames"]})");
    notices.clear();
    plugin.client->server_side_access.emit(CODE);
    const int i = auth_post();
    ASSERT_GE(i, 0);
    EXPECT_EQ(body_of(i)["link"], true);
    EXPECT_EQ(bearer(i), std::string("Bearer ") + TOKEN_A);
    Json providers = google ? Json{"playgames", "google"} : Json{"playgames"};
    http.answer(i, 200, Json{{"token", TOKEN_B}, {"providers", providers}}.dump());
    EXPECT_EQ(notices.empty(), !google);
    EXPECT_EQ(acc->token(), TOKEN_A) << "the link's token is not used";
  }
}

// A code is posted during a sign-in or a link. This one arrives with neither under way.
TEST_F(PlayTest, ACodeWhileSignedInAndNotLinkingIsIgnored) {
  start_signed_in();
  plugin.client->server_side_access.emit(CODE);
  EXPECT_LT(auth_post(), 0);
}

TEST_F(PlayTest, FailuresToastOnlyAfterATap) {
  struct Case {
    bool tapped;
    int status;  // 0: an empty code
  };
  for (const Case c : {Case{true, 0}, Case{false, 0}, Case{true, 500}, Case{false, 500}, Case{true, -1}}) {
    SCOPED_TRACE(::testing::Message() << c.tapped << " " << c.status);
    TearDown();
    SetUp();
    start();
    if (c.tapped) acc->play_sign_in();
    // Status -1 means the plugin reports no authenticated player, so that case ends before any
    // code. Status 0 fails at the code, and 500 fails at the POST.
    plugin.client->authenticated.emit(c.status != -1);
    if (c.status == 0) plugin.client->server_side_access.emit("");
    if (c.status > 0) {
      plugin.client->server_side_access.emit(CODE);
      http.answer(auth_post(), c.status, "{}");
    }
    EXPECT_EQ(!notices.empty(), c.tapped);
    if (c.tapped) {
      EXPECT_EQ(notices.back().first, "COULDN'T SIGN IN");
    }
  }
}

// The account_panel feature is enough for open_sheet() to request the panel, but it cannot stand
// in for the missing Play plugin here.
TEST_F(SignInTest, AccountPanelWithoutPlayGamesIsUnavailable) {
  features.insert("account_panel");
  start();
  acc->play_sign_in();
  EXPECT_EQ(events, std::vector<std::string>{"unavailable"});
}

}  // namespace
}  // namespace zint::test
