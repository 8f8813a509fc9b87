/*
 * Checks how the local save and the account's cloud copy are reconciled. A sign-in or a signed-in
 * start sends GET /v1/save, and its answer decides whether the local save is pushed with a PUT,
 * replaced by the cloud's, or left alone. The later tests store the save while a request is still
 * in flight and check that pushes wait, merge into one or are dropped. The tests change the rig's
 * save and its clock, now, directly.
 */
#include "tests/online/rig.h"

namespace zint::test {
namespace {

using SyncTest = AccountRig;

// StoreAndPush stamps the local save with the current time before sending it, while Push sends it
// with the stamp it had. CloudWins replaces the local save and keeps the old one in a separate
// file.
enum class Outcome { StoreAndPush, CloudWins, Push, Nothing };

// (linking, local owner, local stamp, cloud data, cloud stamp) -> what happens.
TEST_F(SyncTest, DecisionTable) {
  // During a sign-in, a newer local save is pushed if it already belongs to the account: stamp 90
  // against 50 wins for u_1 but loses for an empty owner or u_2. At start-up the stamps decide, so
  // 90 is pushed even with an empty owner.
  struct Case {
    const char* name;
    bool linking;
    const char* owner;
    std::int64_t local;
    Json cloud_data;
    Json cloud_updated;  // null: absent
    Outcome want;
  };
  // The stamp inside the data is not the one compared. In the row without an outer stamp the cloud
  // reads 0, so local 1 is newer and is pushed; using the inner 50 would let the cloud win. A
  // stamp of 1e300, beyond the 64-bit range, must still count as newer.
  const Json data = Json{{"paw_coins", 900}, {"updated", 50}};
  const Case cases[] = {
      {"no cloud save, guest progress kept", true, "", 10, nullptr, nullptr, Outcome::StoreAndPush},
      {"cloud data not an object", false, "u_1", 10, Json::array(), 5, Outcome::StoreAndPush},
      {"sign-in, other owner, local newer: cloud wins", true, "", 90, data, 50, Outcome::CloudWins},
      {"sign-in, another account's save", true, "u_2", 90, data, 50, Outcome::CloudWins},
      {"sign-in, mine, local newer", true, "u_1", 90, data, 50, Outcome::Push},
      {"start-up, cloud newer", false, "u_1", 10, data, 50, Outcome::CloudWins},
      {"start-up, local newer", false, "u_1", 90, data, 50, Outcome::Push},
      {"start-up, equal", false, "u_1", 50, data, 50, Outcome::Nothing},
      {"start-up, not mine but newer", false, "", 90, data, 50, Outcome::Push},
      {"cloud stamp missing reads 0", false, "u_1", 1, data, nullptr, Outcome::Push},
      {"cloud stamp a huge real", false, "u_1", 1, data, 1e300, Outcome::CloudWins},
      {"cloud stamp a real 1.7e12", false, "u_1", 1'700'000'000'001, data, 1.7e12, Outcome::Push},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    save["owner"] = c.owner;
    save["updated"] = c.local;
    save["paw_coins"] = 3;
    // A key the cloud data lacks: it shows whether the cloud copy replaced the save whole or was
    // merged into it.
    save["local_only"] = true;
    if (c.linking) {
      start();
      // Enters the sign-in path directly, without a sheet or Play. The other branch starts with a
      // session already in place.
      acc->_signed_in(TOKEN_A, "u_1", "Mochi");
    } else {
      start_signed_in();
    }
    answer_me();
    Json answer = Json::object();
    answer["data"] = c.cloud_data;
    if (!c.cloud_updated.is_null()) answer["updated"] = c.cloud_updated;
    answer_sync(200, answer);
    const int put = find("PUT", "/v1/save");
    switch (c.want) {
      case Outcome::StoreAndPush:
        ASSERT_GE(put, 0);
        EXPECT_EQ(save["updated"], now);
        EXPECT_EQ(save["owner"], "u_1");
        EXPECT_EQ(body_of(put)["data"]["paw_coins"], 3);
        EXPECT_EQ(body_of(put)["updated"], now);
        break;
      case Outcome::CloudWins:
        EXPECT_LT(put, 0);
        EXPECT_EQ(save["paw_coins"], 900);
        EXPECT_EQ(save["owner"], "u_1");
        EXPECT_FALSE(save.contains("local_only"));
        EXPECT_EQ(jr::parse(read_user("save.json"))["paw_coins"], 900);
        // The losing save is still on disk, with its 3 coins.
        EXPECT_EQ(jr::parse(read_user(std::string(Account::REPLACED)))["paw_coins"], 3);
        break;
      case Outcome::Push:
        ASSERT_GE(put, 0);
        // The stamp goes out unchanged, but the owner becomes the account, even in the row where
        // it was empty.
        EXPECT_EQ(body_of(put)["updated"], c.local);
        EXPECT_EQ(body_of(put)["data"]["owner"], "u_1");
        EXPECT_TRUE(body_of(put)["updated"].is_number_integer());
        break;
      case Outcome::Nothing:
        EXPECT_LT(put, 0);
        EXPECT_EQ(save["paw_coins"], 3);
        break;
    }
  }
}

// Cloud data is repaired as it is taken in: the missing paw_coins becomes 0, the list in upgrades
// becomes an object and -4 draws become 0.
TEST_F(SyncTest, CloudDataIsTidied) {
  start_signed_in();
  answer_sync(200, Json{{"data", {{"upgrades", {1, 2}}, {"draws", -4}, {"updated", 7}}}, {"updated", 99}});
  EXPECT_EQ(save["paw_coins"], 0);
  EXPECT_TRUE(save["upgrades"].is_object());
  EXPECT_EQ(save["draws"], 0);
}

// Without an answer the cloud copy is unknown and might be newer, so nothing is pushed, and the
// sync still has to end.
TEST_F(SyncTest, AFailedGetEndsTheSync) {
  start_signed_in();
  answer_sync(500, Json::object());
  EXPECT_LT(find("PUT", "/v1/save"), 0);
  EXPECT_FALSE(acc->syncing());
}

// Stores made during a PUT are merged into one follow-up, built from the save as it stands when
// the first PUT ends. It therefore carries 3 coins and the last stamp, not the values 1 or 2.
TEST_F(SyncTest, ThreeStoresDuringAPutGiveOneMorePut) {
  start_signed_in();
  answer_sync(200, Json{{"data", nullptr}});
  const int first = find("PUT", "/v1/save");
  ASSERT_GE(first, 0);
  for (int coins : {1, 2, 3}) {
    save["paw_coins"] = coins;
    now += 1000;
    SaveData::store(save);
  }
  EXPECT_EQ(count("PUT", "/v1/save"), 1);
  http.answer(first, 200);
  EXPECT_EQ(count("PUT", "/v1/save"), 2);
  const int second = find("PUT", "/v1/save");
  EXPECT_EQ(body_of(second)["data"]["paw_coins"], 3);
  EXPECT_EQ(body_of(second)["updated"], now);
  // A failed follow-up is not sent again by itself, so the count stays at 2.
  http.answer(second, 500);
  EXPECT_EQ(count("PUT", "/v1/save"), 2);
}

// The 401 ends the session, and the push queued by the store goes with it.
TEST_F(SyncTest, A401OnAPutStopsTheFollowUp) {
  start_signed_in();
  answer_sync(200, Json{{"data", nullptr}});
  const int first = find("PUT", "/v1/save");
  SaveData::store(save);
  http.answer(first, 401);
  EXPECT_FALSE(acc->signed_in());
  EXPECT_EQ(count("PUT", "/v1/save"), 1);
}

// A store between the sign-in and the GET's answer must not reach the
// account's cloud copy before the decision.
TEST_F(SyncTest, AStoreBeforeTheSyncAnswerWaitsForTheDecision) {
  for (bool cloud_has_save : {true, false}) {
    SCOPED_TRACE(cloud_has_save);
    TearDown();
    SetUp();
    save["paw_coins"] = 5;  // guest progress
    start();
    acc->_signed_in(TOKEN_A, "u_1", "Mochi");
    answer_me();
    save["paw_coins"] = 6;
    now += 10;
    SaveData::store(save);  // banking a run mid-sync
    EXPECT_EQ(count("PUT", "/v1/save"), 0);
    EXPECT_EQ(save["owner"], "");
    if (cloud_has_save) {
      // The cloud wins with stamp 1 against a far newer local save, because this is a sign-in and
      // the local save has no owner yet.
      answer_sync(200, Json{{"data", {{"paw_coins", 100}}}, {"updated", 1}});
      EXPECT_EQ(count("PUT", "/v1/save"), 0) << "the cloud won: the queued push is dropped";
      EXPECT_EQ(save["paw_coins"], 100);
    } else {
      answer_sync(200, Json{{"data", nullptr}});
      EXPECT_EQ(count("PUT", "/v1/save"), 1);
      // The push carries the 6 coins stored during the wait, not the 5 present at sign-in.
      EXPECT_EQ(body_of(find("PUT", "/v1/save"))["data"]["paw_coins"], 6);
    }
  }
}

// Signing in as B while A's PUT is in flight: the follow-up is B's only
// after B's sync decided, and nothing of B's goes out with A's token.
TEST_F(SyncTest, AccountSwitchMidPut) {
  start_signed_in("u_1", TOKEN_A);
  answer_me();
  answer_sync(200, Json{{"data", nullptr}});
  const int put_a = find("PUT", "/v1/save");
  ASSERT_GE(put_a, 0);
  SaveData::store(save);  // queued for A
  // The token comes first here, while start_signed_in() takes the uid first.
  acc->_signed_in(TOKEN_B, "u_2", "Other");
  http.answer(put_a, 200);  // A's PUT ends: the follow-up was A's, dropped
  EXPECT_EQ(count("PUT", "/v1/save"), 1);
  answer_sync(200, Json{{"data", {{"paw_coins", 42}}}, {"updated", 1}});
  EXPECT_EQ(count("PUT", "/v1/save"), 1);
  EXPECT_EQ(save["paw_coins"], 42);
  EXPECT_EQ(save["owner"], "u_2");
  for (const auto& s : http.sent())
    if (s.request.method == "PUT") {
      const Json b = jr::parse(s.request.body);
      // The header shows which account a PUT was sent for, so it is compared with the owner inside
      // the body.
      if (s.header("Authorization") == std::string("Bearer ") + TOKEN_A) {
        EXPECT_EQ(b["data"]["owner"], "u_1");
      }
    }
}

// No request of any kind may have gone out, so this also covers start() without a session.
TEST_F(SyncTest, SignedOutStoresAreNotPushed) {
  start();
  SaveData::store(save);
  EXPECT_TRUE(http.sent().empty());
}

}  // namespace
}  // namespace zint::test
