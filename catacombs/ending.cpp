/*
 * Plays the scene that follows the mourner's fall and closes the run: the room with its two lines
 * of text, the rising veil, the bright void, and the results card with its two buttons. One clock,
 * `e`, drives it all: `start` sets it to zero, `process` advances it, and the paint methods work
 * out their picture from `e`, the game clock and the times in `END`. `start` has to run first,
 * since it sets the game and catacombs pointers that the rest read. The run is banked when the
 * card comes up, and its result fills the card. A press on CONTINUE stores the current `e` in
 * `pick`, which turns the card's animation round and leads to `leave_for_next`; HOME leaves at
 * once through `go_home`.
 */
#include "catacombs/ending.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "catacombs/boss.h"
#include "catacombs/catacombs.h"
#include "engine/core/banned.h"
#include "engine/core/log.h"
#include "engine/gfx/canvas.h"
#include "engine/ui/tween.h"
#include "game/game.h"
#include "game/pixel_art.h"
#include "game/sound.h"
#include "hud/hud.h"
#include "kit/draw.h"

namespace zint {

namespace {
constexpr double PI = std::numbers::pi;
constexpr Color GHOST_LINE{0x18, 0x1c, 0x2e};
// Used both by `draw_veil` and by the sheet that opens `draw_void`. The two must match, or the
// change from room to void would show as a jump in colour.
constexpr Color VEIL{0xfb, 0xf8, 0xf4};
constexpr Color PALE{0xe8, 0xf0, 0xf8};
constexpr Color RING_BLUE{0xc8, 0xe0, 0xf0};
constexpr Color LAVENDER{0xd8, 0xd0, 0xf0};
constexpr std::string_view DEFAULT_TITLE = "assets/sprites/titles/catacombs.png";
constexpr double TEXT_TOP = Catacombs::TOP + 8;  // below the HUD band

// '#'/'.' glyphs of the card.
constexpr std::array<std::string_view, 9> CAT_SKULL = {"#.......#", "##.....##", "#########", "##.###.##",
                                                        "#..#.#..#", "#########", ".###.###.", "..#####..",
                                                        "..#.#.#.."};
constexpr std::array<std::string_view, 5> PAW_G = {"#.#.#", ".....", ".###.", "#####", ".###."};
constexpr std::array<std::string_view, 6> CHECK_G = {"........#", ".......##", "#.....##.", "##...##..",
                                                      ".##.##...", "..###...."};

// The easing helpers clamp their input first, so callers can pass times before a move starts or
// after it ends and get 0 or 1.
double ease_out(double x) { return ease::out_cubic(clamp01(x)); }
double ease_in(double x) {
  const double k = clamp01(x);
  return k * k * k;
}
double in_out(double x) { return ease::in_out_cubic(clamp01(x)); }
int near(double v) { return static_cast<int>(std::lround(v)); }

// Only the start of a press counts, so releases, moves and other mouse buttons do nothing here.
bool is_press(const InputEvent& ev) {
  if (ev.type == EventType::MouseDown) return ev.button == MouseButton::Left;
  return ev.type == EventType::TouchDown;
}

// A ring of dots, each one whole pixel.
void dot_ring(Canvas& c, Vec2 at, double r, int n, Color col) {
  for (int i = 0; i < n; ++i) {
    const double a = 2 * PI * i / n;
    c.fill_rect({std::round(at.x + std::cos(a) * r), std::round(at.y + std::sin(a) * r), 1, 1}, col);
  }
}

// A stone slab button: a dark rim, a lip, the face lit on its top edge.
void slab_button(Canvas& c, const BitmapFont& f, Rect r, std::string_view label, bool gold, double a) {
  const Color face = gold ? kit::CANDLE : kit::STONE_L, lip = gold ? kit::GOLD_DEEP : kit::STONE_D;
  const Color edge = gold ? kit::GOLD_LIGHT : kit::STONE_PALE, ink = gold ? kit::INK : LAVENDER;
  kit::octo(c, {r.x - 1, r.y - 1, r.w + 2, r.h + 2}, 3, kit::DARK.alpha(a));
  kit::octo(c, {r.x, r.y + 2, r.w, r.h - 2}, 2, lip.alpha(a));
  kit::octo(c, {r.x, r.y, r.w, r.h - 3}, 2, face.alpha(a));
  c.fill_rect({r.x + 3, r.y + 1, r.w - 6, 1}, edge.alpha(a));
  kit::text_centered(c, f, label, r.x + r.w / 2, r.y + r.h / 2 + 2, 9, ink.alpha(a), {.dy = 0});
}
}  // namespace

// ------------------------------------------------------------------ data

EndTune EndTune::from_json(const Json& s, std::string_view where) {
  // The values `t` starts with are the fallbacks: a key that fails the check below keeps its own
  // and costs only a warning, so a damaged table still gives a playable scene.
  EndTune t;
  struct Key {
    const char* name;
    double* v;
  };
  const Key keys[] = {{"snap", &t.snap},   {"line1", &t.line1}, {"line2", &t.line2},     {"wail", &t.wail},
                      {"veil", &t.veil},   {"veilFor", &t.veilFor}, {"card", &t.card}, {"fade", &t.fade},
                      {"pack", &t.pack},   {"glide", &t.glide}};
  for (const Key& k : keys) {
    const Json& v = jr::get(s, k.name);
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0 || v.get<double>() > 600) {
      log::warn("{}: END.{} is missing or not a time in 0..600 s; using {}", where, k.name, *k.v);
      continue;
    }
    *k.v = v.get<double>();
  }
  // The spans the scene divides by stay above zero, and its marks in order.
  constexpr double EPS = 0.05;
  // Raises a mark that comes before its lower bound. The calls below must keep their order, since
  // each bound uses marks already corrected: with veil 5, veilFor 2 and card 6, the card moves to
  // 7.
  auto at_least = [&](double& v, double lo, const char* name) {
    if (v >= lo) return;
    log::warn("{}: END.{} {} comes too soon; using {}", where, name, v, lo);
    v = lo;
  };
  at_least(t.snap, EPS, "snap");
  at_least(t.line2, t.line1, "line2");
  at_least(t.wail, t.line2 + EPS, "wail");
  at_least(t.veil, t.wail + EPS, "veil");
  at_least(t.veilFor, EPS, "veilFor");
  at_least(t.card, t.veil + t.veilFor, "card");
  at_least(t.pack, EPS, "pack");
  at_least(t.glide, EPS, "glide");
  // Each line falls back separately, and a longer one is cut to 64 bytes. At the 18 characters a
  // second of `draw_room`, a full line needs about 3.6 s to type out.
  const Json& lines = jr::array(s, "lines");
  for (std::size_t i = 0; i < t.lines.size(); ++i) {
    if (i < lines.size() && lines[i].is_string())
      t.lines[i] = lines[i].get<std::string>().substr(0, 64);
    else
      log::warn("{}: END.lines[{}] is missing; using \"{}\"", where, i, t.lines[i]);
  }
  return t;
}

