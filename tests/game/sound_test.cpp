/*
 * Drives the static Sound calls and checks the node behind them, with its players on a private
 * mixer. Time moves when a test steps the tree, which lets gaps, fades and ducks be compared with
 * exact figures; audio is rendered offline where samples have to be played out or counted. Most
 * tests use small generated files, and the last one uses the packaged sounds. The mutes are shared
 * by all nodes and saved in settings.json, so they are reset before each test. A test that needs a
 * new node removes the old one first, because the static calls reach one current instance.
 */
#include "game/sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/env.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/os/page_bridge.h"
#include "engine/scene/scene_tree.h"
#include "tests/support/temp_folder.h"

namespace zint {
namespace {

namespace fs = std::filesystem;

// A 0.5 s, 8 kHz mono Vorbis tone (made once with sox), for the music fixtures.
constexpr const char* TONE_OGG_B64 =
    "T2dnUwACAAAAAAAAAAAerC5YAAAAALT1oZEBHgF2b3JiaXMAAAAAAUAfAAAAAAAAQB8AAAAAAACZAU9nZ1MAAAAAAAAAAAAA"
    "HqwuWAEAAACxA7mACmD//////////5ADdm9yYmlzNAAAAFhpcGguT3JnIGxpYlZvcmJpcyBJIDIwMjAwNzA0IChSZWR1Y2lu"
    "ZyBFbnZpcm9ubWVudCkBAAAAGAAAAENvbW1lbnQ9UHJvY2Vzc2VkIGJ5IFNvWAEFdm9yYmlzD0JDVgEAAAEADFIUISUZU0pj"
    "CJVSUikFHWNQW0cdY9Q5RiFkEFOISRmle08qlVhKyBFSWClFHVNMU0mVUpYpRR1jFFNIIVPWMWWhcxRLhkkJJWxNrnQWS+iZ"
    "Y5YxRh1jzlpKnWPWMUUdY1JSSaFzGDpmJWQUOkbF6GJ8MDqVokIovsfeUukthYpbir3XGlPrLYQYS2nBCGFz7bXV3EpqxRhj"
    "jDHGxeJTKILQkFUAAAEAAEAEAUJDVgEACgAAwlAMRVGA0JBVAEAGAIAAFEVxFMdxHEeSJMsCQkNWAQBAAAACAAAojuEokiNJ"
    "kmRZlmVZlqZ5lqi5qi/7ri7rru3qug6EhqwEAIAAABhGoXVMKoMQQ8pDhBRj0DOjEEMMTMYcY040pAwyiDPFkDKIWywuqBAE"
    "oSErAoAoAADAGMQYYgw556RkUiLnmJROSgOdo9RRyiiVFEuMGaUSW4kxgs5R6ihllEKMpcWMUomxxFQAAECAAwBAgIVQaMiK"
    "ACAKAIAwBimFlEKMKeYUc4gx5RyDDDHGIGTOKegYk05K5ZyTzkmJGGPOMQeVc05K56Ry0EnJpBMAABDgAAAQYCEUGrIiAIgT"
    "ADBIkqZZmiaKlqaJomeKquqJoqpanmeanmmqqmeaqmqqquuaqurKlueZpmeaquqZpqqKpuq6pqq6rqeqtmy6qi6brmrbruz6"
    "tmu7vu6pqmybqivrpurKuurKtu66tu1Lnqeqoqq6rmeqrqu6rm6rrmvbmmrKrqm6sm26ri27smzrrizrumaqrmy6qi2brizr"
    "ruzatirLui+6rm6rsqz7qiz7vmzruu7auvCLrmvrqizrvirLvjHbtvDLui4ckyeqqqeqruuZquuqrmvbquvauqaarmy6ri2b"
    "qivbqizrtivLtq6ZqiybrivbpuvKsirLvu/Ksm6LruvrpizruirLwu7qujHMtq37ouvquirLuq/Ksq67uu77sm4Lu6aqum7K"
    "sq+bsqz7tq4Ly6zbujG6ru+rsi38qiwLv677wjLrPmN0XV9XbVkYVtn2fd33lWPWdWFZbVv5XVtnvL5uDLtu/MqtC8uy2rax"
    "zLqtLK+vG8Mu7Hxb+JWaqtq26bq6bsqyr8u6LrR13VdG1/V91bZ9X5Vl37eFX2kbw7CMrqv7qizrwmvLyi/rurDswi8sq20r"
    "v6vryjDburDcvrAsv+4Ly6rbvu/qutK1dWW5fZ+xK7fxCwAAGHAAAAgwoQwUGrIiAIgTAEAQcg4pBqFiCkIIoaQQQioVY1Iy"
    "5qRkzkkppZQUSkmtYkxK5pyUzDEpoZSWSimphFJaKqXEFEppLaXWYkqpxVBKa6Wk1kpJraWUYkytxRgxJiVzTkrmnJSSUmsl"
    "ldYy5yhlDkrqIKSUSiqtpNRi5pykDjorHYTUSioxlZRiC6nEVkpqraQUYysx1dRajiGlGEtKsZWUWm0x1dZaqzViTErmnJTM"
    "OSolpdZKKq1lzknqILTUOSippNRiKinFyjlJHYSUMsiolJRaK6nEElKJrbQUYympxdRirinFFkNJLZaUWiypxNZijLW1VFMn"
    "pcWSUowllRhbrLm21moMpcRWSouxpJRbazHXFmOOoaQWSyuxlZRabLXl2FrLNbVUY0qt1hZjjTHllGutPafWYk0x1dparLnV"
    "llvMtedOSmullBZLSjG21mKNMeYcSmmtpBRbKSnG1lqtrcVcQymxldJaLKnE2GKstcVWY2qtxhZbraW1WmutvcZWWy6t1dxi"
    "rD21lGusteZYU20FAAAMOAAABJhQBgoNWQkARAEAAMYwxhiERinHnJPSKOWcc1Iq5yCEkFLmHIQQUsqcg1BKS5lzEEpJKZSS"
    "UmqthVJSaq21AgAAChwAAAJs0JRYHKDQkJUAQCoAgMFxNE0UVdV1fV+xLFFUVdeVbeNXLE0UVVV2bVv4NVFUVde1bdsWfk0U"
    "VVV2Zdm2haKqurJt27JuC8Ooqq5r27Jt66iuq9u6rdu6L1RdWZZtW7d1Hde2dd32dV34GbNt67Zu677wIwxH3/gh5OP7dEII"
    "AABPcAAAKrBhdYSTorHAQkNWAgAZAACAMUoZhRgzSDGmGGNMMcaYAACAAQcAgAATykChISsCgCgAAMA555xzzjnnnHPOOeec"
    "c84555xzjjHGGGOMMcYYY4wxxhhjjDHGGGOMMcYYY4wxxhhjTADAToQDwE6EhVBoyEoAIBwAAEAIISkppZRSShFTzkFJKaWU"
    "UqoUg4xKSimllFKkFHWUUkoppZQipaCkklJKKaWUSUkppZRSSimljDpKKaWUUkoppZRSSimllFJKKaWUUkoppZRSSimllFJK"
    "KaWUUkoppZRSSimllFJKKaWUUkoppZRSSimllFJKKaWUUkoppVRKKaWUUkoppZRSSimlFABg8uAAAJVg4wwrSWeFo8GFhqwE"
    "AHIDAACFGIMQQmmtpFRSSiVVzkEoJZSUSkoplZRSqpiDEEoqqaWSUkoptdJBKKGUUEopJZRSSiglhBBKCaGUVEIrqYRSSgeh"
    "hBJCKaGEVEopJZTOQSghhQ5CSaWU1EJIHXRUUikhlVJKKSWllDoIoZSSUkstlVJaSql0ElIpqZXUUmqptZJSCaGkVkpJJaXS"
    "WkkltRJKSSWllFJLKYVUUkklhJJSKiW1llpKqbXWUkiplZRSSqml1FJKJaWQSkqplJJSaiWVlFJqIZWUSkkppNRKKaWkVEJJ"
    "qaVSWkottZRKSam0VFJJpZSUSkkppVJKSymlEkpKqaWUWkkphZJSSimVklJLJbVUSgolpZRSSam0lFJLKZWSUgEAQAcOAAAB"
    "RlRaiJ1mXHkEjihkmIACAABAAECACSAwQFAwCkGAMAIBAAAAAMAAAB8AAEcBEBHRnMEBQoLCAkODwwMAAAAAAAAAAAAAAIBP"
    "Z2dTAASgDwAAAAAAAB6sLlgCAAAAoB5Z1RESDw0QDw8PEA0PEA8ODw4QErKemZFbAgA9SwMAGVlkZPzrAbqfmXOnEgDolgIA"
    "AEwjALqfmW1VAgBKAQAAogW6n5lzpxIA6JQCAADcrn8Aup+Zc6cSAKwf5QAAwOsWup+Zc6cSAKy/DwAA3vcCup+Zc6cSAKwf"
    "5QEAwOtKup+Zc6cSAOiUEgAA3K9fArqfmW1VAgBKCQAA8pK6n5lzpxIA6JYSAAAcXSW6n5lzpxIA6HdJAADwXo8Eup+Zs1MJ"
    "AN7vGgAAXPsDup+Zs1MJAPS7AgAArx+6n5lzpxIA6FsCAAC8bgG6n5ltVQIALwUAAJjdAbqfmXOnEgBYKQAAHKmr3gCqmZm3"
    "khIAqBsAwJxhPO+fogA=";

// Gathers six bits per character and gives out a byte as soon as eight are waiting. "QQ==" gives
// the twelve bits 010000 010000: the first eight are 0x41, "A", and the four left over are
// dropped.
std::string base64_decode(std::string_view in) {
  auto val = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string out;
  int bits = 0;
  unsigned acc = 0;
  for (char c : in) {
    const int v = val(c);
    // Skips the padding "=" and whatever else lies outside the alphabet, so the text need not be
    // checked first.
    if (v < 0) continue;
    // The accumulator is never cleared. Used bits move up and fall off the top, which is well
    // defined for an unsigned value, and the mask below picks the byte wanted.
    acc = (acc << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xFF));
    }
  }
  return out;
}

