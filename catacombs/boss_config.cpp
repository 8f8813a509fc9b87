/*
 * Turns the loose catacomb data into a typed BossConfigs. The reader starts from a struct that
 * already holds the built-in values, and one Section per data object overwrites them key by key,
 * so a bad key costs only itself and the result is complete even when whole sections are absent.
 * The bounds beside a key limit what the data can set; built-in values stay as they are,
 * unclamped. Sections share only the source data and the result, so their order affects nothing
 * but the log.
 */
#include "catacombs/boss_config.h"

#include <algorithm>
#include <cmath>

#include "engine/core/banned.h"
#include "engine/core/log.h"

namespace zint {

namespace {

// Reads one section: a missing, mistyped or non-finite key keeps the
// built-in value and says so once.
class Section {
 public:
  Section(const Json& data, std::string_view name, std::string_view where)
      : _obj(jr::object(data, name)), _name(name), _where(where), _present(jr::get(data, name).is_object()) {
    if (!_present)
      log::warn_once(fmt::format("boss-section-{}", name), "{}: no {} section; the built-in fight is used", where,
                     name);
  }
  // Leaves v untouched on failure, so the caller must pass a variable that already holds its
  // default. Without explicit bounds a value is held to 0 to 1e6.
  void num(std::string_view key, double& v, double lo = 0.0, double hi = 1e6) {
    const Json& j = jr::get(_obj, key);
    // The type test must come before the conversion. NaN has to be refused here because std::clamp
    // would hand it back unchanged.
    if (!j.is_number() || !std::isfinite(j.get<double>())) {
      missing(key);
      return;
    }
    // An out-of-range number is pulled to the nearest bound without a log line: a slow of 1.4
    // becomes 1.
    v = std::clamp(j.get<double>(), lo, hi);
  }
  // Goes through num with the current value as the fallback. Clamping first keeps the cast within
  // int range; then fractions drop, so 4.9 becomes 4.
  void count(std::string_view key, int& v, int lo, int hi) {
    double d = v;
    num(key, d, lo, hi);
    v = static_cast<int>(std::floor(d));
  }
  void names(std::string_view key, std::vector<std::string>& v) {
    const Json& j = jr::get(_obj, key);
    if (!j.is_array()) {
      missing(key);
      return;
    }
    // An array replaces the whole built-in list, even when it is empty or holds no strings, so
    // code that picks from a pattern must cope with an empty one. Entries that are not strings are
    // skipped silently, and at most 64 names are kept.
    v.clear();
    for (const Json& e : j)
      if (e.is_string() && v.size() < 64) v.push_back(e.get<std::string>());
  }