// ------------------------------------------------------------------ life

Ending::Ending(const BitmapFont& f) : Control("Ending"), font(f) {
  set_full_rect();
  set_visible(false);
  // It takes every tap while it runs, but passes them on in a pause, so the
  // pause panel's RESUME stays reachable by touch.
  hit_test = [this](Vec2) { return active && g && g->state != Game::State::PAUSE; };
}

// Resets all the state of an earlier run, so the same object can play the scene again. It keeps
// plain pointers to `c` and its game, which must outlive the scene, and reads the times afresh at
// each start.
void Ending::start(Catacombs& c, Vec2 fall, std::vector<Vec2> copies) {
  cat = &c;
  g = &c.game;
  END = EndTune::from_json(jr::object(c.data.json, "END"), "data/catacombs.json");
  at = fall;
  ghosts = std::move(copies);
  e = 0;
  pick = -1;
  stats.reset();
  left = _left_for_next = false;
  active = true;
  if (g->hud) g->hud->_show_only("ending");
  set_visible(true);
  // A stage without a title picture, or with one that fails to load, gets the default. If that
  // fails too, `_title` is an empty texture, which `draw_card` checks for and leaves out.
  const std::string rel = g->stage.title.empty() ? std::string(DEFAULT_TITLE) : g->stage.title;
  std::optional<Texture> t = Texture::load_package(rel);
  if (!t && rel != DEFAULT_TITLE) t = Texture::load_package(DEFAULT_TITLE);
  _title = t ? std::move(*t) : Texture();
  g->joy.reset();
  Sound::music("");
  Sound::play("cry_mourning_bell");
}

// Only ends and hides the scene. The stats, the pick and the times stay as they were until the
// next `start`.
void Ending::stop() {
  active = false;
  set_visible(false);
}

// Gives an offset in whole pixels from the wail until 0.3 s after the veil sets out, and zero
// outside that span. The swing grows to 2 pixels over 0.2 s, so 0.1 s in it is 1 pixel. The axes
// use different rates so that the motion doesn't run along one line.
Vec2 Ending::shake() const {
  if (!active || !g || e < END.wail || e > END.veil + 0.3) return {};
  const double k = std::min(1.0, (e - END.wail) / 0.2);
  return {static_cast<double>(near(std::sin(g->clock * 61) * 2 * k)),
          static_cast<double>(near(std::cos(g->clock * 53) * 2 * k))};
}

