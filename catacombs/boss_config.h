#pragma once
// The room bosses' sections of the catacomb data (WIDOW, HOUND, CHOIR, KING,
// MOURNER, WARN), read once a fight into typed form. Every key is required:
// a missing or unusable one is logged and takes the built-in value below, and
// every length a curve divides by is held above a small epsilon.
#include <string>
#include <vector>

#include "engine/core/json_read.h"

namespace zint {

struct BossConfigs {
  static constexpr double EPS = 1e-3;  // the least a divided-by length may be, s or px

  struct Warn {
    double at = 0.4, time = 2.4;
  } warn;
  struct Widow {
    double hp = 40, speed = 34;
    std::vector<std::string> pattern{"spit", "pounce", "dim", "spit", "pounce"};
    double every = 1.6, faster = 0.7, aim = 0.7, glob = 150, globDmg = 10, webR = 22, webLife = 7, slow = 0.55;
    double dimFade = 0.6, dimHold = 2.2, dimSpeed = 60, climb = 0.7, liftUp = 90, follow = 1.0, mark = 1.5;
    double fall = 0.3, slam = 34, slamDmg = 18;
    int lings = 4;
    double lingBite = 5;
  } widow;
  struct Hound {
    double hp = 50, orbit = 80, prowl = 80;
    std::vector<std::string> pattern{"lunge", "lunge", "dig", "lunge", "dig"};
    double every = 1.5, crouch = 0.65, leap = 260, leapMax = 170, leapOver = 30, lungeDmg = 16, skid = 0.5;
    double dig = 0.6, under = 70, underFor = 3.0, mark = 0.75, burstR = 30, burstDmg = 18, rise = 0.5, howl = 1.2;
    int pups = 3;
    double pupBite = 5, pupSpeed = 50;
  } hound;
  struct Choir {
    int n = 5;
    double skullHp = 12, ring = 52, spin = 0.5, spinUp = 0.15, warn = 0.6;
    std::vector<std::string> patterns{"fan", "spiral", "ring", "burst", "wave"};
    double every = 2.4, faster = 0.9, solo = 1.5, note = 70, noteDmg = 9, back = 0.8;
  } choir;
  struct King {
    double hp = 60, keep = 70, speed = 26;
    std::vector<std::string> pattern{"spears", "ring", "spears"};
    double every = 1.7, raise = 0.7, strike = 0.4;
    int spears = 7;
    double spearStep = 16, spearFan = 0.45, spearWarn = 0.7, spearGap = 0.07, spearUp = 0.9, spearR = 9;
    double spearDmg = 14;
    int bones = 12;
    double bone = 90, boneDmg = 10, fall = 0.8, pile = 3.0, regain = 6, rise = 0.8;
    int rollers = 3;
    double rollHp = 1, rollSpeed = 46, rollBite = 9;
  } king;
  struct Mourner {
    double hp = 70, lift = 12;
    int copies = 3;
    double drift = 26;
    std::vector<std::string> pattern{"weep", "wail", "merge", "weep"};
    double every = 1.8, faster = 0.75, weep = 1.6, tearSpread = 36, tearWarn = 0.9, tearGap = 0.18, tearSp = 150;
    double tearDmg = 10, wailWind = 0.8, wailFor = 1.2, wailReach = 130, wailWide = 0.45, wailDmg = 12;
    double slowFor = 1.5, wailSlow = 0.55, merge = 1.0, scatter = 0.8, popBack = 2.5;
    int orbs = 5;
    double orbSp = 60, orbDmg = 8;
  } mourner;
  struct Shade {
    double turn = 1.5, life = 3.0;
  } shade;

  // The whole catacomb data object; each fault names `where` in the log.
  static BossConfigs read(const Json& data, std::string_view where);
};

}  // namespace zint
