#include <string>

#include "online/account_text.h"
#include "online/service_paths.h"
#include "tests/online/rig.h"

namespace zint::test {
namespace {

using AccountTest = AccountRig;

// ---- _call

struct CallCase {
  const char* name;
  int status;  // -1: the transfer fails; -2: the start is refused
  std::string body;
  int want_status;
  bool want_empty;
  const char* want_log;  // a piece of the log, or ""
};

TEST_F(AccountTest, CallOutcomes) {
  // 300 characters, far beyond the 120 that the log keeps of an answer.
  const std::string long500(300, 'x');
  // Only a JSON object reaches the callback as it came. A list, plain text or broken JSON arrives
  // as an empty answer with its status unchanged, and a request that got no answer arrives as
  // status 0.
  const CallCase cases[] = {
      {"list", 200, "[1,2,3]", 200, true, ""},
      {"text", 200, "hello there", 200, true, ""},
      {"object", 200, R"({"a":1})", 200, false, ""},
      {"broken object", 200, R"({"a":)", 200, true, ""},
      {"long 500", 500, long500, 500, true, "account: /v1/me failed (result 0, status 500) "},
      {"time-out", -1, "", 0, true, "account: /v1/me failed (result 2, status 0)"},
      {"start failure", -2, "", 0, true, "account: /v1/me GET not sent (error 3)"},
  };
  start();
  for (const CallCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The refusal has to be set up before the call, because it strikes when the request is started
    // and no pending request is left to answer.
    if (c.status == -2) http.refuse_next(net::StartError::StartFailed);
    // No row expects -9, so a callback that never runs shows up as a wrong status.
    int got = -9;
    Json answer;
    acc->_call("GET", service_paths::ME, nullptr, [&](int s, const Json& a) {
      got = s;
      answer = a;
    });
    // The newest pending request is the one this round has just sent.
    if (c.status == -1) http.fail(http.pending().back(), net::Result::TimedOut);
    if (c.status >= 0) http.answer(http.pending().back(), c.status, c.body);
    EXPECT_EQ(got, c.want_status);
    EXPECT_EQ(answer.empty(), c.want_empty);
    if (*c.want_log) {
      EXPECT_TRUE(logs.contains(c.want_log)) << logs.text();
    }
  }
  // The 500's text is logged cut at 120 characters.
  EXPECT_TRUE(logs.contains(std::string(120, 'x')));
  // Together with the check above, this fixes the cut at exactly 120 characters.
  EXPECT_FALSE(logs.contains(std::string(121, 'x')));
}

TEST_F(AccountTest, AFailureThatEchoesTheBearerLogsItMasked) {
  start_signed_in();
  int got = -9;
  acc->_call("GET", service_paths::TUNING, nullptr, [&](int s, const Json&) { got = s; });
  // The answer is plain text, so there is no JSON field to mask; the token has to be found in the
  // text itself.
  http.answer(http.pending().back(), 503, std::string("no tuning for Bearer ") + TOKEN_A);
  EXPECT_EQ(got, 503);
  EXPECT_TRUE(logs.contains("no tuning for Bearer ***")) << logs.text();
  // (TearDown: no test token anywhere in the log.)
}

TEST_F(AccountTest, EveryRequestIsJsonAndCarriesTheBearerOnlyWhileSignedIn) {
  start();
  acc->_call("GET", service_paths::ME, nullptr, nullptr);
  EXPECT_EQ(http.sent()[0].header("Content-Type"), "application/json");
  EXPECT_EQ(bearer(0), "");
  EXPECT_EQ(http.sent()[0].request.url, "https://svc.test/v1/me");
  EXPECT_EQ(http.sent()[0].request.timeout, 15.0);
  acc.reset();
  start_signed_in();
  EXPECT_EQ(bearer(1), std::string("Bearer ") + TOKEN_A);
}

// A 401 ends the session only when it answers the token held now.
TEST_F(AccountTest, UnauthorizedTable) {
  struct Case {
    const char* name;
    bool carried;     // the request was sent with the token
    bool switched;    // another account signed in before the answer
    bool signed_out;  // signed out before the answer
    bool want_cleared;
  };
  const Case cases[] = {
      {"held token", true, false, false, true},
      {"no token held", true, false, true, false},
      {"another token held now", true, true, false, false},
      {"request carried no token", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    notices.clear();
    if (c.carried) {
      start_signed_in();
    } else {
      start();
    }
    acc->_call("GET", service_paths::TUNING, nullptr, nullptr);
    // The index is kept from before any change of account, so the 401 below answers this request
    // whatever is sent in between.
    const int i = http.find("GET", "/v1/tuning");
    // The request left without a token and the sign-in came after it, so its 401 says nothing
    // about TOKEN_B.
    if (!c.carried) acc->_signed_in(TOKEN_B, "u_2", "Other");
    if (c.switched) acc->_signed_in(TOKEN_B, "u_2", "Other");
    if (c.signed_out) acc->sign_out();
    // Signing in or out may show notices of its own; they are cleared so that what remains comes
    // from the 401.
    notices.clear();
    const std::string held = acc->token();
    http.answer(i, 401, R"({"error":"bad token"})");
    // In the "no token held" row the token was already empty before the 401, so it is empty
    // afterwards although nothing was cleared.
    EXPECT_EQ(acc->token().empty(), c.want_cleared || held.empty());
    EXPECT_EQ(!notices.empty(), c.want_cleared);
    if (c.want_cleared) {
      EXPECT_EQ(notices[0],
                std::make_pair(std::string("SIGNED OUT"), std::string("Sign in again to keep syncing")));
      EXPECT_EQ(acc->uid(), "");
      EXPECT_EQ(acc->user_name(), "");
      // The stored token must go too, or the next start would pick up the rejected one again.
      EXPECT_FALSE(secrets.get(Account::SECRET_KEY).has_value());
    } else if (!held.empty()) {
      EXPECT_EQ(acc->token(), held);
    }
  }
}

// An expired session loses its token but keeps role, providers and save. That differs from
// sign_out(), which empties the role and starts a fresh save.
TEST_F(AccountTest, A401KeepsTheProfileFieldsAndTheSave) {
  start_signed_in();
  answer_me(Json{{"name", "SleepyWhisker7"}, {"role", "dev"}, {"providers", {"playgames"}}});
  save["paw_coins"] = 40;
  acc->_call("GET", service_paths::ME, nullptr, nullptr);
  http.answer(http.pending().back(), 401);
  EXPECT_FALSE(acc->signed_in());
  EXPECT_EQ(acc->role(), "dev");
  EXPECT_EQ(acc->providers(), std::vector<std::string>{"playgames"});
  EXPECT_EQ(save["paw_coins"], 40);
}

// ---- profile, rename, name request, delete

TEST_F(AccountTest, RefreshMeMapsTheProfile) {
  start_signed_in();
  // Two fields have the wrong shape on purpose: a null next_rename is read as an empty string, and
  // a name_request that is not an object becomes an empty one.
  answer_me(Json{{"name", "Mochi"},
                 {"providers", {"playgames", "google"}},
                 {"next_rename", nullptr},
                 {"name_request", "not an object"},
                 {"google_email", "a@b.c"},
                 {"role", "dev"},
                 {"uid", "u_9"}});
  EXPECT_EQ(acc->user_name(), "Mochi");
  EXPECT_EQ(acc->next_rename(), "");
  EXPECT_TRUE(acc->name_request().empty());
  EXPECT_EQ(acc->google_email(), "a@b.c");
  EXPECT_EQ(acc->role(), "dev");
  EXPECT_EQ(acc->uid(), "u_9");  // the service's id wins
  const Json file = jr::parse(read_user("account.json"));
  EXPECT_EQ(file["name"], "Mochi");
  // The profile is written to the file, but the token belongs in the secret store alone.
  EXPECT_FALSE(file.contains("token"));
  AccountState st = acc->panel_state();
  EXPECT_TRUE(st.signed_in);
  EXPECT_EQ(st.providers.size(), 2u);
}

TEST_F(AccountTest, RefreshMeSignedOutOrFailingChangesNothing) {
  start();
  bool called = false;
  // The flag turns true only when the callback gets no state at all, which is how refresh_me()
  // reports a failure. Signed out, that happens at once and without a request.
  acc->refresh_me([&](std::optional<AccountState> s) { called = !s.has_value(); });
  EXPECT_TRUE(called);
  EXPECT_TRUE(http.sent().empty());
  acc.reset();
  start_signed_in();
  called = false;
  acc->refresh_me([&](std::optional<AccountState> s) { called = !s.has_value(); });
  // Two profile requests are waiting now, the one from the start and the one above. Once the first
  // is answered, the same search finds the second.
  http.answer(http.find("GET", "/v1/me"), 500, "oops");  // the start-up refresh
  http.answer(http.find("GET", "/v1/me"), 503, "oops");
  EXPECT_TRUE(called);
  EXPECT_EQ(acc->user_name(), "SleepyWhisker7");
}

TEST_F(AccountTest, RenameRows) {
  struct Case {
    const char* name;
    int status;
    std::string answer;
    std::string want_name;  // "" when nothing changes
    std::string want_error;
    std::string want_next;
  };
  // An answer without a name still counts as success, and the name is put together from what was
  // sent: Brave, Tail and 3 give BraveTail3. An error text from the service is shown without its
  // control character; with no answer at all, a fixed text stands in.
  const Case cases[] = {
      {"named", 200, R"({"name":"BraveTail3","next_rename":"2026-11-08T12:00:00Z"})", "BraveTail3", "",
       "2026-11-08T12:00:00Z"},
      {"no name in answer", 200, R"({"next_rename":null})", "BraveTail3", "", ""},
      {"cool-down", 429, R"({"error":"Too soon\u0007 to rename"})", "", "Too soon to rename", ""},
      {"no connection", 0, "", "", "No connection. Try again", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    start_signed_in();
    answer_me();
    Json got;
    acc->rename("Brave", "Tail", 3, [&](Json r) { got = r; });
    const int i = http.find("POST", "/v1/account/name");
    // The three parts travel separately, the number as a number and not as text.
    EXPECT_EQ(body_of(i), (Json{{"adjective", "Brave"}, {"noun", "Tail"}, {"number", 3}}));
    if (c.status == 0)
      http.fail(i);
    else
      http.answer(i, c.status, c.answer);
    if (c.want_error.empty()) {
      EXPECT_EQ(got["name"], c.want_name);
      EXPECT_EQ(got["next_rename"], c.want_next);
      EXPECT_EQ(acc->user_name(), c.want_name);
      EXPECT_EQ(notices.back().first, "NAME CHANGED");
      EXPECT_EQ(notices.back().second, "You're " + c.want_name + " now");
    } else {
      EXPECT_EQ(got["error"], c.want_error);
      // A failed rename leaves the old name in place; the new one is not shown ahead of the
      // answer.
      EXPECT_EQ(acc->user_name(), "SleepyWhisker7");
    }
  }
}

TEST_F(AccountTest, NameRequestNeedsAnObjectBack) {
  start_signed_in();
  answer_me();
  Json got;
  acc->request_name("Mochi_Cat", [&](Json r) { got = r; });
  int i = http.find("POST", "/v1/account/name-request");
  // request_name() has no parameter for consent and sends agreed as true, so the caller must have
  // made sure of it first, as the panel does with its box.
  EXPECT_EQ(body_of(i), (Json{{"name", "Mochi_Cat"}, {"agreed", true}}));
  // Status 200 alone is not enough: name_request is a string here, so the caller gets an error
  // just as if the connection had failed.
  http.answer(i, 200, R"({"name_request":"waiting"})");
  EXPECT_EQ(got["error"], "No connection. Try again");
  acc->request_name("Mochi_Cat", [&](Json r) { got = r; });
  http.answer(http.find("POST", "/v1/account/name-request"), 200,
              R"({"name_request":{"status":"waiting","name":"Mochi_Cat"}})");
  EXPECT_EQ(got["name_request"]["status"], "waiting");
  EXPECT_EQ(acc->name_request()["name"], "Mochi_Cat");
  EXPECT_EQ(notices.back().first, "REQUEST SENT");
}

TEST_F(AccountTest, DeleteRows) {
  struct Case {
    int status;
    bool want_gone;
  };
  // 404 counts as deleted, since the service no longer has the account. Any other failure keeps
  // the player signed in, with the service's error text if it sent one.
  for (const Case c : {Case{200, true}, Case{404, true}, Case{500, false}, Case{403, false}}) {
    SCOPED_TRACE(c.status);
    TearDown();
    SetUp();
    start_signed_in();
    answer_me();
    // An empty string means success, so the start value must be something else to show that the
    // callback ran.
    std::string got = "unset";
    acc->delete_account([&](std::string e) { got = e; });
    http.answer(http.find("DELETE", "/v1/account"), c.status,
                c.status == 403 ? R"({"error":"Not yours"})" : "");
    if (c.want_gone) {
      EXPECT_EQ(got, "");
      EXPECT_FALSE(acc->signed_in());
      EXPECT_EQ(notices.back(),
                std::make_pair(std::string("ACCOUNT DELETED"), std::string("Everything in it is gone")));
      // A deleted account leaves no save set aside, unlike a sign-out with progress that was never
      // acknowledged.
      EXPECT_FALSE(user_exists(std::string(Account::UNSYNCED)));
    } else {
      EXPECT_EQ(got, c.status == 403 ? "Not yours" : "No connection. Try again");
      EXPECT_TRUE(acc->signed_in());
    }
  }
}

TEST_F(AccountTest, SignOutClearsEverythingAndWritesAFreshSave) {
  start_signed_in();
  answer_me(Json{{"name", "SleepyWhisker7"}, {"role", "dev"}});
  // The service holds no save yet, so the first sync uploads the local one. Answering that PUT
  // with 200 makes it acknowledged, which the count below depends on.
  http.answer(http.find("GET", "/v1/save"), 200, R"({"data":null})");
  http.answer(http.find("PUT", "/v1/save"), 200);
  const std::size_t sent = http.sent().size();
  acc->sign_out();
  EXPECT_EQ(http.sent().size(), sent);  // acknowledged: nothing more to send
  EXPECT_FALSE(acc->signed_in());
  EXPECT_EQ(acc->role(), "");
  // A missing account file reads as true, so this false was set by signing out.
  EXPECT_FALSE(acc->play_auto());
  EXPECT_EQ(save, SaveData::fresh());
  // The save on disk must be reset as well, or the old progress would come back at the next start.
  EXPECT_EQ(jr::parse(read_user("save.json")), SaveData::fresh());
  // The notice still names the account, so the name has to be kept from before the fields are
  // cleared.
  EXPECT_EQ(notices.back(),
            std::make_pair(std::string("SIGNED OUT"), std::string("Progress kept in SleepyWhisker7")));
  EXPECT_FALSE(secrets.get(Account::SECRET_KEY).has_value());
}

TEST_F(AccountTest, SignOutWithNoNameSaysSeeYouSoon) {
  start();
  acc->sign_out();
  EXPECT_EQ(notices.back(), std::make_pair(std::string("SIGNED OUT"), std::string("See you soon")));
}

// Progress the service never acknowledged is sent once more and kept aside
// until it is.
TEST_F(AccountTest, SignOutUnacknowledgedKeepsTheSave) {
  for (bool ack : {false, true}) {
    SCOPED_TRACE(ack);
    TearDown();
    SetUp();
    start_signed_in();
    answer_me();
    // The service's time of 5 is later than the local 0, so its save is taken, and the 77 coins
    // set next are progress it has not seen.
    http.answer(http.find("GET", "/v1/save"), 200, R"({"data":{"paw_coins":1},"updated":5})");  // local 0 < 5
    save["paw_coins"] = 77;
    SaveData::store(save);
    const int put = http.find("PUT", "/v1/save");
    http.fail(put);  // the push is lost
    acc->sign_out();
    const int last = http.find("PUT", "/v1/save");
    // The checks below use this index, so the test has to stop here if no request was found.
    ASSERT_GE(last, 0) << "a last push with the old token";
    // The account is already signed out by now, so the last push has to carry the token that was
    // held before.
    EXPECT_EQ(bearer(last), std::string("Bearer ") + TOKEN_A);
    EXPECT_EQ(body_of(last)["data"]["paw_coins"], 77);
    EXPECT_EQ(jr::parse(read_user(std::string(Account::UNSYNCED)))["paw_coins"], 77);
    if (ack)
      http.answer(last, 200);
    else
      http.fail(last);
    // The copy is removed only once the service acknowledges it. If the last push fails too, this
    // file is where the 77 coins survive.
    EXPECT_EQ(user_exists(std::string(Account::UNSYNCED)), !ack);
    // The running save starts over in both rows, whether or not the push gets through.
    EXPECT_EQ(save["paw_coins"], 0);
  }
}

// ---- notices

TEST_F(AccountTest, NoticeTable) {
  struct Case {
    const char* event;
    const char* cue;
    const char* title;  // "" when nothing is shown
    const char* text;
  };
  // Of the texts with a name, only signed_out uses the one passed in, Pip; the others use the
  // account's own, Mochi. An unknown event such as "party" still plays the plain cue but shows
  // nothing.
  const Case cases[] = {
      {"created", "star", "ACCOUNT CREATED", "You're Mochi"},
      {"signed_in", "star", "WELCOME BACK", "Signed in as Mochi"},
      {"google_added", "star", "GOOGLE ADDED", "Sign in with it on any device"},
      {"renamed", "star", "NAME CHANGED", "You're Mochi now"},
      {"request_sent", "star", "REQUEST SENT", "A person will look at it"},
      {"deleted", "ui_confirm", "ACCOUNT DELETED", "Everything in it is gone"},
      {"expired", "ui_confirm", "SIGNED OUT", "Sign in again to keep syncing"},
      {"failed", "ui_confirm", "COULDN'T SIGN IN", "Check your connection and try again"},
      {"signed_out", "ui_confirm", "SIGNED OUT", "Progress kept in Pip"},
      {"party", "ui_confirm", "", ""},
  };
  // The file has a name but no token, so the account starts signed out and can still fill in the
  // texts.
  write_user("account.json", R"({"uid":"u_1","name":"Mochi"})");
  start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    cues.clear();
    notices.clear();
    acc->_notice(c.event, "Pip");
    EXPECT_EQ(cues, std::vector<std::string>{c.cue});
    if (*c.title) {
      ASSERT_EQ(notices.size(), 1u);
      EXPECT_EQ(notices[0].first, c.title);
      EXPECT_EQ(notices[0].second, c.text);
    } else {
      EXPECT_TRUE(notices.empty());
    }
  }
}

// ---- the account file and the token

TEST_F(AccountTest, LegacyTokenMovesToTheStore) {
  // When the store cannot be used, the player still stays signed in for this run, and the token
  // leaves the file all the same.
  for (bool store_ok : {true, false}) {
    SCOPED_TRACE(store_ok);
    TearDown();
    SetUp();
    secrets.unavailable = !store_ok;
    write_user("account.json", std::string(R"({"uid":"u_1","name":"Mochi","token":")") + TOKEN_A + R"("})");
    start();
    EXPECT_TRUE(acc->signed_in());
    // The raw text is searched as well as the parsed key, so a token left under another key would
    // be noticed.
    EXPECT_EQ(read_user("account.json").find(TOKEN_A), std::string::npos);
    EXPECT_FALSE(jr::parse(read_user("account.json")).contains("token"));
    if (store_ok) {
      EXPECT_EQ(secrets.get(Account::SECRET_KEY), std::string(TOKEN_A));
    }
    EXPECT_GE(find("GET", "/v1/save"), 0);  // the start-up sync
    EXPECT_GE(find("GET", "/v1/me"), 0);
  }
}

// A token is of use only together with the id it belongs to. Without a uid it is removed from the
// file and logged, and no request is sent with it.
TEST_F(AccountTest, TokenWithoutAnAccountIdIsDropped) {
  write_user("account.json", std::string(R"({"token":")") + TOKEN_A + R"("})");
  start();
  EXPECT_FALSE(acc->signed_in());
  EXPECT_FALSE(jr::parse(read_user("account.json")).contains("token"));
  EXPECT_TRUE(http.sent().empty());
  EXPECT_TRUE(logs.contains("token was dropped"));
}

TEST_F(AccountTest, AccountFileReadsWithDefaults) {
  struct Case {
    const char* text;
    bool play_auto;
    const char* name;
  };
  // Each field falls back by itself when its type is wrong: a name of 7 reads as empty and a
  // play_auto of "x" as true, while good fields beside a bad one are kept.
  const Case cases[] = {
      {"", true, ""},
      {"[1,2]", true, ""},
      {"{\"name\":7,\"play_auto\":\"x\"}", true, ""},
      {"{\"name\":\"Mochi\",\"play_auto\":false,\"name_request\":[1]}", false, "Mochi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TearDown();
    SetUp();
    // The empty row writes no file at all, so it stands for a first start.
    if (*c.text) write_user("account.json", c.text);
    start();
    EXPECT_EQ(acc->play_auto(), c.play_auto);
    EXPECT_EQ(acc->user_name(), c.name);
    EXPECT_TRUE(acc->name_request().is_object());
    EXPECT_FALSE(acc->signed_in());
  }
}

// ---- texts on their way out

TEST(AccountText, LogTextsAreMaskedEscapedAndCut) {
  using account_text::answer_for_log;
  // Answers from a sign-in path are left out of the log altogether. On other paths the text is
  // kept and private fields are masked, even inside a list.
  EXPECT_EQ(answer_for_log("/v1/auth/playgames", R"({"token":"x"})"), "(answer not logged)");
  const std::string masked = answer_for_log("/v1/me", R"({"google_email":"a@b.c","list":[{"token":"t"}]})");
  EXPECT_EQ(masked.find("a@b.c"), std::string::npos);
  EXPECT_EQ(masked.find("\"t\""), std::string::npos);
  // The line break is escaped, so text from the service cannot begin a log line of its own.
  EXPECT_EQ(answer_for_log("/v1/me", "line\nforged: x"), "line\\nforged: x");
  // A plain-text answer that repeats the bearer keeps it out of the log.
  EXPECT_EQ(answer_for_log("/v1/save", "bad token tok-9 (tok-9)", "tok-9"), "bad token *** (***)");
  // Cut at a code point: 3 two-byte letters and no half of a fourth.
  EXPECT_EQ(account_text::cut("ééééé", 3), "ééé");
  // The limit of 120 holds for shown errors too, and an error that is not a string gives way to
  // the fallback.
  EXPECT_EQ(account_text::shown_error(Json{{"error", std::string(200, 'e') + "\n"}}, "x").size(), 120u);
  EXPECT_EQ(account_text::shown_error(Json{{"error", 5}}, "fallback"), "fallback");
}

TEST(OnlineConfigTest, AddressRule) {
  struct Case {
    const char* api;
    const char* want;
  };
  const Case cases[] = {
      {"https://api.example.org", "https://api.example.org"},
      {"https://api.example.org/", "https://api.example.org"},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"http://localhost:1", "http://localhost:1"},
      {"http://[::1]:9", "http://[::1]:9"},
      {"http://api.example.org", "https://api.zintwold.example"},
      {"http://127.0.0.1@evil.example", "https://api.zintwold.example"},
      {"ftp://127.0.0.1", "https://api.zintwold.example"},
      {"https://api.example.org/v1", "https://api.zintwold.example"},
      {"http://128.0.0.1", "https://api.zintwold.example"},
  };
  log::Capture logs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.api);
    EXPECT_EQ(OnlineConfig::parse(Json{{"api", c.api}}.dump()).api, c.want);
  }
  // The environment override goes through the same rule, so it cannot bring in plain http to
  // another host either.
  env::set_override("ZINT_API", "http://example.org");
  EXPECT_NE(OnlineConfig::load().api, "http://example.org");
  env::set_override("ZINT_API", "http://127.0.0.1:5");
  EXPECT_EQ(OnlineConfig::load().api, "http://127.0.0.1:5");
  // Cleared so that the override does not reach tests that run later in the same process.
  env::clear_overrides();
}

}  // namespace
}  // namespace zint::test