// The moment the buttons come to rest: they are section 4 in `draw_card`, which starts `4 * GAP`
// after the landing and drops for `FALL`. If the section order or timing changes there, this must
// change with it.
double Ending::ready_at() const { return END.card + SC.LAND + 4 * SC.GAP + SC.FALL; }

// Takes one choice per run: `pick` blocks a second press after CONTINUE, and `go_home` clears
// `active`. Presses before the buttons have landed are dropped without a sound.
void Ending::press(std::string_view id) {
  if (!active || pick >= 0 || e < ready_at()) return;
  Sound::play("ui_tap");
  if (id == "cont")
    pick = e;
  else if (id == "home")
    go_home();
}

void Ending::process(double dt) {
  if (!active || !g) return;
  // Back in play after a pause that covered it.
  if (g->state == Game::State::PLAY && !visible() && g->hud) g->hud->_show_only("ending");
  // Returning before the clock moves freezes the scene for the length of the pause.
  if (g->state == Game::State::PAUSE) return;
  // The step is capped so that one long frame can't skip over parts of the scene.
  e += std::clamp(dt, 0.0, MAX_STEP);
  // `stats` doubles as the guard that banks the run only once, and `draw_card` shows no contents
  // until it is set.
  if (e >= END.card && !stats) {
    stats = g->finish_run(true);
    Sound::stinger("stinger_victory");
  }
  if (pick >= 0 && cont() > END.fade + LEAVE_AFTER && !_left_for_next) leave_for_next();
}

void Ending::leave_for_next() {
  // Set before anything else so that `process` can't come here twice for one press.
  _left_for_next = true;
  stop();
  const int n = static_cast<int>(jr::array(*g->stages_cfg, "stages").size());
  const int i = g->stage_index();
  // The last stage has no successor: with 5 stages and index 4, `next` is 4 again and that stage
  // is replayed. With an empty list `next` is -1, which the check below refuses.
  const int next = std::min(n - 1, i + 1);
  // Only into a stage the banking left open; else this stage again.
  if (next != i && next >= 0 && g->stage_open(next)) g->select_stage(next);
  if (g->hud) g->hud->refresh_home_stage();
  g->start_run();
}

// The immediate way out, with no closing animation. Of the two exits only this one sets `left`.
void Ending::go_home() {
  left = true;
  stop();
  g->reset();
  g->state = Game::State::TITLE;
  if (g->hud) g->hud->show_title();
}

// Answers true for every event, whether or not it hits a button. `button` gives x relative to the
// card but y relative to the whole control, so only x is shifted before the test.
bool Ending::gui_input(const InputEvent& ev, Vec2 local) {
  if (!is_press(ev)) return true;
  const Vec2 p{local.x - card_left(), local.y};
  for (std::string_view id : {"cont", "home"})
    if (button(id).contains(p)) press(id);
  return true;
}

// ------------------------------------------------------------------ layout

double Ending::card_left() const { return std::round((size().x - W0) / 2); }

// Before layout has given the control a height, the fixed `SC.y` stands in for the centred
// position.
double Ending::card_top() const { return size().y > 0 ? std::round((size().y - SC.h) / 2) : SC.y; }

// The resting place of a button, shared by the hit test and the drawing, so moving it here moves
// both. The drop animation is added only when drawing.
Rect Ending::button(std::string_view id) const {
  const double top = card_top();
  const double x = (W0 - BTN_W) / 2;
  return id == "cont" ? Rect{x, top + 204, BTN_W, BTN_H} : Rect{x, top + 236, BTN_W, BTN_H};
}

// Moves slowly at first and then rushes in, fading on the way: at half of `snap` the copy has
// covered 0.125 of the path and its alpha is 0.525. `alpha` may be null, and the tiny minimum
// keeps a zero `snap` from dividing by zero.
Vec2 Ending::glide_point(Vec2 from, Vec2 to, double e, double snap, double* alpha) {
  const double q = ease_in(e / std::max(1e-6, snap));
  if (alpha) *alpha = 0.6 * (1 - q);
  return from + (to - from) * q;
}

// ------------------------------------------------------------------ drawing

void Ending::paint(Canvas& c, double) {
  if (!active || !g || g->state == Game::State::PAUSE) return;
  // V is when the veil has fully covered the room. The room is drawn beneath it until then, and
  // the void begins under an opaque sheet of the same colour, which hides the switch.
  const double V = END.veil + END.veilFor;
  if (e < V) draw_room(c);
  if (e >= END.veil && e < V + 0.05) draw_veil(c);
  if (e >= V) draw_void(c);
}

