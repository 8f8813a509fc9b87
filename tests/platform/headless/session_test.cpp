/*
 * Plays whole game sessions without a window and checks that a recorded run can be repeated frame
 * for frame. run_session takes a RunSpec and returns a RunOutcome with the recorded Replay;
 * play_replay runs such a Replay and stops with a drift when a checksum differs. run_command does
 * the same from Options and files, and answers with an exit code: 0 for success, 1 for a run that
 * failed, 2 for input it refuses. Tests that touch files or the environment use the TempDir
 * fixture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/env.h"
#include "engine/gfx/png.h"
#include "engine/io/files.h"
#include "game/game.h"
#include "platform/headless/headless_host.h"
#include "screen/pixel_screen.h"
#include "tests/support/temp_folder.h"

namespace zint::headless {
namespace {

namespace fs = std::filesystem;

// A short run that walks and pauses for a while: the pause stops the run
// clock, so the checksums depend on the input.
RunSpec walking_run(int frames = 300) {
  RunSpec spec;
  spec.seed = 7;
  spec.frames = frames;
  // Key d is held from 20 to 200 and the game is paused from 30 to 150. The drift table below
  // picks these events by index: 1 is the escape that pauses, 3 the one that resumes. A new line
  // in between would shift them.
  spec.events = parse_script(
                    "20 key_down d\n"
                    "30 key_down escape\n31 key_up escape\n"
                    "150 key_down escape\n151 key_up escape\n"
                    "200 key_up d\n")
                    .events;
  return spec;
}

class TempDir : public testing::Test {
 protected:
  // Runs even when an ASSERT has left the test early, so an override cannot reach the next test.
  void TearDown() override { env::clear_overrides(); }
  test::TempFolder _tmp{"zint-headless"};
  // Must stay below _tmp: members are initialised in the order they are declared, and this one is
  // read from _tmp.
  fs::path _dir = _tmp.path();
};

// Records 300 frames, sends the recording through its text form and plays it. A value lost or
// rounded in the text would show up as a drift or as a different end.
TEST(HeadlessSession, RecordedRunPlaysBackFrameForFrame) {
  const RunOutcome rec = run_session(walking_run());
  ASSERT_EQ(rec.frames_run, 300);
  EXPECT_FALSE(rec.drift);
  ASSERT_EQ(rec.recorded.checks.size(), 3u);  // frames 120, 240 and the last
  EXPECT_EQ(rec.recorded.checks[0].frame, CHECK_EVERY);
  EXPECT_EQ(rec.recorded.checks.back().frame, 300);
  EXPECT_EQ(rec.recorded.events.size(), 6u);

  // Through the text form, as a file would go.
  const ReplayRead rr = read_replay(write_replay(rec.recorded));
  ASSERT_TRUE(rr.ok()) << rr.error;
  const RunOutcome again = play_replay(rr.replay);
  // The streamed part is evaluated just when the check fails, which is when drift holds a value.
  EXPECT_FALSE(again.drift) << again.drift->frame;
  EXPECT_EQ(again.frames_run, 300);
  EXPECT_EQ(again.state, rec.state);
  // Compared without a tolerance: the replay has to add up the same steps in the same order.
  EXPECT_EQ(again.elapsed, rec.elapsed);
}

TEST(HeadlessSession, TheInputMovesTheRun) {
  // Without this the drift test below could not fail.
  RunSpec idle = walking_run();
  idle.events.clear();
  EXPECT_NE(run_session(idle).recorded.checks.back().sum,
            run_session(walking_run()).recorded.checks.back().sum);
}

// Each row changes one thing in a good replay and names the first check that must notice it.
// Checks lie at 120, 240 and 300, so a change at frame 40 is reported at 120, and a resume moved
// from 150 to 160 passes 120 and is caught at 240.
TEST(HeadlessSession, DriftStopsAtTheFirstCheckThatDiffers) {
  const Replay good = run_session(walking_run()).recorded;
  struct Case {
    const char* what;
    void (*tamper)(Replay&);
    int frame;
  };
  const Case cases[] = {
      {"second checksum", [](Replay& r) { r.checks[1].sum ^= 1; }, 240},
      {"last checksum", [](Replay& r) { r.checks[2].sum += 1; }, 300},
      {"paused later", [](Replay& r) { r.events[1].frame = 40; }, 120},
      {"resumed later", [](Replay& r) { r.events[3].frame = 160; }, 240},
      {"other key", [](Replay& r) { r.events[1].event.key = Key::A; }, 120},
      {"slower step", [](Replay& r) { r.steps[0].step = 1.0 / 50.0; }, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each row, so that the changes do not add up.
    Replay bad = good;
    c.tamper(bad);
    const RunOutcome out = play_replay(bad);
    ASSERT_TRUE(out.drift);
    EXPECT_EQ(out.drift->frame, c.frame);
    EXPECT_EQ(out.frames_run, c.frame);  // it stops there
    // Looks up the check of the expected frame in the changed replay. The result is used without
    // comparing it to end(), so a row's frame has to be one of the check frames.
    const auto& check = *std::find_if(bad.checks.begin(), bad.checks.end(),
                                      [&](const Replay::Check& k) { return k.frame == c.frame; });
    // The drift reports the sum as the replay holds it: for the two checksum rows that is the
    // altered number, for the others the one first recorded.
    EXPECT_EQ(out.drift->recorded, check.sum);
    EXPECT_NE(out.drift->got, check.sum);
  }
}

TEST(HeadlessSession, AReplayOfAnotherStageDriftsBeforeItStarts) {
  // Ten frames are enough here, as the stage name is compared before any frame is played.
  Replay r = run_session(walking_run(10)).recorded;
  r.stage = "no_such_stage";
  const RunOutcome out = play_replay(r);
  ASSERT_TRUE(out.drift);
  // Frame 0 stands for a difference found before the first frame; the note then says what
  // differed.
  EXPECT_EQ(out.drift->frame, 0);
  EXPECT_NE(out.drift_note.find("no_such_stage"), std::string::npos);
}

// A replay carries the stage and room variables of its recording. play_replay puts them in place
// for the run and the caller's values back afterwards.
TEST_F(TempDir, ReplayEnvironmentIsUsedAndThenRestored) {
  env::set_override("ZINT_STAGE", std::string("before"));
  // Overriding with nullopt makes the variable read as unset, and the replay then records no room.
  env::set_override("ZINT_ROOM", std::nullopt);
  RunSpec spec = walking_run(5);
  const Replay r = run_session(spec).recorded;
  EXPECT_EQ(r.env_stage, std::optional<std::string>("before"));
  EXPECT_FALSE(r.env_room);

  Replay other = r;
  // Both variables are turned round, the set one to unset and the unset one to a value. Restoring
  // therefore has to bring a value back as well as take one away.
  other.env_stage = std::nullopt;
  other.env_room = std::string("3");
  // The outcome is not looked at: another room may well drift, and the test is about what the
  // environment holds afterwards.
  play_replay(other);
  EXPECT_EQ(env::get("ZINT_STAGE"), std::optional<std::string>("before"));
  EXPECT_FALSE(env::get("ZINT_ROOM"));
}

TEST_F(TempDir, RecordedRunsNeitherReadNorWriteThePlayersFolder) {
  const fs::path user = _dir / "user";
  fs::create_directories(user);
  // The odd amount of coins serves as a marker: finding 999999 in the game's save proves that this
  // file was read.
  const std::string save = R"({"paw_coins": 999999, "skills": {"might": 5}})";
  std::ofstream(user / "save.json") << save;
  env::set_override("ZINT_USER_DIR", user.string());

  struct Case {
    bool fresh;
    bool sees_save;
  };
  for (const Case c : {Case{true, false}, Case{false, true}}) {
    RunSpec spec = walking_run(3);
    spec.fresh_user_dir = c.fresh;
    bool saw = false, same_dir = false;
    // Called with the live session, the one time when its save and user folder can be seen. It
    // writes to locals by reference, which is fine as run_session returns before they go. The
    // values of the last call remain.
    spec.after_frame = [&](Session& s, int) {
      saw = s.screen().game->save.dump().find("999999") != std::string::npos;
      same_dir = io::user_dir() == user;
    };
    run_session(spec);
    EXPECT_EQ(saw, c.sees_save);
    // With a fresh folder the session must see some other user folder; without it, the one set
    // above.
    EXPECT_EQ(same_dir, !c.fresh);
  }
  EXPECT_EQ(env::get("ZINT_USER_DIR"), std::optional<std::string>(user.string()));
  // Holds after both runs, including the one that did read this folder: the save is unchanged and
  // no file was added beside it.
  EXPECT_EQ(io::read_file(user / "save.json").bytes, save);
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(user)) files.push_back(e.path().filename());
  EXPECT_EQ(files, std::vector<fs::path>{"save.json"});
}

TEST_F(TempDir, WritesTheAskedFramesAtViewSize) {
  struct Case {
    int w, h, view_w, view_h;
  };
  // The view is 520 high in every row and its width follows the window's shape: 360 / 780 * 520 is
  // 240, and 360 / 640 * 520 is 292.5, cut to 292.
  const Case cases[] = {{360, 780, 240, 520}, {480, 1040, 240, 520}, {360, 640, 292, 520}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    RunSpec spec;
    spec.window_w = c.w;
    spec.window_h = c.h;
    spec.frames = 60;
    // Frames count from 1, so these are the first and the last of the 60.
    spec.shots = {1, 60};
    // The folder does not exist yet; the session creates it. The third row shares the first one's
    // folder, both being 360 wide, so its size check needs the older images to be replaced.
    spec.out_dir = _dir / "shots" / std::to_string(c.w);
    const RunOutcome out = run_session(spec);
    ASSERT_TRUE(out.write_error.empty()) << out.write_error;
    ASSERT_EQ(out.written.size(), 2u);
    EXPECT_EQ(out.written[0], spec.out_dir / "frame_0001.png");
    EXPECT_EQ(out.written[1], spec.out_dir / "frame_0060.png");
    for (const auto& p : out.written) {
      const auto img = decode_png(io::read_file(p).bytes, p.string());
      ASSERT_TRUE(img);
      EXPECT_EQ(img->width(), c.view_w);
      EXPECT_EQ(img->height(), c.view_h);
    }
  }
}

// Goes through a command's whole life: record a script, replay the recording, then edit the
// recording and see the replay fail. The three runs use one replay file and must stay in this
// order.
TEST_F(TempDir, CommandRecordsReplaysAndSummarises) {
  const fs::path script = _dir / "walk.script", replay = _dir / "walk.replay";
  std::ofstream(script)
      << "# pause for a second\n30 key_down escape\n31 key_up escape\n90 key_down p\n91 key_up p\n";
  std::ostringstream out, err;
  Options o;
  o.seed = 3;
  o.script = script;
  o.record = replay;
  o.max_frames = 130;
  o.frames = {130};
  o.out_dir = _dir / "frames";
  o.summary = true;
  ASSERT_EQ(run_command(o, out, err), 0) << err.str();
  EXPECT_NE(out.str().find("frames 130 state "), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("frame_0130.png"), std::string::npos) << out.str();
  EXPECT_TRUE(fs::exists(_dir / "frames" / "frame_0130.png"));
  // A scripted run has its run line too, as an autopilot run has.
  const std::string run_line = " stage level1 leg 1/";
  EXPECT_NE(out.str().find(run_line), std::string::npos) << out.str();
  EXPECT_NE(out.str().find(" kills 0 health "), std::string::npos) << out.str();

  // Just the replay and the summary are asked for. Seed, input and length have to come from the
  // replay file, or the last lines would not agree.
  Options play;
  play.replay = replay;
  play.summary = true;
  std::ostringstream out2, err2;
  EXPECT_EQ(run_command(play, out2, err2), 0) << err2.str();
  // A replayed run ends where the recorded one did, and says so alike.
  const auto last_line = [](const std::string& s) {
    const std::string t = s.substr(0, s.find_last_not_of('\n') + 1);
    return t.substr(t.find_last_of('\n') + 1);
  };
  EXPECT_NE(out2.str().find(run_line), std::string::npos) << out2.str();
  // Just the last lines are compared, since the first run also prints the path of its image.
  EXPECT_EQ(last_line(out2.str()), last_line(out.str()));

  // Edit the recorded input: the run now drifts and says where.
  std::string text = io::read_file(replay).bytes;
  // The text is searched rather than assumed, so a change of the replay format fails here and not
  // in a puzzling way further down.
  const auto at = text.find("input 90 key_down p");
  ASSERT_NE(at, std::string::npos) << text;
  // 19 is the length of the replaced line. The recorded run goes on from frame 90 while this one
  // stays paused, so the check at 120 is the first to differ.
  text.replace(at, 19, "input 90 key_down q");  // never resumes
  ASSERT_TRUE(io::write_atomic(replay, text));
  std::ostringstream out3, err3;
  EXPECT_EQ(run_command(play, out3, err3), 1);
  EXPECT_NE(err3.str().find("replay drift at frame 120"), std::string::npos) << err3.str();
}

// A save that cannot be written leaves the game playing, but the host's
// exit code and summary say so. The user folder is a plain file here: no
// write can succeed in it, whoever runs the test (root ignores a read-only
// folder).
TEST_F(TempDir, ASaveThatCannotBeWrittenFailsTheCommand) {
  struct Case {
    bool writable;
    int code;
  };
  for (const Case c : {Case{true, 0}, Case{false, 1}}) {
    SCOPED_TRACE(c.writable);
    const fs::path user = _dir / (c.writable ? "user" : "blocked");
    if (!c.writable) std::ofstream(user) << "not a folder";
    env::set_override("ZINT_USER_DIR", user.string());
    Options o;
    o.seed = 5;
    // No frame count is given. Both rows have to reach the OVER state, whether or not the save can
    // be written.
    o.autopilot = "careless";
    o.summary = true;
    std::ostringstream out, err;
    EXPECT_EQ(run_command(o, out, err), c.code) << err.str();
    EXPECT_NE(out.str().find("state OVER"), std::string::npos) << out.str();
    // Comparing two truth values checks both directions: the message is there when the write fails
    // and absent when it works.
    EXPECT_EQ(out.str().find("save failed") != std::string::npos, !c.writable) << out.str();
    EXPECT_EQ(err.str().find("the save could not be written") != std::string::npos, !c.writable) << err.str();
    // In the blocked row this path leads through a plain file, which the filesystem library
    // reports as not found, so the answer is false and nothing is thrown.
    EXPECT_EQ(fs::is_regular_file(user / "save.json"), c.writable);
  }
}

TEST_F(TempDir, CommandRefusesBadInputFiles) {
  struct Case {
    const char* file;
    // Null means the file is not created, which makes the two rows with a missing file.
    const char* text;
    bool as_replay;
    const char* says;
  };
  const Case cases[] = {
      {"bad.script", "10 key_down d\n11 key_down q q\n", false, "bad.script:2: 'key_down' takes one key"},
      {"bad.replay", "zint-replay 1\nseed 1\nend 5\n", true, "bad.replay:4: steps cover 0 frames"},
      {"old.replay", "zint-replay 0\n", true, "old.replay:1: replay version 0"},
      {"long.replay", "zint-replay 1\nseed 1\nend 10000000\n", true, "long.replay:3: end frame 10000000 is past"},
      {"missing.script", nullptr, false, "cannot read the script"},
      {"missing.replay", nullptr, true, "cannot read the replay"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path p = _dir / c.file;
    if (c.text) std::ofstream(p) << c.text;
    Options o;
    (c.as_replay ? o.replay : o.script) = p;
    // A script row also asks for a recording, so the check below can tell that refused input
    // leaves no replay file behind.
    o.record = c.as_replay ? std::nullopt : std::optional<fs::path>(_dir / "never.replay");
    std::ostringstream out, err;
    EXPECT_EQ(run_command(o, out, err), 2);
    EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
    EXPECT_FALSE(fs::exists(_dir / "never.replay"));
  }
}

// Writing the recording onto the script would destroy the input. The second path names the same
// file through "sub/..", so comparing the two paths as text would not be enough.
TEST_F(TempDir, RecordingNeverWritesOverItsScript) {
  const std::string script = "30 key_down escape\n";
  std::ofstream(_dir / "walk.script") << script;
  // The folder has to exist, or the path through "sub/.." may not lead anywhere.
  fs::create_directories(_dir / "sub");
  const fs::path same[] = {_dir / "walk.script", _dir / "sub" / ".." / "walk.script"};
  for (const fs::path& record : same) {
    SCOPED_TRACE(record.string());
    Options o;
    o.script = _dir / "walk.script";
    o.record = record;
    o.max_frames = 2;
    std::ostringstream out, err;
    EXPECT_EQ(run_command(o, out, err), 2);
    EXPECT_NE(err.str().find("is the script itself"), std::string::npos) << err.str();
    EXPECT_EQ(io::read_file(_dir / "walk.script").bytes, script);
  }
}

// A replay is text with one entry to a line, so a value with a line break could not be read back.
// The command refuses it before a file is made.
TEST_F(TempDir, RecordingRefusesAnEnvironmentValueItCannotKeep) {
  env::set_override("ZINT_STAGE", std::string("two\nlines"));
  Options o;
  o.record = _dir / "r.replay";
  o.max_frames = 2;
  std::ostringstream out, err;
  EXPECT_EQ(run_command(o, out, err), 2);
  EXPECT_NE(err.str().find("ZINT_STAGE"), std::string::npos);
  EXPECT_FALSE(fs::exists(_dir / "r.replay"));
}

TEST_F(TempDir, UnwritableOutputFolderFailsTheRun) {
  std::ofstream(_dir / "file") << "x";
  Options o;
  o.frames = {1};
  // The parent is a plain file, so no folder can be made below it, whatever rights the user has.
  // The options themselves are sound, hence code 1 and not 2.
  o.out_dir = _dir / "file" / "sub";
  std::ostringstream out, err;
  EXPECT_EQ(run_command(o, out, err), 1);
  EXPECT_NE(err.str().find("cannot create"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace zint::headless
