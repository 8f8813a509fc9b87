// The validator on the packaged catacomb and on small broken ones.
#include <gtest/gtest.h>

#include "catacombs/catacomb_check.h"
#include "data/game_database.h"
#include "engine/io/files.h"
#include "tests/catacombs/rooms_fixture.h"

namespace zint::testing {
namespace {

// Runs check_catacombs on the packaged data, then on copies of it with something broken, and looks
// for set phrases in the text that describe makes of the problems. The broken copies start from
// the packaged JSON, which is itself expected to give no problems. Rules about the row in the
// stages table are checked only where a stage is passed in.
class Check : public RoomsTest {
 public:
  // Returns a pointer into the table it is given, so the table must outlive it, or null when no
  // stage has the kind "rooms". A stage without a kind reads as "" and is passed over.
  static const Json* rooms_stage(const Json& stages) {
    for (const Json& s : jr::array(stages, "stages"))
      if (jr::str(s, "kind", "") == "rooms") return &s;
    return nullptr;
  }
};

TEST_F(Check, ThePackagedCatacombPassesEveryCheck) {
  const CatacombData d = CatacombData::load();
  const Json stages = GameDatabase::read_table("data/stages.json");
  const Json* stage = rooms_stage(stages);
  // Ends the test here, since a null stage would otherwise quietly leave the stage checks out.
  ASSERT_NE(stage, nullptr);
  const auto problems = check_catacombs(d, package_piece_sizes(), stage);
  EXPECT_TRUE(problems.empty()) << describe(problems);
  EXPECT_EQ(d.rooms.size(), 50u);
  EXPECT_EQ(d.layouts.size(), 50u);
}

// The packaged file with one room changed, checked alone.
std::vector<CatacombProblem> with_room(int n, const Json& layout) {
  Json d = CatacombData::load().json;
  // The whole room is replaced, not merged, so a case's layout is all that the room has. The room
  // keys are strings, hence to_string.
  d["LAYOUTS"][std::to_string(n)] = layout;
  return check_catacombs(CatacombData::from_json(d, "fixture"), package_piece_sizes());
}

TEST_F(Check, BrokenRoomsAreNamedAndAWalledOffOneIsDrawn) {
  struct Case {
    int room;
    Json layout;
    const char* says;
    bool map;
  };
  // The room number is part of each case: room 5 may be a shrine while room 6 may not, and room 10
  // must hold the widow. The first block spans x 32 to 224, from wall to wall, and so cuts the
  // room in two.
  const Case cases[] = {
      {3, {{"blocks", {{32, 200, 192, 16}}}}, "cannot reach the way out", true},
      {3, {{"foes", {{"imp", 128, 150, 1}}}, {"water", {{2, 3, 5, 5}}}}, "cannot reach the imp group", true},
      {5, {{"angel", true}, {"foes", {{"rat", 128, 300, 1}}}}, "a shrine holds no foes", false},
      {5, {{"angel", true}, {"pieces", {{"pillar", 72, 196}}}}, "not kept clear", true},
      {6, {{"angel", true}}, "should not be a shrine", false},
      {10, {{"boss", "hound"}, {"foes", {{"hound", 128, 200}}}}, "should be \"widow\"", false},
      {50, {{"boss", "mourner"}, {"foes", {{"mourner", 128, 200}, {"rat", 128, 300, 1}}}}, "the mourner alone", false},
      {3, {{"hint", {{"lines", {"A"}}, {"y", 200}, {"until", "sing"}}}}, "no known condition", false},
      {3, {{"foes", {{"dragon", 128, 200, 1}}}}, "names no known kind", false},
      {3, {{"foes", {{"imp", 128, 200, 0}}}}, "count of 1", false},
      {3, {{"water", {{6, 3, 9, 4}}}}, "not cells inside", false},
      {3, {{"rows", 20}}, "rows 20", false},
      {3, {{"blocks", {{200, 300, 80, 10}}}}, "not inside the room", false},
      {4, {{"waves", {Json::array({{"imp", 100, 200, 1}, {"imp", 100, 200, 1}, {"imp", 100, 200, 1},
                                   {"imp", 100, 200, 1}, {"imp", 100, 200, 1}, {"imp", 100, 200, 1},
                                   {"imp", 100, 200, 1}, {"imp", 100, 200, 1}, {"imp", 100, 200, 1},
                                   {"imp", 100, 200, 1}, {"imp", 100, 200, 1}})}}},
       "more than 10 groups", false},
  };
  for (const Case& k : cases) {
    const auto problems = with_room(k.room, k.layout);
    const std::string text = describe(problems);
    // Looks for the phrase anywhere in the text, so a case may raise other problems as well.
    EXPECT_NE(text.find(k.says), std::string::npos) << k.room << " " << k.layout.dump() << "\n" << text;
    // A case marked false needs every one of its problems to come without a map, not only the one
    // it names.
    const bool drawn = std::any_of(problems.begin(), problems.end(),
                                   [](const CatacombProblem& p) { return !p.map.empty(); });
    EXPECT_EQ(drawn, k.map) << k.says;
  }
}

TEST_F(Check, TheFileAsAWholeAndTheStagesRow) {
  Json d = CatacombData::load().json;
  d["TS"] = 16;
  // Takes out the eighth entry, so the order has a hole and is no longer 1 to 50.
  d["ROOMS"].erase(d["ROOMS"].begin() + 7);
  d["IMP"].erase("aim");
  // A row at odds with the rooms: checkpoint 77 is past the last room, room 12 is listed as a boss
  // room, room 10 is not, and foes has no "touch".
  Json stage = {{"checkpoint", 77}, {"bosses", {{{"room", 12}}}}, {"foes", {{"health", 1}}}};
  const std::string text = describe(check_catacombs(CatacombData::from_json(d, "fixture"), sizes(), &stage));
  // All the phrases must be in one text, so the check has to go on after the first problem it
  // finds.
  for (const char* says : {"geometry", "ROOMS is not 1 to 50", "\"IMP\" lacks \"aim\"", "checkpoint 77",
                           "room 12 among its bosses", "lacks \"touch\"", "room 10: a boss room the stage"})
    EXPECT_NE(text.find(says), std::string::npos) << says << "\n" << text;
}

}  // namespace
}  // namespace zint::testing