// 16-bit mono PCM at 48 kHz holding a constant level, so rendered output is
// easy to read: nonzero exactly while the effect sounds.
std::string wav(double seconds, double amp = 0.5) {
  const int rate = 48000;
  // A duration maps to whole frames: 0.05 s gives 2400 frames, or 4800 bytes of samples at two
  // bytes each.
  const auto frames = static_cast<std::uint32_t>(seconds * rate);
  std::string b;
  // WAV numbers are little-endian. Writing them byte by byte keeps the result the same on any
  // host.
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  auto u16 = [&](std::uint16_t v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>(v >> 8));
  };
  b += "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 36 bytes of header remain before the samples,
  // so 2400 frames give 36 + 4800 = 4836.
  u32(36 + frames * 2);
  b += "WAVEfmt ";
  u32(16);
  // The format fields follow in fixed order: PCM, one channel, frames per second, bytes per
  // second, bytes per frame and bits per sample.
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  b += "data";
  u32(frames * 2);
  // The amplitude must stay within -1 to 1, or the value would not fit 16 bits. 0.5 becomes 16383.
  const auto s = static_cast<std::int16_t>(amp * 32767);
  for (std::uint32_t i = 0; i < frames; ++i) u16(static_cast<std::uint16_t>(s));
  return b;
}

// Turns a linear fade or mix amount into decibels. 0.001 is exactly -60 dB, so the floor joins the
// curve without a jump and log10 never sees 0. L(0.5) is about -6.02.
double L(double x) { return x <= 0.001 ? -60.0 : 20.0 * std::log10(x); }

// Slack in decibels for levels that may pass through rounding on their way to the player.
constexpr double TOL = 1e-6;

// A temporary user folder and package with the cues and tracks the tests use,
// a scene tree holding one Sound node on its own mixer, and a page-bridge
// recorder. The shared mutes start from an empty settings file.
// Stands in for the browser page: records every audio-mode call.
struct RecordingPage : os::PageBridge {
  // Borrowed, and used without a null check, so it has to be set before the bridge is installed.
  std::vector<bool>* calls = nullptr;
  void audio_mode(bool music_muted) override { calls->push_back(music_muted); }
};

// Each test gets its own package folder, mixer and tree but no Sound node: a test calls add_node
// itself, after preparing any settings file the node should read at its start.
class SoundTest : public test::UserFolderTest {
 protected:
  void SetUp() override {
    UserFolderTest::SetUp();
    _root = root();
    fs::create_directories(_root / "pkg/assets/audio/sfx");
    fs::create_directories(_root / "pkg/assets/audio/bgm");
    io::set_package_dir(_root / "pkg");

    for (const char* cue :
         {"claw", "ui_tap", "level_up", "pip_death", "enemy_hit_1", "enemy_hit_2", "enemy_hit_3",
          "enemy_death_1", "enemy_death_2", "enemy_death_3", "gem_1", "gem_2", "gem_3", "gem_4", "gem_5"})
      put_pkg(std::string("assets/audio/sfx/sfx_") + cue + ".wav", wav(1.0));
    // Two short effects for the tests that play a voice to its end or count its samples.
    put_pkg("assets/audio/sfx/sfx_blip.wav", wav(0.05));
    put_pkg("assets/audio/sfx/sfx_tone.wav", wav(0.2));
    const std::string ogg = base64_decode(TONE_OGG_B64);
    // Just bgm_run has a matching "_bed" file, which makes it the one track here with a second
    // layer.
    for (const char* name : {"bgm_run", "bgm_run_bed", "bgm_boss", "bgm_menu", "stinger_victory"})
      put_pkg(std::string("assets/audio/bgm/") + name + ".ogg", ogg);

    page.calls = &page_calls;
    os::install_page_bridge(&page);
    // Runs after the bridge is installed, so any calls the reset itself causes land in page_calls
    // and are cleared there.
    reset_shared_mutes();
  }

  void TearDown() override {
    // The node goes first, while the page and the folder still exist. The bridge pointer is then
    // withdrawn because page dies with the fixture.
    remove_node();
    os::install_page_bridge(nullptr);
    UserFolderTest::TearDown();
  }

  // The mutes are shared across nodes: bring them back to "both off" through
  // the public operations, then start each test from a clean settings file.
  void reset_shared_mutes() {
    // Changing a mute can write settings.json and call the page, so the file and the recorded
    // calls are cleared after these two lines, not before.
    Sound::set_muted("sfx", false);
    Sound::set_muted("music", false);
    // With an error code, a file that is not there is no failure and nothing is thrown.
    std::error_code ec;
    fs::remove(_root / "user" / "settings.json", ec);
    page_calls.clear();
  }