 private:
  void missing(std::string_view key) {
    // With the whole section absent, the constructor has already warned, so its keys stay quiet
    // instead of logging one line each.
    if (_present)
      log::warn_once(fmt::format("boss-key-{}-{}", _name, key), "{}: {}.{} is missing or not usable; the built-in value is used",
                     _where, _name, key);
  }
  // A reference and views, not copies: the data and both texts must outlive the Section.
  const Json& _obj;
  std::string_view _name, _where;
  bool _present;
};

constexpr double E = BossConfigs::EPS;

}  // namespace

BossConfigs BossConfigs::read(const Json& data, std::string_view where) {
  BossConfigs c;
  {
    Section s(data, "WARN", where);
    s.num("at", c.warn.at);
    s.num("time", c.warn.time);
  }
  {
    Section s(data, "WIDOW", where);
    Widow& w = c.widow;
    // The floor also keeps health above zero: 0 or a negative number in the data becomes 0.001.
    s.num("hp", w.hp, E);
    s.num("speed", w.speed);
    s.names("pattern", w.pattern);
    s.num("every", w.every);
    s.num("faster", w.faster);
    s.num("aim", w.aim);
    s.num("glob", w.glob);
    s.num("globDmg", w.globDmg);
    s.num("webR", w.webR);
    s.num("webLife", w.webLife);
    s.num("slow", w.slow, 0, 1);
    s.num("dimFade", w.dimFade, E);
    s.num("dimHold", w.dimHold);
    s.num("dimSpeed", w.dimSpeed);
    s.num("climb", w.climb, E);
    s.num("liftUp", w.liftUp, 0, 400);
    s.num("follow", w.follow);
    s.num("mark", w.mark);
    s.num("fall", w.fall, E);
    s.num("slam", w.slam);
    s.num("slamDmg", w.slamDmg);
    s.count("lings", w.lings, 0, 24);
    s.num("lingBite", w.lingBite);
  }
  {
    Section s(data, "HOUND", where);
    Hound& h = c.hound;
    s.num("hp", h.hp, E);
    s.num("orbit", h.orbit);
    s.num("prowl", h.prowl);
    s.names("pattern", h.pattern);
    s.num("every", h.every);
    s.num("crouch", h.crouch, E);
    s.num("leap", h.leap);
    s.num("leapMax", h.leapMax);
    s.num("leapOver", h.leapOver);
    s.num("lungeDmg", h.lungeDmg);
    s.num("skid", h.skid);
    s.num("dig", h.dig, E);
    s.num("under", h.under);
    s.num("underFor", h.underFor);
    s.num("mark", h.mark);
    s.num("burstR", h.burstR);
    s.num("burstDmg", h.burstDmg);
    s.num("rise", h.rise, E);
    s.num("howl", h.howl);
    // Zero is a valid choice and differs from a missing key: 0 calls for no pups, while a missing
    // key keeps the built-in 3.
    s.count("pups", h.pups, 0, 24);
    s.num("pupBite", h.pupBite);
    s.num("pupSpeed", h.pupSpeed);
  }
  {
    Section s(data, "CHOIR", where);
    Choir& q = c.choir;
    // No fight without a body: fewer than one skull counts as one.
    s.count("n", q.n, 1, 24);
    s.num("skullHp", q.skullHp, E);
    s.num("ring", q.ring);
    // Explicit bounds, because the default floor of 0 would rule out a negative spin, which turns
    // the ring the other way.
    s.num("spin", q.spin, -100, 100);
    s.num("spinUp", q.spinUp, -100, 100);
    s.num("warn", q.warn);
    s.names("patterns", q.patterns);
    s.num("every", q.every);
    // Multiplied in once per broken skull, so a value above 1 is accepted and lengthens the gap
    // between volleys.
    s.num("faster", q.faster);
    s.num("solo", q.solo);
    s.num("note", q.note);
    s.num("noteDmg", q.noteDmg);
    s.num("back", q.back);
  }
  {
    Section s(data, "KING", where);
    King& k = c.king;
    s.num("hp", k.hp, E);
    s.num("keep", k.keep);
    s.num("speed", k.speed);
    s.names("pattern", k.pattern);
    s.num("every", k.every);
    s.num("raise", k.raise, E);
    s.num("strike", k.strike, E);
    s.count("spears", k.spears, 0, 64);
    s.num("spearStep", k.spearStep);
    // Signed like the ring's spin, so the default floor of 0 must not apply.
    s.num("spearFan", k.spearFan, -7, 7);
    s.num("spearWarn", k.spearWarn);
    s.num("spearGap", k.spearGap);
    s.num("spearUp", k.spearUp, E);
    s.num("spearR", k.spearR);
    s.num("spearDmg", k.spearDmg);
    s.count("bones", k.bones, 0, 128);
    s.num("bone", k.bone);
    s.num("boneDmg", k.boneDmg);
    s.num("fall", k.fall, E);
    s.num("pile", k.pile, E);
    s.num("regain", k.regain);
    s.num("rise", k.rise, E);
    s.count("rollers", k.rollers, 0, 24);
    s.num("rollHp", k.rollHp, E);
    s.num("rollSpeed", k.rollSpeed);
    s.num("rollBite", k.rollBite);
  }
  {
    Section s(data, "MOURNER", where);
    Mourner& m = c.mourner;
    s.num("hp", m.hp, E);
    s.num("lift", m.lift, 0, 200);
    s.count("copies", m.copies, 1, 12);
    s.num("drift", m.drift);
    s.names("pattern", m.pattern);
    s.num("every", m.every);
    s.num("faster", m.faster);
    s.num("weep", m.weep, E);
    s.num("tearSpread", m.tearSpread);
    s.num("tearWarn", m.tearWarn);
    s.num("tearGap", m.tearGap);
    s.num("tearSp", m.tearSp);
    s.num("tearDmg", m.tearDmg);
    s.num("wailWind", m.wailWind, E);
    s.num("wailFor", m.wailFor);
    s.num("wailReach", m.wailReach);
    s.num("wailWide", m.wailWide, 0, 3.2);
    s.num("wailDmg", m.wailDmg);
    s.num("slowFor", m.slowFor);
    s.num("wailSlow", m.wailSlow, 0, 1);
    s.num("merge", m.merge, E);
    s.num("scatter", m.scatter, E);
    s.num("popBack", m.popBack);
    s.count("orbs", m.orbs, 0, 64);
    s.num("orbSp", m.orbSp);
    s.num("orbDmg", m.orbDmg);
  }
  {
    Section s(data, "SHADE", where);
    s.num("turn", c.shade.turn);
    s.num("life", c.shade.life);
  }
  return c;
}

}  // namespace zint