// Draws text that flickers, with letters knocked a pixel up or down and strokes growing out of
// them. `k` scales how often and how strongly, and `seed` keeps the two lines from flickering
// alike.
void Ending::glitch_text(Canvas& c, std::string_view s, double cx, double y, Color col, double k, double seed) {
  // The random values depend on this tick, not on the frame, so the pattern holds for 1/14 s at
  // any frame rate and stands still whenever the game clock does.
  const double tick = std::floor(g->clock * 14);
  auto r = [&](double v) { return Game::hash2(v * 13.7 + tick * 3.1 + seed, 7.3); };
  const int w = kit::text_width(font, s, 9);
  const double x0 = std::round(cx - w / 2.0);
  if (r(1) < 0.35 * k) {
    const double gx = x0 + (r(2) < 0.5 ? -2 : 2), gy = y - (r(3) < 0.5 ? 1 : 0);
    c.text(font, s, {gx, gy}, 9, col.alpha(0.3 * col.a / 255.0));
  }
  double x = x0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const std::string_view ch = s.substr(i, 1);
    const int cw = kit::text_width(font, ch, 9) + 1;
    const double fi = static_cast<double>(i);
    double dy = 0;
    if (ch != " " && r(fi + 50) < 0.12 * k) dy = r(fi + 60) < 0.5 ? -1 : 1;
    c.text(font, ch, {x + 1, y + dy + 1}, 9, kit::DARK.alpha(col.a / 255.0));
    c.text(font, ch, {x, y + dy}, 9, col);
    if (ch != " " && ch != ".") {
      const double m = x + std::floor(r(fi + 70) * std::max(1, cw - 1));
      // The stroke count grows with `k`. At 1.25, the most the second line reaches, a hash of 0.5
      // gives three strokes upward, with alphas 0.85, 0.70 and 0.55.
      const int above = static_cast<int>(std::floor(r(fi + 80) * 5 * k));
      const int below = static_cast<int>(std::floor(r(fi + 90) * 4 * k));
      for (int u = 0; u < above; ++u) {
        const double len = 1 + std::floor(r(7 * fi + u + 100) * 6 * k);
        const double side = r(7 * fi + u + 150) < 0.5 ? -1 : 1;
        c.fill_rect({m + side, y - 9 - 2 * u - len, 1, len}, col.alpha((0.85 - 0.15 * u) * col.a / 255.0));
      }
      for (int d = 0; d < below; ++d) {
        const double len = 1 + std::floor(r(9 * fi + d + 200) * 5 * k);
        const double side = r(9 * fi + d + 250) < 0.5 ? -1 : 1;
        c.fill_rect({m + side, y + 2 + 2 * d, 1, len}, col.alpha((0.8 - 0.15 * d) * col.a / 255.0));
      }
    }
    x += cw;
  }
}