  void put_pkg(const std::string& rel, const std::string& bytes) { _folder.write("pkg/" + rel, bytes); }

  // The tree owns the node and _sound just points to it. Entering the tree reads the saved mutes
  // and reports the music mute to the page once, so tests that count page calls clear them
  // afterwards.
  Sound& add_node() {
    _sound = tree.root().add_child(std::make_unique<Sound>(mixer));
    return *_sound;
  }
  // May be called with no node present, as TearDown does after a test has already removed its own.
  void remove_node() {
    if (_sound) tree.root().remove_child(_sound);
    _sound = nullptr;
  }
  // Needs a node in the tree; there is no null check.
  Sound& s() { return *_sound; }

  // Advances the node's clock in frames of `dt` (exact binary fractions keep
  // the sums exact).
  void step(double seconds, double dt = 1.0 / 64.0) {
    // Rounds to whole frames: 0.0625 s is 4 frames of 1/64 s, while 0.1 s would become 6 frames,
    // or 0.09375 s.
    const int n = static_cast<int>(std::lround(seconds / dt));
    for (int i = 0; i < n; ++i) tree.process(dt);
  }

  int playing(std::string_view cue) {
    int k = 0;
    // The pool keeps finished voices for later use, so its size says nothing about how many sound
    // now.
    for (const auto& p : s().voices(cue)) k += p->is_playing() ? 1 : 0;
    return k;
  }
  int playing_any(std::initializer_list<std::string_view> cues) {
    int k = 0;
    for (auto c : cues) k += playing(c);
    return k;
  }

  std::vector<bool> page_calls;
  RecordingPage page;
  // Declared before the tree, so it is destroyed after it and outlives any node still using it.
  audio::Mixer mixer{48000};
  SceneTree tree;
  Sound* _sound = nullptr;
  fs::path _root;
};

// ---- presence

TEST_F(SoundTest, FacadeDoesNothingWithoutANodeButMutesStillWork) {
  EXPECT_EQ(Sound::instance(), nullptr);
  Sound::play("claw");
  Sound::hit();
  Sound::death();
  Sound::gem();
  Sound::music("bgm_run");
  Sound::stinger("stinger_victory");
  Sound::bed(true);
  Sound::duck(1.0);
  Sound::paused(true);
  // The mutes do not belong to a node, so this one is kept and written to disk although nothing
  // can play.
  Sound::set_muted("music", true);
  EXPECT_TRUE(Sound::muted("music"));
  EXPECT_EQ(jr::parse(*user_file("settings.json")), Json::parse(R"({"mute_music":true})"));

  // Nothing of the calls above reached the node made afterwards.
  Sound& n = add_node();
  EXPECT_EQ(Sound::instance(), &n);
  EXPECT_EQ(n.music_name(), "");
  EXPECT_EQ(n.gem_step(), 0);
  step(0.5);
  // The ducks asked for without a node were not stored for the next one.
  EXPECT_EQ(n.duck_db(), 0.0);
}

TEST_F(SoundTest, LeavingTheTreeClearsTheInstance) {
  add_node();
  remove_node();
  EXPECT_EQ(Sound::instance(), nullptr);
  Sound::play("claw");  // must not reach a freed node
  Sound::music("bgm_run");
}

TEST_F(SoundTest, RunsWhileTheTreeIsPaused) {
  add_node();
  tree.set_paused(true);
  step(0.5);
  // The clock drives fades, ducks and gaps, which have to go on behind a paused game.
  EXPECT_DOUBLE_EQ(s().clock(), 0.5);
}

TEST_F(SoundTest, BadFrameTimesDoNotMoveTheClock) {
  add_node();
  // A negative step would turn time back, and one NaN or infinite step would spoil the clock for
  // good.
  for (double dt : {-1.0, std::nan(""), static_cast<double>(INFINITY)}) tree.process(dt);
  EXPECT_EQ(s().clock(), 0.0);
}

// ---- effects: gaps, groups, pools

