// How the room foes look: their sheets and poses, the elite and mean
// recolours and the white flash, the forming swirl of later waves, bars and
// the wake mark, corpses and shots among the actors, floor telegraphs and
// marks, and the lights foes and shots carry. Nothing here draws from the
// gameplay generator: a run plays the same drawn or not.
#include <algorithm>
#include <cmath>

#include "catacombs/catacombs.h"
#include "catacombs/catacombs_view.h"
#include "catacombs/foe_looks.h"
#include "catacombs/foes.h"
#include "engine/core/banned.h"
#include "engine/core/log.h"
#include "engine/core/trig.h"
#include "engine/gfx/canvas.h"
#include "engine/io/files.h"
#include "game/game.h"
#include "game/pixel_art.h"
#include "game/run_records.h"
#include "game/world_view.h"
#include "kit/palette.h"

namespace zint {

namespace {

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3.
double nearest(double x) { return std::round(x); }
Vec2 nearest(Vec2 v) { return {nearest(v.x), nearest(v.y)}; }
// NaN would pass straight through std::clamp, so anything not finite becomes 0; that includes plus
// infinity, which does not become 1.
double clamp01(double x) { return std::isfinite(x) ? std::clamp(x, 0.0, 1.0) : 0.0; }
constexpr double PI = 3.141592653589793;

constexpr Color SHADOW_C{0x0b, 0x08, 0x10};
constexpr Color BAR_BACK{0x0b, 0x08, 0x10, 200};
constexpr Color AIM{0xf0, 0xa0, 0x40};
constexpr Color DASH{0xd0, 0x50, 0x4a};
constexpr Color ORB{0xa8, 0x60, 0xf0};
constexpr Color ORB_CORE{0xe0, 0xc8, 0xff};
constexpr Color EMBER{0xf0, 0xa0, 0x40};
constexpr Color EMBER_CORE{0xfd, 0xe6, 0x8a};
constexpr Color FORM_RING{0xd0, 0x50, 0x4a};
constexpr Color LANTERN{0xf0, 0xa0, 0x40};
constexpr Color ELITE_LIGHT{0xfd, 0xe6, 0x8a};
constexpr Color SHADE_LIGHT{0xa8, 0x60, 0xf0};
constexpr Color URN_LIGHT{0xf4, 0xd0, 0x5a};

void rect(Canvas& c, double x, double y, double w, double h, Color col) { c.fill_rect(Rect{x, y, w, h}, col); }

// A data divisor: what a value divided by it gives, 0 when it cannot divide.
double over(double a, double b) {
  // The comparison is false for zero, negative and NaN divisors, and the check below catches an
  // overflow from a tiny one. A tuned duration of 0 therefore holds an animation at progress 0.
  const double q = b > 0 ? a / b : 0.0;
  return std::isfinite(q) ? q : 0.0;
}
// A whole frame number from a value that may be out of range or not a number.
int frame_of(double v) {
  if (!std::isfinite(v)) return 0;
  // The limits keep the cast to int defined. Flooring, not truncating, lets negative values step
  // evenly: -0.5 becomes -1.
  return static_cast<int>(std::clamp(std::floor(v), -1e6, 1e6));
}
// C++ gives -1 % 4 as -1, so n is added and the remainder taken again, which yields 3. n must be
// above zero.
int wrap(int v, int n) { return ((v % n) + n) % n; }

}  // namespace

// ---------------------------------------------------------------- looks

Foes::~Foes() = default;

FoeLooks& Foes::looks() {
  // Built on first use, so pictures handed to set_looks before any drawing are used without the
  // default set being made.
  if (!_looks) _looks = std::make_unique<FoeLooks>(cat.game.art.get());
  return *_looks;
}

// Takes ownership and drops the earlier set; after a null, the next looks() call builds the
// default again.
void Foes::set_looks(std::unique_ptr<FoeLooks> l) { _looks = std::move(l); }

const Texture* Foes::tex(std::string_view name) { return looks().sheet(name); }

// ---------------------------------------------------------------- poses

Foes::Pose Foes::pose(const Enemy& e) const {
  const RoomFoe& s = e.cs;
  const FoeTunes& k = cat.data.tunes;
  const double t = cat.t, ph = s.ph;
  switch (s.kind) {
    case RoomKind::Imp: {
      // A negative aim_at means no aim is under way, the convention of the other *_at tests here.
      // Aiming spreads frames 0 to 4 over k.imp.aim: halfway, 0.5 * 5 floors to frame 2. The cap
      // at 4 leaves 5 and 6 for the throw.
      if (s.aim_at >= 0)
        return {"candle_imp_attack", std::min(4, frame_of(over(t - s.aim_at, k.imp.aim) * 5)), FoeLooks::IMP_FEET, 0};
      if (t - s.throw_at < 0.2) return {"candle_imp_attack", t - s.throw_at < 0.1 ? 5 : 6, FoeLooks::IMP_FEET, 0};
      // ph shifts the cycle, so imps with different values do not step in unison.
      return {"candle_imp_idle", wrap(frame_of(t * 6 + ph), 4), FoeLooks::IMP_FEET, 0};
    }
    case RoomKind::Moth: {
      const double lift = k.moth.lift + nearest(trig::sin(t * 3 + ph) * 2);
      // The dash is timed by distance covered, not by the clock: with half of reach behind it, 1.5
      // floors to 1 and frame 5 shows. It flies 4 px below the resting lift, without the bob.
      if (s.dash_at >= 0)
        return {"lantern_moth_swoop", 4 + std::clamp(frame_of(over(s.went, k.moth.reach) * 3), 0, 2), FoeLooks::MOTH_BOTTOM,
                k.moth.lift - 4};
      if (s.wind_at >= 0)
        return {"lantern_moth_swoop", std::clamp(frame_of(over(t - s.wind_at, k.moth.wind) * 4), 0, 3),
                FoeLooks::MOTH_BOTTOM, lift};
      return {"lantern_moth_fly", wrap(frame_of(t * 10 + ph * 3), 4), FoeLooks::MOTH_BOTTOM, lift};
    }
    case RoomKind::Shade: {
      const double lift = k.shade.lift - nearest(trig::sin(t * 2.2 + ph) * 1.5);
      if (s.cast_at >= 0) {
        const double c = t - s.cast_at;
        // Frame 5 is the closing stage and holds until cast_at is cleared. Before it, frames 0 to
        // 3 fill the charge, and frame 4 covers the first half of throw_t.
        int f = 5;
        if (c < k.shade.charge)
          f = std::clamp(frame_of(over(c, k.shade.charge) * 4), 0, 3);
        else if (c < k.shade.charge + k.shade.throw_t / 2)
          f = 4;
        return {"hooded_shade_cast", f, FoeLooks::SHADE_BOTTOM, lift};
      }
      return {"hooded_shade_float", wrap(frame_of(t * 5 + ph * 2), 4), FoeLooks::SHADE_BOTTOM, lift};
    }
    case RoomKind::Urn: {
      if (s.jump_at >= 0) {
        if (t - s.jump_at < k.urn.crouch) return {"urn_mimic_hop", 5, FoeLooks::URN_BOTTOM, s.air};
        // Flight progress counts from the end of the crouch, so the first half of jt shows frame 2
        // and the second half frame 1, while s.air supplies the height.
        const double j = over(t - s.jump_at - k.urn.crouch, s.jt);
        return {"urn_mimic_hop", j < 0.5 ? 2 : 1, FoeLooks::URN_BOTTOM, s.air};
      }
      const double l = t - s.land_at;
      // The landing splits k.urn.land evenly between frames 4 and 6 before the idle cycle resumes.
      if (l < k.urn.land) return {"urn_mimic_hop", l < k.urn.land / 2 ? 4 : 6, FoeLooks::URN_BOTTOM, 0};
      return {"urn_mimic_idle", wrap(frame_of(t * 6 + ph), 4), FoeLooks::URN_BOTTOM, 0};
    }
    // Rats and ghosts have no strip here: draw sends them to draw_critter before it asks for a
    // pose.
    default: return {"", 0, 0, 0};
  }
}

// ---------------------------------------------------------------- bodies

namespace {

void shadow(Canvas& c, double x, double y, int w, double a) {
  // w / 2 is an integer division, so an even width keeps the shadow centred on x. The second row
  // is 2 px narrower and fainter, which rounds the shape.
  rect(c, x - w / 2, y, w, 1, SHADOW_C.alpha(0.35 * a));
  rect(c, x - w / 2 + 1, y + 1, w - 2, 1, SHADOW_C.alpha(0.25 * a));
}

// A frame of a strip, when the strip has it.
bool has_frame(const Texture& t, int f) { return f >= 0 && (f + 1) * FoeLooks::FRAME <= t.width(); }

}  // namespace

void Foes::draw(WorldView& view, const Enemy& e) {
  Canvas& c = view.canvas();
  const RoomFoe& s = e.cs;
  if (s.boss || s.minion) return;  // the boss draws its own
  // A forming foe shows only the swirl: no body, bar or wake mark.
  if (forming(e)) {
    draw_forming(c, e, view.cam());
    return;
  }
  // Rounded once, with body, shadow and bar all placed from it, so they cannot drift apart by a
  // pixel as the camera moves.
  const Vec2 at = nearest(s.f - view.cam());
  // These four kinds leave here, so they get neither a health bar nor a wake mark.
  if (s.kind == RoomKind::Rat || s.kind == RoomKind::Ghost || s.kind == RoomKind::RatMean ||
      s.kind == RoomKind::GhostMean) {
    draw_critter(c, e, at);
    return;
  }
  const Pose p = pose(e);
  FoeLooks& lk = looks();
  const Texture* plain = lk.sheet(p.sheet);
  if (!plain) return;
  // The plain sheet stays at hand for two uses: it stands in when there is no elite recolour, and
  // it supplies the white flash.
  const Texture* sheet = s.elite ? lk.elite(p.sheet) : plain;
  if (!sheet) sheet = plain;
  // Puts the sheet's feet row on the floor, then raises it: with at.y 100, bottom 30 and lift 12,
  // the frame's top is at 58.
  const double top = at.y - p.bottom - nearest(p.lift);
  double alpha = s.asleep() ? 0.75 : 1.0;
  if (s.kind == RoomKind::Shade) {
    if (s.vis <= 0) return;
    alpha *= std::clamp(s.vis, 0.0, 1.0);
  }
  // Only the floating kinds get a shadow. It stays at floor level whatever the lift, and is drawn
  // first so the body covers it.
  if (s.kind == RoomKind::Moth || s.kind == RoomKind::Shade) shadow(c, at.x, at.y - 1, 10, alpha);
  // The strips face left, since a positive face means right.
  const bool mirror = s.face > 0;
  const int F = FoeLooks::FRAME;
  // A frame past the end of the strip is reported to the looks instead of being read from outside
  // the texture.
  if (has_frame(*sheet, p.frame)) {
    const IRect src{p.frame * F, 0, F, F};
    c.texture_region(*sheet, src, Vec2{at.x - 16, top}, {.mirror = mirror, .modulate = Color{}.alpha(alpha)});
    if (e.flash > 0)
      c.texture_region(plain->white_texture(), src, Vec2{at.x - 16, top},
                       {.mirror = mirror, .modulate = Color{}.alpha(alpha)});
  } else {
    lk.missing_frame(p.sheet, p.frame);
  }
  // A shade that is partly faded shows its body but no bar or wake mark.
  if (s.kind == RoomKind::Shade && s.vis < 1) return;
  // The bar over the head, and the wake mark over the bar.
  const int w = s.kind == RoomKind::Urn ? 16 : 14;
  const double bx = at.x - w / 2, by = top + 2;
  // A maximum of zero gives an empty bar, and the clamp keeps health above the maximum from
  // running past the backing.
  const double share = s.max > 0 ? clamp01(e.hp / s.max) : 0.0;
  rect(c, bx - 1, by - 1, w + 2, 4, BAR_BACK);
  // Whole pixels only: half health on a 14 px bar fills 7, and a share under 1/28 rounds to
  // nothing although the foe still lives.
  const double fill = nearest(w * share);
  if (fill > 0) rect(c, bx, by, fill, 2, s.elite ? kit::GOLD : kit::BLOOD);
  // The mark, a 3 px stroke over a single dot, stays for 0.6 s after waking and rises 2 px during
  // the first 0.12 s.
  if (s.awake >= 0 && cat.t - s.awake < 0.6) {
    const double k = clamp01((cat.t - s.awake) / 0.12);
    const double my = by - 6 - nearest(2 * k);
    rect(c, at.x - 1, my - 1, 3, 6, kit::DARK);
    rect(c, at.x, my, 1, 3, kit::BLOOD);
    rect(c, at.x, my + 4, 1, 1, kit::BLOOD);
  }
}

void Foes::draw_critter(Canvas& c, const Enemy& e, Vec2 at) {
  const RoomFoe& s = e.cs;
  const bool rat = s.kind == RoomKind::Rat || s.kind == RoomKind::RatMean;
  const bool mean = s.kind == RoomKind::RatMean || s.kind == RoomKind::GhostMean;
  FoeLooks& lk = looks();
  const std::string_view name = rat ? "mouse" : "wisp";
  const Texture* t = mean ? lk.mean(name) : lk.store(name);
  if (!t || t->empty()) return;
  double lift = 0;
  const double tt = cat.t;
  // A moving rat hops 1 px on every other step, twelve steps a second; a standing one stays down.
  // Ghosts bob around a hover height of 5 px, or 6 for the mean kind.
  if (rat)
    lift = s.moving && wrap(frame_of(tt * 12 + s.ph), 2) == 1 ? 1 : 0;
  else
    lift = (mean ? 6 : 5) + nearest(trig::sin(tt * 2.4 + s.ph) * 1.5);
  const Vec2 pos{at.x - std::floor(t->width() / 2.0), at.y - lift - t->height()};
  shadow(c, at.x, at.y - 1, rat ? 8 : 6, 1.0);
  // The mouse picture faces right and the wisp left, so their mirror tests are opposite.
  const bool mirror = rat ? s.face < 0 : s.face > 0;
  const double alpha = rat ? 1.0 : 0.85;
  c.texture(*t, pos, {.mirror = mirror, .modulate = Color{}.alpha(alpha)});
  if (e.flash > 0)
    if (const Texture* w = lk.store_white(name)) c.texture(*w, pos, {.mirror = mirror});
}

// ---------------------------------------------------------------- forming

void Foes::draw_forming(Canvas& c, const Enemy& e, Vec2 cam) {
  const RoomFoe& s = e.cs;
  const double k = clamp01((cat.t - s.form_at) / FORM);
  const Vec2 at = nearest(s.f - cam);
  const FoeLooks::Cloud* cloud = looks().forming(s.kind);
  // Without a cloud for this kind, the shrinking ring below is still drawn.
  if (cloud) {
    Vec2 tl;
    bool mirror = false;
    if (s.kind == RoomKind::Imp) {
      tl = at - Vec2{16, 28};
      mirror = s.face > 0;
    } else {
      // The mean ghost's cloud sits 6 px up to match its hover height in draw_critter, so the body
      // does not jump when forming ends.
      tl = Vec2{at.x - std::floor(cloud->w / 2.0), at.y - cloud->h - (s.kind == RoomKind::GhostMean ? 6 : 0)};
    }
    for (std::size_t i = 0; i < cloud->px.size(); ++i) {
      const FoeLooks::Cloud::Px& q = cloud->px[i];
      const double fi = static_cast<double>(i);
      // Each pixel starts after its own delay. The hash takes only the index and ph, so the delay
      // stays the same from frame to frame.
      const double delay = Game::hash2(fi * 3.7 + s.ph, 0.5) * 0.45;
      // Ease-out over the time left after the delay: with k 0.6 and delay 0.2, half that time has
      // passed and p is 1 - 0.125 = 0.875. At k = 1 every pixel has p = 1, whatever its delay.
      const double p = 1 - std::pow(1 - clamp01((k - delay) / (1 - delay)), 3);
      // The angle turns by 2.5 radians as p goes to 1 while the distance d shrinks to 0, so pixels
      // spiral in and end exactly on their place in the picture.
      const double a = Game::hash2(fi * 1.3 + s.ph * 7, 1.5) * 2 * PI + (1 - p) * 2.5;
      const double d = (1 - p) * (14 + Game::hash2(fi * 5.1, 2.5) * 22);
      const double px = tl.x + (mirror ? cloud->w - 1 - q.x : q.x) + trig::cos(a) * d;
      const double py = tl.y + q.y + trig::sin(a) * d * 0.8;
      rect(c, nearest(px), nearest(py), 1, 1, q.col.alpha(0.55 + 0.45 * p));
    }
  }
  // The ring closes from 26 px to 4 px, passing 15 halfway, and fades out as it does.
  const double r = nearest(4 + (1 - k) * 22);
  const Color ring = FORM_RING.alpha(0.5 * (1 - k));
  for (int j = 0; j < 24; ++j) {
    const double a = j / 24.0 * 2 * PI;
    rect(c, nearest(at.x + trig::cos(a) * r), nearest(at.y - 12 + trig::sin(a) * r * 0.8), 1, 1, ring);
  }
}

// ---------------------------------------------------------------- corpses and shots

void Foes::sort_items(std::vector<SortItem>& out) {
  // The callbacks keep an index and read the vector when they run, so corpses and bolts must not
  // be erased or reordered between sorting and drawing.
  for (std::size_t i = 0; i < corpses.size(); ++i)
    out.push_back({corpses[i].f - Vec2{0, 14}, [this, i](WorldView& w) { draw_corpse(w.canvas(), corpses[i], w.cam()); }});
  for (std::size_t i = 0; i < bolts.size(); ++i)
    if (!bolts[i].dead)
      out.push_back({bolts[i].p - Vec2{0, 8}, [this, i](WorldView& w) { draw_bolt(w.canvas(), bolts[i], w.cam()); }});
}

void Foes::draw_corpse(Canvas& c, const Corpse& cp, Vec2 cam) {
  const FoeLooks::Death* d = FoeLooks::death(cp.kind);
  if (!d) return;
  FoeLooks& lk = looks();
  const Texture* sheet = cp.elite ? lk.elite(d->sheet) : lk.sheet(d->sheet);
  if (!sheet) return;
  const int n = sheet->width() / FoeLooks::FRAME;
  // A sheet narrower than one frame would give the clamp below an upper limit of -1, under its
  // lower one, which std::clamp does not allow.
  if (n <= 0) {
    lk.missing_frame(d->sheet, 0);
    return;
  }
  // k passes 1 once the animation is over; the frame then stays on the last one while the remains
  // fade.
  const double k = (cat.t - cp.t) / d->seconds;
  const int frame = std::clamp(frame_of(k * n), 0, n - 1);
  // A body killed in the air drops to the floor by the time k reaches d->fall: with lift 12 and
  // fall 0.5, it is 6 px up at k 0.25.
  const double sink = nearest(cp.lift * std::max(0.0, 1 - over(k, d->fall)));
  // The fade starts only after the animation and lasts REMAINS_T, so alpha is 0.5 at 0.7 s past
  // the end.
  const double alpha = k <= 1 ? 1.0 : 1 - (cat.t - cp.t - d->seconds) / REMAINS_T;
  if (!(alpha > 0)) return;
  const Vec2 at = nearest(cp.f - cam) - Vec2{16, d->bottom + sink};
  c.texture_region(*sheet, IRect{frame * FoeLooks::FRAME, 0, FoeLooks::FRAME, FoeLooks::FRAME}, at,
                   {.mirror = cp.face > 0, .modulate = Color{}.alpha(std::min(1.0, alpha))});
}

void Foes::draw_bolt(Canvas& c, const Bolt& b, Vec2 cam) {
  const Vec2 at = nearest(b.p - cam);
  const double l = b.v.length();
  // A unit vector against the flight. A shot with no speed gets zero instead of a division by
  // zero, and its trail lies under its head.
  const Vec2 back = l > 0 ? b.v / -l : Vec2{0, 0};
  const bool orb = b.kind == Bolt::Kind::Orb;
  const int trail = orb ? 4 : 3;
  const Color col = orb ? ORB : EMBER;
  for (int i = trail; i >= 1; --i) {
    const Vec2 p = nearest(at + back * (i * 3.0));
    // The trail thins with distance: alpha is 0.55 for the nearest dot and 0.1 for an orb's
    // fourth.
    rect(c, p.x, p.y, 1, 1, col.alpha(0.7 - 0.15 * i));
  }
  if (orb) {
    rect(c, at.x - 1, at.y - 2, 3, 5, kit::DARK.alpha(0.6));
    rect(c, at.x - 2, at.y - 1, 5, 3, kit::DARK.alpha(0.6));
    rect(c, at.x - 1, at.y - 1, 3, 3, ORB);
    rect(c, at.x - 1, at.y - 1, 1, 1, ORB_CORE);
  } else {
    rect(c, at.x - 1, at.y - 1, 2, 2, EMBER);
    rect(c, at.x - 1, at.y - 1, 1, 1, EMBER_CORE);
  }
}

// ---------------------------------------------------------------- the floor

namespace {

// A ring of dots lying flat on the floor.
void ring(Canvas& c, Vec2 at, double r, Color col) {
  // Written as a negation so that a NaN radius is refused too.
  if (!(r > 0) || !std::isfinite(r)) return;
  // About two dots per pixel of radius, at least 16; capping the radius at 4096 bounds the loop at
  // 8192 dots.
  const int n = std::max(16, static_cast<int>(nearest(2 * std::min(r, 4096.0))));
  for (int j = 0; j < n; ++j) {
    const double a = static_cast<double>(j) / n * 2 * PI;
    rect(c, nearest(at.x + trig::cos(a) * r), nearest(at.y + trig::sin(a) * r * 0.55), 2, 1, col);
  }
}

}  // namespace

void Foes::draw_floor(Canvas& c, RoomDrawing* boss) {
  const Vec2 cam = cat.game.cam;
  const double t = cat.t;
  const FoeTunes& k = cat.data.tunes;
  for (const auto& ep : cat.game.enemies) {
    const Enemy& e = *ep;
    if (!e.custom || e.dead || e.cs.boss || e.cs.minion || e.cs.room != cat.room || forming(e)) continue;
    const RoomFoe& s = e.cs;
    const Vec2 f = s.f - cam;
    if (s.kind == RoomKind::Imp && s.aim_at >= 0) {
      // The aim line starts 9 px out on the side the imp faces and 8 px above its feet.
      const Vec2 hand = f + Vec2{9.0 * s.face, -8};
      const Vec2 to = s.tgt - cam - hand;
      const double len = to.length();
      // An imp aiming at its own hand has no direction, and d / len would divide by zero.
      if (len > 0) {
        const Color col = AIM.alpha(0.2 + 0.55 * clamp01(over(t - s.aim_at, k.imp.aim)));
        for (double d = 8; d <= std::min(len, 160.0); d += 7) {
          const Vec2 p = nearest(hand + to * (d / len));
          rect(c, p.x, p.y, 1, 1, col);
        }
      }
    } else if (s.kind == RoomKind::Moth && s.wind_at >= 0) {
      const Color col = DASH.alpha(0.25 + 0.5 * clamp01(over(t - s.wind_at, k.moth.wind)));
      // Shows the dash path along s.dir during the wind-up. The cap keeps a huge tuned reach from
      // making the loop run long.
      for (double d = 10; d <= std::min(k.moth.reach, 2000.0); d += 6) {
        const Vec2 p = nearest(f + s.dir * d);
        rect(c, p.x, p.y, 2, 1, col);
      }
    } else if (s.kind == RoomKind::Urn && s.jump_at >= 0 && s.big) {
      // Only big jumps are announced. The ring lies where the urn will land, with radius
      // k.urn.slam, and is brightest at touchdown, when crouch and flight are both over.
      ring(c, nearest(s.f1 - cam), k.urn.slam, DASH.alpha(0.3 + 0.5 * clamp01(over(t - s.jump_at, k.urn.crouch + s.jt))));
    } else if (s.kind == RoomKind::Shade && s.blink_at >= 0 && s.to) {
      ring(c, nearest(*s.to - cam), 7, ORB.alpha(0.6));
    }
  }
  // Drawn between the two loops, so the boss's floor work covers the telegraphs and the slam marks
  // cover it.
  if (boss) boss->draw_floor(c);
  for (const Mark& m : marks) {
    // A mark lives half a second, widening from 0.4 of its radius to all of it as it fades: at
    // 0.25 s, a radius of 20 shows as 14 with alpha 0.4.
    const double mk = (t - m.t) / 0.5;
    if (!(mk >= 0 && mk <= 1)) continue;
    ring(c, nearest(m.p - cam), m.r * (0.4 + 0.6 * mk), m.col.alpha(0.8 * (1 - mk)));
  }
}

// ---------------------------------------------------------------- lights

namespace {

// A soft light: three additive discs, brightest at the centre.
void light(Canvas& c, Vec2 at, double r, Color col, double strength) {
  if (!(strength > 0) || !(r > 0)) return;
  const double rs[3] = {r, r * 0.6, r * 0.3};
  const double as[3] = {0.10, 0.14, 0.22};
  // The discs overlap, so at strength 1 the centre adds up to 0.46 and the rim gets 0.10.
  for (int i = 0; i < 3; ++i) {
    const int ri = static_cast<int>(nearest(rs[i]));
    if (ri < 1) continue;
    const Color cc = col.alpha(std::min(1.0, as[i] * strength));
    for (int row = -ri; row <= ri; ++row) {
      // Half the width of the disc at this row: radius 5 at row 3 gives 4, a strip 9 px wide.
      const int hw = static_cast<int>(std::floor(std::sqrt(static_cast<double>(ri * ri - row * row))));
      rect(c, at.x - hw, at.y + row, 2 * hw + 1, 1, cc);
    }
  }
}

}  // namespace

void Foes::draw_glows(Canvas& c) {
  const Vec2 cam = cat.game.cam;
  const double t = cat.t;
  FoeLooks& lk = looks();
  for (const auto& ep : cat.game.enemies) {
    const Enemy& e = *ep;
    if (!e.custom || e.dead || e.cs.boss || e.cs.minion || forming(e)) continue;
    const RoomFoe& s = e.cs;
    if (s.kind != RoomKind::Moth && s.kind != RoomKind::Shade && s.kind != RoomKind::Urn) continue;
    const Pose p = pose(e);
    // The same corner that draw uses for the sprite, rounding included, so lights stay on the
    // painted spots. A change to one must be made to the other.
    const Vec2 tl = nearest(s.f - cam) - Vec2{16, p.bottom + nearest(p.lift)};
    const bool mirror = s.face > 0;
    auto point = [&](FoeLooks::Points which) -> std::optional<Vec2> {
      auto q = lk.point(p.sheet, which, p.frame);
      if (!q) return std::nullopt;
      // Points are given for the unmirrored frame, so column 10 moves to 21 when the sprite is
      // flipped.
      return tl + Vec2{mirror ? 31.0 - q->x : q->x, q->y};
    };
    if (s.kind == RoomKind::Moth) {
      // The product of two sines at unrelated speeds gives an uneven flicker between 0.5 and 1.
      const double fl = 0.75 + 0.25 * trig::sin(t * 13 + s.ph * 5) * trig::sin(t * 7.3 + s.ph);
      if (auto q = point(FoeLooks::Points::MothLight))
        light(c, *q, 9, s.elite ? ELITE_LIGHT : LANTERN, fl);
    } else if (s.kind == RoomKind::Shade) {
      if (s.vis <= 0) continue;
      // The light fades with the body, so a vanishing shade does not leave its glow behind.
      const double fl = (0.8 + 0.2 * trig::sin(t * 9 + s.ph * 4)) * std::min(1.0, s.vis);
      const bool cast = s.cast_at >= 0;
      if (auto q = point(FoeLooks::Points::ShadeOrb))
        light(c, *q, 6 * (cast ? 1 + p.frame * 0.35 : 1.0), s.elite ? ELITE_LIGHT : SHADE_LIGHT, fl);
      if (auto q = point(FoeLooks::Points::ShadeEyes))
        light(c, *q, 3, SHADE_LIGHT, fl);
    } else {
      if (auto q = point(FoeLooks::Points::UrnEyes)) light(c, *q, 4, URN_LIGHT, 0.9);
    }
  }
  for (const Bolt& b : bolts) {
    if (b.dead) continue;
    const Vec2 at = nearest(b.p - cam);
    light(c, at, b.kind == Bolt::Kind::Orb ? 7 : 6, b.kind == Bolt::Kind::Orb ? SHADE_LIGHT : EMBER, 1.0);
  }
}

}  // namespace zint