void Ending::draw_room(Canvas& c) {
  const Vec2 s = at - g->cam;
  const double L = jr::num(jr::object(cat->data.json, "MOURNER"), "lift", 12);
  const double H = Boss::MOURNER_HEM;
  const double clock = g->clock;
  // The copies glide into the place of her fall.
  if (e < END.snap)
    for (const Vec2& p : ghosts) {
      double a = 0;
      const Vec2 w = glide_point(p, at, e, END.snap, &a) - g->cam;
      cat->boss.outlined(c, "mourner_float", 0, 64, {std::round(w.x - 32), std::round(w.y - L - H)}, false,
                         GHOST_LINE, a);
    }
  // She rises 18 pixels in the first 1.2 s. The figure, the glow and the text follow `r`, while
  // the shadow stays on the floor.
  const double r = std::round(ease_out(e / 1.2) * 18);
  const double shiver = e < END.wail ? std::sin(clock * 40) * (e < 1.2 ? 1.0 : 0.6) : 0.0;
  // A dark shadow under a soft pale glow, drawn here rather than on the glow layer.
  for (int k = 3; k >= 1; --k) kit::disc(c, {std::round(s.x), std::round(s.y - L - r - 30)}, 8.0 * k, PALE.alpha(0.05));
  c.fill_rect({std::round(s.x - 10), std::round(s.y - 1), 20, 3}, kit::DARK.alpha(0.45));
  c.fill_rect({std::round(s.x - 7), std::round(s.y - 2), 14, 5}, kit::DARK.alpha(0.35));
  std::string_view sheet = "mourner_float";
  int frame = static_cast<int>(std::floor(clock * 7)) % 8;
  // Tested before the weeping pose, so the wail wins if the marks lie close together. Frames 0 to
  // 4 play once in the 0.4 s before the wail, then 5 and 6 alternate ten times a second.
  if (e >= END.wail - 0.4) {
    sheet = "mourner_wail";
    frame = e < END.wail ? std::min(4, static_cast<int>(std::floor((e - END.wail + 0.4) / 0.4 * 5)))
                         : 5 + static_cast<int>(std::floor(clock * 10)) % 2;
  } else if (e > END.snap && e < END.line2) {
    sheet = "mourner_weep";
    // Five frames in 0.4 s, then the last one holds: 0.2 s after the snap this gives frame 2.
    frame = std::min(4, static_cast<int>(std::floor((e - END.snap) / 0.4 * 5)));
  }
  const bool flash = e > END.snap && e < END.snap + 0.12;
  cat->boss.outlined(c, sheet, frame, 64, {std::round(s.x - 32 + shiver), std::round(s.y - L - r - H)}, false,
                     GHOST_LINE, 1.0, flash);
  // The two lines, above her head unless that runs into the HUD band.
  const double head = s.y - L - r - H + 4;
  const double t0 = head - 30 > TEXT_TOP ? head - 30 : s.y + 16;
  const double W = size().x;
  if (e >= END.line1) {
    const double band = 0.5 * clamp01((e - END.line1) / 0.3);
    c.fill_rect({0, std::round(t0 - 13), W, 30}, kit::DARK.alpha(band));
  }
  // Both lines grow more disturbed between the second line and the wail. `from_json` keeps those
  // marks at least 0.05 s apart, so the divisor stays above zero.
  const double grow = 0.5 * clamp01((e - END.line2) / (END.wail - END.line2));
  for (int i = 0; i < 2; ++i) {
    const double from = i == 1 ? END.line2 : END.line1;
    if (e < from) continue;
    const std::string& line = END.lines[static_cast<std::size_t>(i)];
    // Types 18 characters a second, so half a second shows 9. The check above keeps the time from
    // being negative before the cast to an unsigned type.
    const std::size_t n = std::min(line.size(), static_cast<std::size_t>(std::floor((e - from) * 18)));
    glitch_text(c, std::string_view(line).substr(0, n), W / 2, t0 + 13 * i, i == 1 ? kit::WHITE : LAVENDER,
                (i == 1 ? 0.75 : 0.45) + grow, 31.0 * i);
  }
  if (e >= END.wail) {
    // Four rings set out 45 pixels apart, widen by 150 pixels a second and start over at 220,
    // where they have faded out. One second in, their radii are 150, 195, 20 and 65. The dot count
    // grows with the radius so that wide rings don't thin out.
    for (int q = 0; q < 4; ++q) {
      const double R = std::fmod((e - END.wail) * 150 + 45 * q, 220);
      const double a = 1 - R / 220;
      const int n = std::max(16, static_cast<int>(2.2 * R));
      const Vec2 o{std::round(s.x), std::round(s.y - 40)};
      dot_ring(c, o, R, n, RING_BLUE.alpha(0.8 * a));
      dot_ring(c, o, R + 1, n, RING_BLUE.alpha(0.35 * a));
    }
    c.fill_rect({0, 0, W, size().y}, PALE.alpha(0.25 * clamp01((e - END.wail) / (END.veil - END.wail))));
  }
}

void Ending::draw_veil(Canvas& c) {
  const double W = size().x, Hh = size().y;
  const double k = ease_in((e - END.veil) / END.veilFor);
  // The extra 30 pixels at both ends hide the start and the finish. The wave stays within 7
  // pixels, so on a height of 520 the edge ends at 550 and the solid part reaches at least 537,
  // past the bottom.
  const int edge = near(-30 + k * (Hh + 60));
  for (int x = 0; x < static_cast<int>(W); x += 2) {
    const int wave = near(std::sin(x * 0.21 + e * 3) * 3 + std::sin(x * 0.07) * 4);
    const int solid = edge + wave - 6;
    if (solid > 0) c.fill_rect({static_cast<double>(x), 0, 2, static_cast<double>(solid)}, VEIL);
    // The ragged edge, continuing right where the solid part stops: four full rows, two with every
    // third cell missing, then four half-transparent rows with the same gaps.
    for (int j = -6; j <= 3; ++j) {
      if (j >= -2 && (x / 2 + j) % 3 == 0) continue;
      c.fill_rect({static_cast<double>(x), static_cast<double>(edge + wave + j), 2, 1}, VEIL.alpha(j >= 0 ? 0.5 : 1));
    }
  }
}

void Ending::draw_hero(Canvas& c) {
  const Texture& t = g->art->pip_idle;
  if (t.empty()) return;
  const double W = size().x, Hh = size().y, clock = g->clock;
  // 0 is the floating height in the void and 1 the place near the top, at y 55, that makes room
  // for the card. A pick runs it back down. On a height of 520 the path goes from 220 to 55.
  double glide = in_out((e - END.card) / 0.6);
  if (pick >= 0) glide *= 1 - in_out(cont() / END.glide);
  const double m = std::round(Hh * 220 / 520);
  const Vec2 p{std::round(W / 2 + std::sin(clock * 1.3) * 10),
               std::round(m + (55 - m) * glide + std::sin(clock * 2.1) * (6 - 2 * glide))};
  for (int k = 3; k >= 1; --k) kit::disc(c, p, 6.0 * k, kit::WHITE.alpha(0.08));
  // Tumbles in quarter turns, three a second, about the centre of the 32 pixel picture.
  const int turn = static_cast<int>(std::floor(clock * 3)) % 4;
  c.push_transform();
  c.translate(p);
  c.rotate(turn * PI / 2);
  c.texture_region(t, {0, 0, 32, 32}, {-16, -16});
  c.pop_transform();
}