TEST_F(SoundTest, GapsAndGroupsTable) {
  struct Case {
    const char* what;
    const char* first;
    const char* first_group;
    const char* second;
    const char* second_group;
    double gap;
    double between;
    int playing_after;  // voices playing over both cues
  };
  // The gap counts from the last play of the same group, and a wait exactly as long as the gap is
  // enough. An empty group falls back to the cue's name, so "claw" given as a group blocks a plain
  // claw as well.
  const Case cases[] = {
      {"inside the gap", "claw", "", "claw", "", 0.0625, 0.03125, 1},
      {"after the gap", "claw", "", "claw", "", 0.0625, 0.0625, 2},
      {"no gap", "claw", "", "claw", "", 0.0, 0.0, 2},
      {"shared group", "claw", "g", "ui_tap", "g", 0.0625, 0.03125, 1},
      {"own groups", "claw", "", "ui_tap", "", 0.0625, 0.0, 2},
      {"name is the group", "claw", "claw", "claw", "", 0.0625, 0.03125, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    remove_node();
    add_node();
    step(1.0);  // the first play at a clock well past the start
    Sound::play(c.first, {.gap = c.gap, .group = c.first_group});
    // The wait is a single frame of that length. With no wait, a frame length of 1 gives zero
    // frames and avoids dividing 0 by 0.
    step(c.between, c.between > 0 ? c.between : 1.0);
    Sound::play(c.second, {.gap = c.gap, .group = c.second_group});
    EXPECT_EQ(playing_any({"claw", "ui_tap"}), c.playing_after);
  }
}

TEST_F(SoundTest, HitAndDeathThrottleTable) {
  struct Case {
    void (*call)();
    std::initializer_list<std::string_view> cues;
    double between;
    int playing_after;
  };
  // Each pair of rows brackets a limit without fixing it: hits are refused at 0.03 s and allowed
  // at 0.06 s, deaths refused at 0.05 s and allowed at 0.07 s.
  const Case cases[] = {
      {&Sound::hit, {"enemy_hit_1", "enemy_hit_2", "enemy_hit_3"}, 0.03, 1},
      {&Sound::hit, {"enemy_hit_1", "enemy_hit_2", "enemy_hit_3"}, 0.06, 2},
      {&Sound::death, {"enemy_death_1", "enemy_death_2", "enemy_death_3"}, 0.05, 1},
      {&Sound::death, {"enemy_death_1", "enemy_death_2", "enemy_death_3"}, 0.07, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.between);
    remove_node();
    add_node();
    c.call();
    // One frame of exactly this length, as these waits are not multiples of the usual 1/64 s.
    tree.process(c.between);
    c.call();
    EXPECT_EQ(playing_any(c.cues), c.playing_after);
  }
}

TEST_F(SoundTest, HitVariantsLevelAndJitter) {
  add_node();
  int seen[3] = {0, 0, 0};
  for (int i = 0; i < 60; ++i) {
    Sound::hit();
    for (int v = 0; v < 3; ++v)
      for (const auto& p : s().voices(std::string("enemy_hit_") + std::to_string(v + 1))) {
        if (!p->is_playing()) continue;
        EXPECT_NEAR(p->volume_db(), -2.0, TOL);
        EXPECT_GE(p->pitch(), 0.95);
        EXPECT_LE(p->pitch(), 1.05);
        ++seen[v];
        p->stop();  // free the voice for the next round
      }
    // Longer than the 0.06 s at which a second hit is let through, so none of the 60 calls is
    // throttled.
    step(0.0625);
  }
  EXPECT_EQ(seen[0] + seen[1] + seen[2], 60);
  // An even choice gives each variant about 20 of the 60 hits. The low bound leaves room for
  // chance and still catches a variant that hardly comes up.
  for (int v : seen) EXPECT_GT(v, 5);  // every variant comes up
}

TEST_F(SoundTest, PitchJitterStaysInRangeAndNoJitterIsExact) {
  add_node();
  // Six plays at the same moment fill the cue's pool, so each keeps its own voice and its pitch
  // can be compared with the others.
  for (int i = 0; i < 6; ++i) Sound::play("claw", {.db = -4.0, .jitter = 0.1});
  std::vector<double> pitches;
  for (const auto& p : s().voices("claw")) {
    EXPECT_NEAR(p->volume_db(), -4.0, TOL);
    EXPECT_GE(p->pitch(), 0.9);
    EXPECT_LE(p->pitch(), 1.1);
    pitches.push_back(p->pitch());
  }
  ASSERT_EQ(pitches.size(), 6u);
  // Different extremes show that the pitch is drawn per play and not once per cue.
  EXPECT_NE(*std::min_element(pitches.begin(), pitches.end()),
            *std::max_element(pitches.begin(), pitches.end()));

  Sound::play("ui_tap", {.db = 1.5});
  ASSERT_EQ(s().voices("ui_tap").size(), 1u);
  EXPECT_EQ(s().voices("ui_tap")[0]->pitch(), 1.0);
  EXPECT_NEAR(s().voices("ui_tap")[0]->volume_db(), 1.5, TOL);
}

TEST_F(SoundTest, SeventhOverlappingPlayIsDroppedButStillStampsTheGroup) {
  struct Case {
    bool seventh;
    int tap_playing;
  };
  // Without the seventh call the tap comes 0.09375 s after the last stamp, past its gap of 0.0625
  // s. With it the wait is 0.03125 s and the tap is refused, which is how the stamp of a dropped
  // play shows.
  for (const Case c : {Case{false, 1}, Case{true, 0}}) {
    SCOPED_TRACE(c.seventh);
    remove_node();
    add_node();
    for (int i = 0; i < 6; ++i) Sound::play("claw", {.group = "g"});
    step(0.0625);
    if (c.seventh) Sound::play("claw", {.group = "g"});
    EXPECT_EQ(s().voices("claw").size(), 6u);
    EXPECT_EQ(playing("claw"), 6);
    step(0.03125);
    // 0.09 s after the six, 0.03 s after the dropped seventh.
    Sound::play("ui_tap", {.gap = 0.0625, .group = "g"});
    EXPECT_EQ(playing("ui_tap"), c.tap_playing);
  }
}

TEST_F(SoundTest, FinishedVoicesAreReused) {
  add_node();
  audio::OfflineRenderer out(mixer);
  Sound::play("blip");
  ASSERT_EQ(s().voices("blip").size(), 1u);
  // The pool holds its voices by pointer, so this address can be compared after the next play.
  const audio::Player* first = s().voices("blip")[0].get();
  // Rendering is what plays the samples out, so the voice ends here without a step of the node.
  out.render_seconds(0.1);  // the 0.05 s blip ends
  EXPECT_FALSE(first->is_playing());
  Sound::play("blip");
  ASSERT_EQ(s().voices("blip").size(), 1u);
  // The finished voice is started again and the pool does not grow.
  EXPECT_EQ(s().voices("blip")[0].get(), first);
  EXPECT_TRUE(first->is_playing());
}

TEST_F(SoundTest, ImportantEffectsDuckTheMusicForTheirTime) {
  struct Case {
    const char* cue;
    double duck_seconds;  // 0: not important
  };
  for (const Case c : {Case{"level_up", 1.2}, Case{"pip_death", 2.0}, Case{"ui_tap", 0.0}}) {
    SCOPED_TRACE(c.cue);
    remove_node();
    add_node();
    Sound::play(c.cue);
    step(0.125);  // 60 dB/s reaches -6 within 0.1 s
    EXPECT_NEAR(s().duck_db(), c.duck_seconds > 0 ? -6.0 : 0.0, TOL);
    if (c.duck_seconds == 0) continue;
    // Stops just short of the end. For level_up the rounding gives 68 frames, so the clock stands
    // at 0.125 + 1.0625 = 1.1875 s of the 1.2 s.
    step(c.duck_seconds - 0.125 - 1.0 / 64);
    EXPECT_NEAR(s().duck_db(), -6.0, TOL);  // still ducked just before the end
    step(0.25);
    // At 12 dB/s a quarter of a second brings back at most 3 dB, so the level has to lie between
    // -6 and -3.
    EXPECT_LT(s().duck_db(), -6.0 + 12.0 * 0.25 + TOL);
    EXPECT_GT(s().duck_db(), -6.0);  // coming back up at 12 dB/s
  }
}

TEST_F(SoundTest, MissingFilesAreSilentAndLookedUpOnce) {
  add_node();
  log::Capture cap;
  Sound::play("nothing_here");
  Sound::music("bgm_nothing");
  EXPECT_EQ(s().voices("nothing_here").size(), 0u);
  EXPECT_EQ(s().music_player(), nullptr);
  EXPECT_TRUE(cap.contains("sfx_nothing_here.wav"));
  // Appearing later changes nothing: the miss was remembered.
  put_pkg("assets/audio/sfx/sfx_nothing_here.wav", wav(0.5));
  put_pkg("assets/audio/bgm/bgm_nothing.ogg", base64_decode(TONE_OGG_B64));
  step(0.0625);
  Sound::play("nothing_here");
  // Asking for the current name again does nothing, so the wanted track is cleared first to make
  // the next line a real second try.
  Sound::music("");
  Sound::music("bgm_nothing");
  EXPECT_EQ(s().voices("nothing_here").size(), 0u);
  EXPECT_EQ(s().music_player(), nullptr);
}

TEST_F(SoundTest, CueNamesThatCouldLeaveTheFolderAreRefusedAndLoggedOnce) {
  add_node();
  // This file exists, so "Claw" is turned down for its capital letter and not because a lookup
  // failed.
  put_pkg("assets/audio/sfx/sfx_Claw.wav", wav(0.5));
  log::Capture cap;
  for (const char* bad : {"../sfx/sfx_claw", "Claw", "a b", "claw.wav", "", "x/../../y"}) {
    Sound::play(bad);
    Sound::play(bad);
    Sound::stinger(bad);
    EXPECT_EQ(s().voices(bad).size(), 0u) << bad;
  }
  // Each bad name is played twice, yet the effect is logged once; the stinger call adds the second
  // entry.
  EXPECT_EQ(cap.count("\"Claw\""), 2);  // once as an effect, once as a stinger
  EXPECT_EQ(s().stinger_count(), 0u);
  Sound::music("bgm_run");
  Sound::music("../bgm/bgm_boss");  // refused: the current track stays
  EXPECT_EQ(s().music_name(), "bgm_run");
  // Refusal comes before any change, so not even a fade-out of bgm_run has begun.
  EXPECT_EQ(s().fading_count(), 0u);
}

// ---- gem ladder

TEST_F(SoundTest, GemLadderTable) {
  // One pickup and the state expected right after it.
  struct Note {
    double after;  // seconds since the previous gem
    int step;      // the ladder's step afterwards
    int plays;     // 0: silent
  };
  struct Case {
    const char* what;
    std::vector<Note> notes;
  };
  // Step n plays the cue gem_n and the ladder stays at 5. A wait of 0.34375 s still climbs while
  // 0.4 s falls back to step 1, so the reset time lies between them. A pickup that comes too soon
  // leaves the step alone.
  const Case cases[] = {
      {"quick pickups climb and stay on top",
       {{1, 1, 1}, {0.1, 2, 1}, {0.1, 3, 1}, {0.1, 4, 1}, {0.1, 5, 1}, {0.1, 5, 1}, {0.1, 5, 1}}},
      {"a long pause starts again", {{1, 1, 1}, {0.1, 2, 1}, {0.1, 3, 1}, {0.4, 1, 1}, {0.1, 2, 1}}},
      {"too close is silent and changes nothing", {{1, 1, 1}, {0.1, 2, 1}, {0.03, 2, 0}, {0.07, 3, 1}}},
      {"just under the reset time keeps climbing", {{1, 1, 1}, {0.34375, 2, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    remove_node();
    add_node();
    int i = 0;
    for (const Note& n : c.notes) {
      SCOPED_TRACE(i++);
      tree.process(n.after);
      // Silences the earlier notes, so that whatever plays after the call belongs to this pickup.
      for (int k = 1; k <= 5; ++k)
        for (const auto& p : s().voices("gem_" + std::to_string(k))) p->stop();
      Sound::gem();
      EXPECT_EQ(s().gem_step(), n.step);
      const auto& pool = s().voices("gem_" + std::to_string(n.step));
      int now = 0;
      for (const auto& p : pool) {
        if (!p->is_playing()) continue;
        ++now;
        EXPECT_NEAR(p->volume_db(), -3.0, TOL);
        // The rising tone comes from separate recordings, so the pitch itself is not changed.
        EXPECT_EQ(p->pitch(), 1.0);
      }
      EXPECT_EQ(now, n.plays);
    }
  }
}

// ---- music

TEST_F(SoundTest, TrackFadesInWithItsBedLayerSilent) {
  add_node();
  Sound::music("bgm_run");
  const audio::Player* track = s().music_player();
  ASSERT_NE(track, nullptr);
  ASSERT_NE(s().bed_player(), nullptr);
  EXPECT_TRUE(track->loop());
  EXPECT_TRUE(s().bed_player()->loop());
  EXPECT_TRUE(track->is_playing());
  EXPECT_TRUE(s().bed_player()->is_playing());
  struct Row {
    double at;
    double track_db;
  };
  double t = 0;
  // The fade is linear over 0.6 s and is then turned into decibels, with the music's own level of
  // -3 on top. At 0.3125 s that is L(0.5208) - 3, about -8.67. The times are multiples of 1/64 s,
  // so the steps hit them exactly.
  for (const Row r : {Row{0.15625, L(0.15625 / 0.6) - 3}, Row{0.3125, L(0.3125 / 0.6) - 3},
                      Row{0.59375, L(0.59375 / 0.6) - 3}, Row{1.0, -3.0}, Row{3.0, -3.0}}) {
    step(r.at - t);
    t = r.at;
    EXPECT_NEAR(s().music_player()->volume_db(), r.track_db, 1e-9) << r.at;
    // -63 is the -60 floor plus the music level of -3: the bed runs along unheard, ready to be
    // mixed in.
    EXPECT_NEAR(s().bed_player()->volume_db(), -63.0, 1e-9) << r.at;
  }
  // The same player throughout, so the track was not restarted on the way.
  EXPECT_EQ(s().music_player(), track);
}

TEST_F(SoundTest, ChangingTrackCrossFades) {
  add_node();
  Sound::music("bgm_run");
  // Past the 0.6 s fade-in, so the change starts from a track at full level.
  step(2.0);
  const audio::Player* old_track = s().music_player();
  Sound::music("bgm_boss");
  ASSERT_EQ(s().fading_count(), 1u);
  EXPECT_EQ(s().fading_track(0), old_track);
  // The old bed leaves together with its track, as one fading entry.
  EXPECT_NE(s().fading_bed(0), nullptr);
  ASSERT_NE(s().music_player(), nullptr);
  EXPECT_EQ(s().bed_player(), nullptr);  // bgm_boss has no bed layer
  tree.process(0.3);
  // 0.3 s in: the new track at half its fade, the old one half faded out.
  EXPECT_NEAR(s().music_player()->volume_db(), L(0.5) - 3.0, 1e-9);
  EXPECT_NEAR(s().music_player()->volume_db(), -9.0206, 1e-3);
  EXPECT_NEAR(s().fading_track(0)->volume_db(), L(0.5) - 3.0, 1e-9);
  EXPECT_TRUE(s().fading_track(0)->is_playing());
  tree.process(0.3);
  // The fade ends at 0.3 + 0.3 = 0.6 s, and the old players are let go in that same frame.
  EXPECT_EQ(s().fading_count(), 0u);
  EXPECT_NEAR(s().music_player()->volume_db(), -3.0, 1e-9);
}

TEST_F(SoundTest, SameTrackAgainChangesNothing) {
  add_node();
  Sound::music("bgm_run");
  step(1.0);
  const audio::Player* track = s().music_player();
  Sound::music("bgm_run");
  Sound::music("bgm_run", 0.5);
  EXPECT_EQ(s().music_player(), track);
  EXPECT_EQ(s().fading_count(), 0u);
  // The repeated call carries a delay, but a track that already plays is not scheduled anew.
  EXPECT_FALSE(s().start_pending());
  tree.process(1.0 / 64);
  EXPECT_NEAR(s().music_player()->volume_db(), -3.0, 1e-9);
}

TEST_F(SoundTest, StopFadesToSilence) {
  add_node();
  Sound::music("bgm_run");
  step(1.0);
  Sound::music("");
  EXPECT_EQ(s().music_player(), nullptr);
  EXPECT_EQ(s().music_name(), "");
  EXPECT_EQ(s().fading_count(), 1u);
  // 40 frames, just past the 0.6 s fade-out.
  step(0.625);
  EXPECT_EQ(s().fading_count(), 0u);
}

TEST_F(SoundTest, DelayedStartTable) {
  struct Case {
    const char* what;
    const char* again;  // a second call at `again_at` (null: none)
    double again_delay;
    double again_at;
    const char* playing;  // what plays at 1 s ("" for silence)
    double starts_at;     // when the boss track began (-1: never)
  };
  // A repeated request for the pending track must not move its start, neither later with a new
  // delay nor earlier without one. A different name, or none, drops the pending start.
  const Case cases[] = {
      {"starts after its delay", nullptr, 0, 0, "bgm_boss", 0.3125},
      {"asked again while pending keeps the start", "bgm_boss", 0.3125, 0.125, "bgm_boss", 0.3125},
      {"asked again with no delay keeps the start", "bgm_boss", 0.0, 0.125, "bgm_boss", 0.3125},
      {"another track cancels it", "bgm_menu", 0.0, 0.125, "bgm_menu", -1},
      {"stopping cancels it", "", 0.0, 0.125, "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    remove_node();
    add_node();
    Sound::music("bgm_run");
    step(1.0);
    const double t0 = s().clock();
    Sound::music("bgm_boss", 0.3125);
    EXPECT_EQ(s().music_player(), nullptr);  // the old one fades, the new one waits
    EXPECT_EQ(s().fading_count(), 1u);
    double started = -1;
    bool again_done = false;
    const double dt = 1.0 / 64;
    for (int i = 0; i < 64; ++i) {
      // The second call is made once, before the frame that follows again_at. The small allowance
      // keeps a rounding error in the clock from pushing it one frame later.
      if (c.again && !again_done && s().clock() - t0 >= c.again_at - 1e-12) {
        Sound::music(c.again, c.again_delay);
        again_done = true;
      }
      // Looks for a player before and after the frame, so the start is pinned to the one frame in
      // which it happens.
      const bool had = s().music_player() != nullptr;
      tree.process(dt);
      if (!had && s().music_player() && s().music_name() == "bgm_boss" && started < 0)
        started = s().clock() - t0;
    }
    EXPECT_EQ(s().music_name(), c.playing);
    EXPECT_EQ(s().music_player() != nullptr, std::string(c.playing) != "");
    if (c.starts_at < 0) {
      EXPECT_LT(started, 0);
    } else {
      // Half a frame of slack allows rounding but not a start one frame off: 0.3125 s is exactly
      // 20 frames.
      EXPECT_NEAR(started, c.starts_at, dt / 2);
    }
  }
}

TEST_F(SoundTest, BedMixGlidesOnlyForATrackWithABed) {
  struct Case {
    const char* track;
    bool wanted_before_start;
    double bed_mix_at_start;
  };
  // A bed asked for before the track begins is there at once, with nothing to glide from. bgm_boss
  // has no bed, so its mix stays at 0 and its main layer is never turned down.
  const Case cases[] = {{"bgm_run", false, 0.0}, {"bgm_run", true, 1.0}, {"bgm_boss", true, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.track) + (c.wanted_before_start ? " wanted" : ""));
    remove_node();
    add_node();
    if (c.wanted_before_start) Sound::bed(true);
    Sound::music(c.track);
    EXPECT_EQ(s().bed_mix(), c.bed_mix_at_start);
    step(1.0);
    Sound::bed(true);
    const bool has_bed = s().bed_player() != nullptr;
    if (has_bed && c.bed_mix_at_start == 0) {
      // 0.2 of 0.4 s puts the mix at 0.5, where both layers stand at L(0.5) - 3, about -9.02 dB.
      tree.process(0.2);  // half way through the 0.4 s glide
      EXPECT_NEAR(s().bed_mix(), 0.5, 1e-9);
      EXPECT_NEAR(s().music_player()->volume_db(), L(0.5) - 3, 1e-9);
      EXPECT_NEAR(s().bed_player()->volume_db(), L(0.5) - 3, 1e-9);
    }
    step(0.5);
    EXPECT_NEAR(s().bed_mix(), has_bed ? 1.0 : 0.0, 1e-9);
    // A full mix brings the main layer down to the floor while the bed takes over at -3.
    EXPECT_NEAR(s().music_player()->volume_db(), has_bed ? -63.0 : -3.0, 1e-9);
    if (has_bed) {
      EXPECT_NEAR(s().bed_player()->volume_db(), -3.0, 1e-9);
    }
    Sound::bed(false);
    step(0.5);
    EXPECT_NEAR(s().bed_mix(), 0.0, 1e-9);
    EXPECT_NEAR(s().music_player()->volume_db(), -3.0, 1e-9);
  }
}

TEST_F(SoundTest, DuckAndPauseOffsetsTable) {
  add_node();
  Sound::music("bgm_run");
  step(1.0);
  struct Row {
    const char* what;
    double duck_for;  // >0: duck() before the row
    int pause;        // -1 leave, 0 off, 1 on
    double run;
    double offset;
  };
  // The rows run on one node, each from where the last one stopped. 0.0625 s at 60 dB/s is 3.75
  // dB, so the offset goes to -3.75 and then stops at the duck's -6. The pause lowers the target
  // to -16, passing -9.75 on the way. Released, 0.25 s at 12 dB/s gives back 3 dB, to -13.
  const Row rows[] = {
      {"duck falls at 60 dB/s", 3.0, -1, 0.0625, -3.75},
      {"duck holds at -6", 0, -1, 0.0625, -6.0},
      {"pause adds -10", 0, 1, 0.0625, -9.75},
      {"together they reach -16", 0, -1, 0.25, -16.0},
      {"unpaused, back up at 12 dB/s", 0, 0, 0.25, -13.0},
      {"to the duck again", 0, -1, 1.0, -6.0},
      // The duck ends at clock 4.0; 13 frames of 1/64 s from then at 12 dB/s.
      {"the duck ends and recovers at 12 dB/s", 0, -1, 1.5, -6.0 + 13 * 12.0 / 64},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    if (r.duck_for > 0) Sound::duck(r.duck_for);
    if (r.pause >= 0) Sound::paused(r.pause == 1);
    step(r.run);
    EXPECT_NEAR(s().duck_db(), r.offset, 1e-9);
    EXPECT_NEAR(s().music_player()->volume_db(), -3.0 + r.offset, 1e-9);
  }
}

TEST_F(SoundTest, DuckAndPauseTogetherRecoverFromMinus16) {
  add_node();
  Sound::music("bgm_run");
  Sound::duck(0.5);
  Sound::paused(true);
  // 31 frames, which leaves the clock at 0.484375 s. The next frame reaches the duck's end just as
  // the pause is released, so both offsets recover together.
  step(0.5 - 1.0 / 64);  // the duck ends on the next frame, with the pause
  EXPECT_NEAR(s().duck_db(), -16.0, 1e-9);
  Sound::paused(false);
  struct Row {
    double at;  // seconds after the release
    double offset;
  };
  double t = 0;
  // Recovery runs at 12 dB/s, so the full 16 dB take 1.333 s. The row at 1.34375 s is the first
  // whole frame after that and shows that the level stops at 0 without overshooting.
  for (const Row r : {Row{0.25, -13.0}, Row{0.5, -10.0}, Row{1.0, -4.0}, Row{1.34375, 0.0}, Row{2.0, 0.0}}) {
    step(r.at - t);
    t = r.at;
    EXPECT_NEAR(s().duck_db(), r.offset, 1e-9) << r.at;
  }
}

TEST_F(SoundTest, DuckKeepsTheLaterEnd) {
  add_node();
  Sound::duck(2.0);
  Sound::duck(0.5);  // shorter: the longer one holds
  step(1.0);
  EXPECT_NEAR(s().duck_db(), -6.0, TOL);
  step(1.0);
  // The frame that lands on the duck's end at 2.0 s already counts as past it, so the level has
  // begun to rise.
  EXPECT_GT(s().duck_db(), -6.0);
}

TEST_F(SoundTest, MissingTrackIsSilentButStaysWanted) {
  add_node();
  Sound::music("bgm_nowhere");
  EXPECT_EQ(s().music_player(), nullptr);
  // The name records what was asked for, not what sounds, and it does not block the next request.
  EXPECT_EQ(s().music_name(), "bgm_nowhere");
  Sound::music("bgm_run");
  EXPECT_NE(s().music_player(), nullptr);
}

// ---- stingers

TEST_F(SoundTest, StingerPlaysOnceAtFullLevelAndDucksForHalfItsLength) {
  add_node();
  audio::OfflineRenderer out(mixer);
  Sound::music("bgm_run");
  Sound::stinger("stinger_victory");
  ASSERT_EQ(s().stinger_count(), 1u);
  const audio::Player* st = s().stinger_player(0);
  EXPECT_FALSE(st->loop());
  EXPECT_EQ(st->volume_db(), 0.0);
  const double half = st->length_seconds() / 2;
  // The tone lasts 0.5 s, so the duck is expected to last 0.25 s; the slack covers the encoded
  // file's real length.
  EXPECT_NEAR(half, 0.25, 0.01);
  step(0.125);
  EXPECT_NEAR(s().duck_db(), -6.0, TOL);
  EXPECT_EQ(st->volume_db(), 0.0);  // the stinger itself is not ducked
  step(0.25);
  EXPECT_GT(s().duck_db(), -6.0);
  out.render_seconds(0.7);
  // Rendering ends the stinger, but the node drops finished ones when it is stepped, so one more
  // frame is needed. The pointer st must not be used after it.
  tree.process(1.0 / 64);
  EXPECT_EQ(s().stinger_count(), 0u);  // finished and freed
}

TEST_F(SoundTest, StingerIsRefusedWhileMusicIsMutedOrAway) {
  for (int away = 0; away < 2; ++away) {
    SCOPED_TRACE(away);
    remove_node();
    add_node();
    if (away)
      s().focus_changed(false);
    else
      Sound::set_muted("music", true);
    Sound::stinger("stinger_victory");
    step(0.25);
    EXPECT_EQ(s().stinger_count(), 0u);
    // A refused stinger must not lower the music either.
    EXPECT_EQ(s().duck_db(), 0.0);
    // The mute outlives the node, so it is lifted here for the next round; being away goes with
    // the node.
    Sound::set_muted("music", false);
  }
}

// ---- mutes

TEST_F(SoundTest, MutingMusicFreesEverythingAndUnmutingRestartsFresh) {
  add_node();
  page_calls.clear();  // the start-up report
  Sound::music("bgm_run");
  step(1.0);
  // Leaves a current track, a fading one and a stinger in place, so the mute has one of each to
  // free.
  Sound::music("bgm_boss");
  Sound::stinger("stinger_victory");
  step(0.125);
  Sound::set_muted("music", true);
  EXPECT_TRUE(Sound::muted("music"));
  EXPECT_EQ(s().music_player(), nullptr);
  EXPECT_EQ(s().bed_player(), nullptr);
  EXPECT_EQ(s().fading_count(), 0u);
  EXPECT_EQ(s().stinger_count(), 0u);
  // The wanted name survives the mute; unmuting uses it to decide what to start.
  EXPECT_EQ(s().music_name(), "bgm_boss");
  EXPECT_EQ(page_calls, std::vector<bool>{true});

  Sound::music("bgm_run");  // wanted while muted: remembered, not started
  EXPECT_EQ(s().music_player(), nullptr);
  step(1.0);
  Sound::set_muted("music", false);
  EXPECT_EQ(page_calls, (std::vector<bool>{true, false}));
  ASSERT_NE(s().music_player(), nullptr);
  EXPECT_NE(s().bed_player(), nullptr);
  tree.process(0.3);
  // Half of the 0.6 s fade after 0.3 s: the time spent muted does not count towards it.
  EXPECT_NEAR(s().music_player()->volume_db(), L(0.5) - 3, 1e-9);  // a fresh fade-in
}

TEST_F(SoundTest, UnmutingWithAPendingStartWaitsForIt) {
  add_node();
  Sound::set_muted("music", true);
  // The delay runs on while muted. A quarter of a second is used up before the unmute and the
  // other quarter after it, so the start falls at 0.5 s as asked.
  Sound::music("bgm_boss", 0.5);
  tree.process(0.25);
  Sound::set_muted("music", false);
  EXPECT_EQ(s().music_player(), nullptr);
  tree.process(0.25);
  EXPECT_NE(s().music_player(), nullptr);
}

TEST_F(SoundTest, MutingEffectsStopsThemAndRefusesNewOnes) {
  add_node();
  page_calls.clear();  // the start-up report
  Sound::play("claw");
  Sound::play("ui_tap");
  Sound::set_muted("sfx", true);
  EXPECT_EQ(playing_any({"claw", "ui_tap"}), 0);
  // Refused outright: nothing is held back to sound once the mute is lifted.
  Sound::play("claw");
  Sound::gem();
  EXPECT_EQ(playing_any({"claw", "gem_1"}), 0);
  EXPECT_TRUE(page_calls.empty());  // only music changes reach the page
  Sound::set_muted("sfx", false);
  Sound::play("claw");
  EXPECT_EQ(playing("claw"), 1);
}

TEST_F(SoundTest, MutesArePersistedKeepingOtherKeys) {
  // Written before the node exists, because the node reads its mutes as it starts.
  put_user("settings.json", R"({"lang":"de","volume":{"x":1},"mute_sfx":false})");
  add_node();
  Sound::set_muted("music", true);
  // A change is merged into the file as it stands, so the language and the unknown "volume" object
  // survive.
  EXPECT_EQ(jr::parse(*user_file("settings.json")),
            Json::parse(R"({"lang":"de","volume":{"x":1},"mute_sfx":false,"mute_music":true})"));
  Sound::set_muted("sfx", true);
  EXPECT_EQ(jr::parse(*user_file("settings.json")),
            Json::parse(R"({"lang":"de","volume":{"x":1},"mute_sfx":true,"mute_music":true})"));

  // A new node (the next start) reads them back.
  remove_node();
  page_calls.clear();
  add_node();
  EXPECT_TRUE(Sound::muted("sfx"));
  EXPECT_TRUE(Sound::muted("music"));
  // The start-up report tells the page the saved music mute, in a single call.
  EXPECT_EQ(page_calls, std::vector<bool>{true});
}

TEST_F(SoundTest, SettingsAtStartupTable) {
  // Nested past what a value may hold: refused, not a stack overflow.
  const std::string deep =
      R"({"mute_sfx": true, "x": )" + std::string(200000, '[') + std::string(200000, ']') + "}";
  struct Case {
    const char* file;  // null: none
    bool sfx;
    bool music;
  };
  // Just real booleans count, so "yes" and 1 leave the sounds on, as does a file that is not a
  // JSON object. The deep row borrows its text from the string above, which has to outlive the
  // table.
  const Case cases[] = {
      {nullptr, false, false},
      {R"({"mute_music": true})", false, true},
      {R"({"mute_sfx": true, "mute_music": false, "other": 1})", true, false},
      {R"({"mute_sfx": "yes", "mute_music": 1})", false, false},
      {"not json", false, false},
      {R"([{"mute_sfx": true}])", false, false},
      {"", false, false},
      {deep.c_str(), false, false},
  };
  for (const Case& c : cases) {
    // The deep row is over 400000 characters long, so its label is cut to keep failure output
    // readable.
    SCOPED_TRACE(c.file ? std::string(c.file).substr(0, 60) : "(none)");
    remove_node();
    std::error_code ec;
    fs::remove(_root / "user" / "settings.json", ec);
    if (c.file) put_user("settings.json", c.file);
    page_calls.clear();
    add_node();
    EXPECT_EQ(Sound::muted("sfx"), c.sfx);
    EXPECT_EQ(Sound::muted("music"), c.music);
    EXPECT_EQ(page_calls, std::vector<bool>{c.music});
  }
}

TEST_F(SoundTest, UnreadableSettingsAreReplacedOnTheNextChange) {
  put_user("settings.json", "{broken");
  add_node();
  Sound::set_muted("sfx", true);
  // A broken file has nothing to merge with, so the new one holds just the key that changed.
  EXPECT_EQ(jr::parse(*user_file("settings.json")), Json::parse(R"({"mute_sfx":true})"));
}

TEST_F(SoundTest, UnknownKindsAndUnchangedValuesWriteNothing) {
  add_node();
  page_calls.clear();  // the start-up report
  Sound::set_muted("voice", true);
  Sound::set_muted("", true);
  Sound::set_muted("sfx", false);  // already off
  // An unknown kind and an unchanged value both return before the write, so the file is not even
  // created.
  EXPECT_FALSE(user_file("settings.json"));
  EXPECT_FALSE(Sound::muted("voice"));
  EXPECT_TRUE(page_calls.empty());
}

TEST_F(SoundTest, AFailedWriteKeepsTheOldFileAndTheMuteInForce) {
  put_user("settings.json", R"({"mute_music":false,"lang":"fr"})");
  add_node();
  Sound::play("claw");
  io::set_before_rename_hook([](const fs::path&, const fs::path&) { return false; });  // the disk is full
  log::Capture cap;
  Sound::set_muted("sfx", true);
  io::set_before_rename_hook(nullptr);
  EXPECT_EQ(user_file("settings.json"), std::string(R"({"mute_music":false,"lang":"fr"})"));
  // The mute takes effect whether or not it could be saved, and the playing claw is stopped too.
  EXPECT_TRUE(Sound::muted("sfx"));
  EXPECT_EQ(playing("claw"), 0);
  Sound::play("claw");
  EXPECT_EQ(playing("claw"), 0);
  EXPECT_TRUE(cap.contains("settings.json"));
}

// ---- focus

TEST_F(SoundTest, FocusLossPausesEveryPlayerAndRefusesNewSounds) {
  add_node();
  Sound::music("bgm_run");
  step(1.0);
  Sound::music("bgm_menu");  // bgm_run fading
  Sound::play("claw");
  Sound::stinger("stinger_victory");
  s().focus_changed(false);
  EXPECT_TRUE(s().away());
  // One player of each sort: the current track, the fading track with its bed, an effect and a
  // stinger. bgm_menu has no bed, so the current bed is not in the list.
  const audio::Player* all[] = {s().music_player(), s().fading_track(0), s().fading_bed(0),
                                s().voices("claw")[0].get(), s().stinger_player(0)};
  for (const audio::Player* p : all) {
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->paused());
    EXPECT_TRUE(p->is_playing());  // in place, not stopped
  }
  Sound::play("ui_tap");
  Sound::stinger("stinger_victory");
  // The refused effect never got a voice, so it cannot start late when the focus returns.
  EXPECT_EQ(s().voices("ui_tap").size(), 0u);
  EXPECT_EQ(s().stinger_count(), 1u);

  // Unlike an effect, a track is a lasting wish, so the change is accepted now and the new players
  // simply wait in the paused state.
  Sound::music("bgm_run");  // begins paused while away
  ASSERT_NE(s().music_player(), nullptr);
  EXPECT_TRUE(s().music_player()->paused());
  EXPECT_TRUE(s().bed_player()->paused());

  s().focus_changed(true);
  EXPECT_FALSE(s().away());
  EXPECT_FALSE(s().music_player()->paused());
  EXPECT_FALSE(s().bed_player()->paused());
  EXPECT_FALSE(s().voices("claw")[0]->paused());
  EXPECT_FALSE(s().stinger_player(0)->paused());
  Sound::play("ui_tap");
  EXPECT_EQ(playing("ui_tap"), 1);
}

TEST_F(SoundTest, FocusReturnResumesWhereItStopped) {
  add_node();
  audio::OfflineRenderer out(mixer);
  // The output is interleaved stereo, so the loop moves two samples at a time and counts a frame
  // when either channel is above the threshold. The tone holds a constant level, which makes this
  // a measure of how long it sounded.
  auto sounding_frames = [](const std::vector<float>& v) {
    int n = 0;
    for (std::size_t i = 0; i + 1 < v.size(); i += 2)
      n += (std::fabs(v[i]) > 1e-3f || std::fabs(v[i + 1]) > 1e-3f);
    return n;
  };
  Sound::play("tone");  // 0.2 s
  const int first = sounding_frames(out.render_seconds(0.125));
  s().focus_changed(false);
  const int while_away = sounding_frames(out.render_seconds(0.5));
  s().focus_changed(true);
  const int after = sounding_frames(out.render_seconds(0.5));
  EXPECT_EQ(while_away, 0);
  // 0.125 s is 6000 frames, and the slack of 480 frames is 10 ms.
  EXPECT_NEAR(first, 0.125 * 48000, 48000 * 0.01);
  // The remaining 0.075 s, not a restart (0.2 s) and not lost (0).
  EXPECT_NEAR(after, 0.075 * 48000, 48000 * 0.01);
}

// ---- the packaged sounds

TEST_F(SoundTest, EveryCueAndTrackTheGameNamesIsPackaged) {
  // Replaces the generated package before the node is made, so the node works on the real files.
  io::set_package_dir(ZINT_TEST_PACKAGE_DIR);  // the forged package
  add_node();
  for (const char* cue :
       {"enemy_hit_1", "enemy_hit_2", "enemy_hit_3",  "enemy_death_1", "enemy_death_2", "enemy_death_3",
        "gem_1",       "gem_2",       "gem_3",        "gem_4",         "gem_5",         "boss_hit",
        "pip_hurt",    "pip_death",   "paw_coin",     "bell_ring",     "candle_lit",    "star",
        "chest_open",  "level_up",    "yarn_bounce",  "boss_appear",   "boss_defeated", "claw",
        "laser",       "boom",        "ui_back",      "ui_tap",        "ui_confirm",    "ui_tab",
        "card_select", "card_pick",   "chest_reveal", "round_wipe",    "scroll_unroll", "start_bell",
        "start_go"}) {
    // Each cue is played once, so exactly one voice shows that its file was found and could be
    // started.
    Sound::play(cue);
    EXPECT_EQ(playing(cue), 1) << cue;
  }
  for (const char* track : {"bgm_menu", "bgm_run", "bgm_boss"}) {
    Sound::music(track);
    EXPECT_NE(s().music_player(), nullptr) << track;
  }
  for (const char* st : {"stinger_boss_warning", "stinger_victory", "stinger_game_over"}) Sound::stinger(st);
  EXPECT_EQ(s().stinger_count(), 3u);

  // The music alone (effects stopped, stingers freed, the track restarted)
  // really sounds once faded in.
  Sound::set_muted("sfx", true);
  // Muting frees the stingers and the track; unmuting then starts the wanted bgm_boss again from
  // its beginning.
  Sound::set_muted("music", true);
  Sound::set_muted("music", false);
  ASSERT_EQ(s().stinger_count(), 0u);
  ASSERT_NE(s().music_player(), nullptr);
  // A single long frame, longer than the 0.6 s fade-in, brings the track past its fade.
  s().process(1.0);
  audio::OfflineRenderer out(mixer);
  out.render_seconds(0.25);  // past the gain smoothing
  double sum = 0;
  const std::vector<float> v = out.render_seconds(0.5);
  for (float x : v) sum += static_cast<double>(x) * x;
  // The root mean square of the samples has to exceed 0.001, about -60 dB of full scale, which an
  // empty or silent track would not reach.
  EXPECT_GT(std::sqrt(sum / static_cast<double>(v.size())), 1e-3);
}

}  // namespace
}  // namespace zint