void Ending::draw_void(Canvas& c) {
  const double W = size().x, Hh = size().y;
  const double V = END.veil + END.veilFor;
  const int n = static_cast<int>(std::ceil(Hh / 10));
  for (int i = 0; i < n; ++i) {
    const double k = static_cast<double>(i) / std::max(1, n - 1);
    const Color col{static_cast<std::uint8_t>(near(200 - 150 * k)), static_cast<std::uint8_t>(near(228 - 170 * k)),
                    static_cast<std::uint8_t>(near(240 - 150 * k)), 255};
    c.fill_rect({0, 10.0 * i, W, 10}, col);
  }
  auto rnd = [](double v) { return Game::hash2(v, 7.3); };
  for (int i = 0; i < 26; ++i) {
    const double speed = 120 + rnd(i) * 180;
    const double x = std::floor(rnd(i + 40) * W);
    // Streaks rise and start again at the bottom. The 40 extra pixels let even the longest, 20
    // pixels, leave the top completely before it wraps.
    const double y = Hh - std::fmod(g->clock * speed + rnd(i + 80) * Hh, Hh + 40);
    c.fill_rect({x, std::round(y), 1, std::round(6 + rnd(i + 9) * 14)}, kit::WHITE.alpha(0.25 + rnd(i + 3) * 0.35));
  }
  // Drawn behind the card while it waits for a choice; after a pick he is drawn further down
  // instead, above the card but beneath the fade to dark.
  if (pick < 0) draw_hero(c);
  c.fill_rect({0, 0, W, Hh}, VEIL.alpha(1 - clamp01((e - V) / 0.6)));
  if (e > END.card && (pick < 0 || cont() < END.pack)) {
    const double dim = 0.35 * clamp01((e - END.card) / 0.15) * (pick < 0 ? 1 : 1 - clamp01(cont() / END.pack));
    c.fill_rect({0, 0, W, Hh}, kit::DARK.alpha(dim));
    draw_card(c);
  }
  if (pick >= 0) {
    draw_hero(c);
    c.fill_rect({0, 0, W, Hh}, kit::DARK.alpha(clamp01((cont() - END.fade) / 0.8)));
  }
}

void Ending::draw_card(Canvas& c) {
  const double s = e - END.card, cn = cont();
  // The card appears in two stages: `grow` widens a closed bar of bricks from 0.05 to 0.21 s, then
  // `open` pulls it apart from 0.25 to 0.67 s, going slightly past full size before it settles.
  double grow = ease_out((s - 0.05) / 0.16);
  double open = s >= 0.25 ? ease::back_out(clamp01((s - 0.25) / 0.42)) : 0;
  // After a pick the same two values run backwards, timed from the press: the frame shuts between
  // 0.18 and 0.36 s, then the bar shrinks away between 0.4 and 0.48 s.
  if (pick >= 0) {
    open = 1 - ease_in((cn - 0.18) / 0.18);
    grow = 1 - ease_in((cn - 0.4) / 0.08);
  }
  if (grow <= 0) return;
  const double x0 = card_left(), top = card_top(), mid = top + SC.h / 2;
  double shake_y = 0;
  if (pick < 0 && s >= SC.LAND && s < SC.LAND + 0.15) shake_y = std::round(std::sin(s * 80) * 2 * (1 - (s - SC.LAND) / 0.15));
  c.push_transform();
  c.translate({x0, shake_y});
  const double fx = (W0 - SC.FW) / 2;
  // Lays courses 4 pixels high, with odd ones shifted by half a brick. Bricks and the last course
  // are clipped to the rectangle, so any size works: the 14 pixel bar gets courses of 4, 4, 4 and
  // 2. The dark ground shows through as the upright joints.
  auto bricks = [&](Rect r) {
    c.fill_rect({r.x - 1, r.y - 1, r.w + 2, r.h + 2}, kit::DARK);
    for (double y = r.y; y < r.y + r.h; y += 4) {
      const double h = std::min(4.0, r.y + r.h - y);
      const int row = static_cast<int>((y - r.y) / 4);
      for (double x = r.x - (row % 2) * 6; x < r.x + r.w; x += 12) {
        const double bx = std::max(x, r.x), bw = std::min(x + 11, r.x + r.w) - bx;
        if (bw <= 0) continue;
        const bool light = (static_cast<int>(x / 12) + row) % 2 == 0;
        c.fill_rect({bx, y, bw, h - 1}, light ? kit::STONE_L : kit::STONE_EDGE);
        c.fill_rect({bx, y, bw, 1}, light ? kit::STONE_PALE : kit::STONE_L);
      }
      c.fill_rect({r.x, y + h - 1, r.w, 1}, kit::MORTAR);
    }
  };
  auto crest = [&](double y) {
    kit::octo(c, {W0 / 2 - 10, y - 7, 20, 14}, 3, kit::DARK);
    kit::octo(c, {W0 / 2 - 9, y - 6, 18, 12}, 2, kit::STONE_L);
    kit::glyph(c, CAT_SKULL, {W0 / 2 - 4, y - 4}, kit::BONE);
  };
  if (open <= 0) {
    const double w = std::max(2.0, std::round(SC.FW * grow));
    bricks({std::round(W0 / 2 - w / 2), mid - 7, w, 14});
    if (grow >= 1) {
      crest(mid - 7);
      crest(mid + 7);
    }
    c.pop_transform();
    return;
  }
  const double h = std::round(14 + 280 * open);
  const Rect f{fx, std::round(mid - h / 2), SC.FW, h};
  bricks(f);
  const Rect in{f.x + SC.B, f.y + SC.B, f.w - 2 * SC.B, f.h - 2 * SC.B};
  // While the frame is barely open, its borders take up the whole height and the inner size can be
  // negative, so the panel waits.
  if (in.h > 2) {
    c.fill_rect(in, kit::GOLD_DEEP);
    c.fill_rect({in.x + 1, in.y + 1, in.w - 2, in.h - 2}, kit::STONE_DEEP);
    c.fill_rect({in.x + 2, in.y + 2, in.w - 4, 1}, kit::STONE_D);
  }
  // Candles on the top edge, lit from 0.72 s, the second 0.08 s later.
  for (int k = 0; k < 2; ++k) {
    const double cx = k == 0 ? f.x + 24 : f.x + f.w - 28, lit_at = 0.72 + 0.08 * k;
    c.fill_rect({cx - 1, f.y - 9, 6, 9}, kit::DARK);
    c.fill_rect({cx, f.y - 8, 4, 8}, kit::CREAM);
    c.fill_rect({cx + 3, f.y - 8, 1, 8}, kit::DIM);
    if (pick < 0 && s >= lit_at - 0.06 && s < lit_at) c.fill_rect({cx + 1, f.y - 11, 2, 1}, kit::GOLD_LIGHT);
    if (s >= lit_at || pick >= 0) {
      const double flick = static_cast<int>(std::floor(g->clock * 8 + k)) % 2;
      c.fill_rect({cx + 1, f.y - 13 - flick, 2, 4 + flick}, kit::CANDLE);
      c.fill_rect({cx + 1, f.y - 11, 2, 2}, kit::GOLD_LIGHT);
    }
  }
  crest(f.y);
  crest(f.y + f.h);
  // Dust puffing out of both bottom corners as it lands.
  if (pick < 0 && s >= SC.LAND && s < SC.LAND + 0.33) {
    const double d = (s - SC.LAND) / 0.33;
    for (int k = 0; k < 5; ++k)
      for (int side : {-1, 1}) {
        const double bx = side < 0 ? f.x : f.x + f.w;
        c.fill_rect({std::round(bx + side * (3 + k * 4) * d), std::round(f.y + f.h - 2 - k * 2 * d), 2, 2},
                    kit::STONE_PALE.alpha(1 - d));
      }
  }
  // The contents wait until the frame is all but open, and they vanish as soon as it starts to
  // close noticeably.
  if (open >= 0.97 && stats) {
    const Json& st = *stats;
    // Times one block of the card: section i drops in at `LAND + i * GAP`. After a pick the blocks
    // rise 12 pixels and fade in reverse order, the buttons at once and the title block 0.12 s
    // later. The local `at` hides the member that holds the place of her fall.
    auto section = [&](int i, auto&& draw) {
      const double at = SC.LAND + i * SC.GAP;
      if (s < at) return;
      double dy = -SC.DROP * (1 - ease_out((s - at) / SC.FALL));
      double a = 1;
      if (pick >= 0) {
        const double k = clamp01((cn - (4 - i) * 0.03) / 0.12);
        dy = -12 * k;
        a = 1 - k;
      }
      if (a <= 0) return;
      draw(std::round(dy), a);
    };
    section(0, [&](double dy, double a) {
      const double y = top + 30 + dy;
      kit::text_centered(c, font, "LEVEL FINISHED", W0 / 2, y, 9, kit::GOLD_LIGHT.alpha(a), {.shadow = kit::DARK.alpha(a)});
      for (double ox : {-52.0, 48.0}) c.fill_rect({W0 / 2 + ox, y - 4, 4, 2}, kit::GOLD.alpha(a));
      if (!_title.empty())
        c.texture(_title, {std::round(W0 / 2 - _title.width() / 2.0), y + 6}, {.modulate = kit::WHITE.alpha(a)});
      const double dv = y + 36;
      c.fill_rect({in.x + 12, dv, in.w / 2 - 20, 1}, kit::ECTO.alpha(a * 0.7));
      c.fill_rect({W0 / 2 + 8, dv, in.w / 2 - 20, 1}, kit::ECTO.alpha(a * 0.7));
      kit::glyph(c, PAW_G, {W0 / 2 - 2, dv - 2}, kit::ECTO.alpha(a));
    });
    section(1, [&](double dy, double a) {
      // Counts from the moment this block has settled. Earned stars then light one after another,
      // at 0.15, 0.40 and 0.65 s, each with a glow that dies away in 0.3 s.
      const double k1 = s - SC.LAND - SC.GAP - SC.FALL;
      const Json& banked = jr::array(st, "banked");
      for (std::size_t i = 0; i < std::min<std::size_t>(3, g->stage.stars.size()); ++i) {
        const bool b = i < banked.size() && jr::as_bool(banked[i], false);
        const double lit_at = 0.15 + 0.25 * static_cast<double>(i);
        const bool lit = b && k1 >= lit_at;
        const double y = top + 82 + 18 * static_cast<double>(i) + dy;
        kit::star(c, {in.x + 14, y}, 1, lit ? "gold" : "empty",
                  {.glow = lit ? std::max(0.0, 1 - (k1 - lit_at) / 0.3) : 0, .alpha = a});
        // Three states: lit, earned but still waiting for its turn, and not earned. A missing
        // entry in `banked` counts as not earned.
        const Color name = lit ? kit::BONE : b ? kit::DIM : kit::STONE_PALE;
        kit::text(c, font, g->stage.stars[i].name, {in.x + 30, y + 8}, 9, name.alpha(a), kit::DARK.alpha(a));
      }
    });
    section(2, [&](double dy, double a) {
      const double y = top + 148 + dy;
      // Missing fields show as zero. Paws and bonus are added into one figure, so 40 and 10 read
      // "+50".
      const std::string texts[3] = {jr::str(st, "time", "0:00"), fmt::format("{}", jr::integer(st, "kills", 0)),
                                    fmt::format("+{}", jr::integer(st, "paws", 0) + jr::integer(st, "bonus", 0))};
      const char* icons[3] = {"stopwatch", "kills", "paw"};
      for (int k = 0; k < 3; ++k) {
        const double cx = in.x + in.w * (k + 0.5) / 3;
        const Texture* icon = g->art->find_icon(icons[k]);
        const int tw = kit::text_width(font, texts[k], 9), iw = icon ? icon->width() + 3 : 0;
        const double lx = std::round(cx - (tw + iw) / 2.0);
        if (icon) c.texture(*icon, {lx, std::round(y - icon->height() / 2.0 - 3)}, {.modulate = kit::WHITE.alpha(a)});
        kit::text(c, font, texts[k], {lx + iw, y}, 9, kit::BONE.alpha(a), kit::DARK.alpha(a));
      }
    });
    // Without an unlock this block is left out, but the buttons keep number 4 and their time, so
    // `ready_at` holds in both cases.
    if (jr::boolean(st, "unlocked", false))
      section(3, [&](double dy, double a) {
        const double y = top + 178 + dy;
        // The index counts from zero and the text names the following stage, so index 0 gives
        // "Level 2 unlocked!".
        const std::string text = fmt::format("Level {} unlocked!", g->stage_index() + 2);
        const int tw = kit::text_width(font, text, 9);
        const double lx = std::round(W0 / 2 - (tw + 12) / 2.0);
        kit::glyph(c, CHECK_G, {lx, y - 7}, kit::ECTO.alpha(a));
        kit::text(c, font, text, {lx + 12, y}, 9, kit::ECTO_PALE.alpha(a), kit::DARK.alpha(a));
        // Once the line has settled, a pale bar sweeps across it for 0.3 s, starting 10 pixels
        // left of the check mark and ending just beyond the text.
        const double k3 = s - SC.LAND - 3 * SC.GAP - SC.FALL;
        if (k3 > 0 && k3 < 0.3) {
          const double gx = lx - 10 + (tw + 32) * (k3 / 0.3);
          c.fill_rect({std::round(gx), y - 9, 3, 11}, kit::WHITE.alpha(0.5 * a));
        }
      });
    section(4, [&](double dy, double a) {
      for (std::string_view id : {"cont", "home"}) {
        Rect r = button(id);
        r.y += dy;
        slab_button(c, font, r, id == "cont" ? "CONTINUE" : "HOME", id == "cont", a);
      }
    });
  }
  c.pop_transform();
}

}  // namespace zint
