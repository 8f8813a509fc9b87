/*
 * Runs and draws the menu's stage-choosing page, whose entrance, input and pictures all hang on a
 * few clocks. process() advances those clocks, and the paint methods turn _entry into slide
 * offsets, _t into idle motion and _swap into the flash after a stage change. layout() works out
 * the resting rectangles whenever the size differs from _laid; hit tests use these, while painting
 * adds the entrance offsets to them. Taps go from gui_input() through hit_at() to start() or
 * browse(), and the accept key goes straight to start(). Browsing changes the game's stage through
 * StageChoice, and start() only emits start_pressed.
 */
#include "menus/home_screen.h"

#include <algorithm>
#include <cmath>

#include "engine/core/json_read.h"
#include "engine/core/text.h"
#include "engine/gfx/canvas.h"
#include "game/game.h"
#include "game/pixel_art.h"
#include "game/sound.h"
#include "menus/menu_backdrop.h"
#include "menus/menu_bar.h"
#include "menus/menu_kit.h"

namespace zint {

using namespace menu;

namespace {

constexpr std::array<std::string_view, 9> PADLOCK = {"..###..", ".#...#.", ".#...#.", "#######", "###.###",
                                                     "##...##", "###.###", "###.###", "#######"};
// The head points left; paint_arrow mirrors it for the right-hand button.
constexpr std::array<std::string_view, 7> ARROW = {"...#", "..##", ".###", "####", ".###", "..##", "...#"};
constexpr std::array<std::string_view, 7> PAW = {"..#.#..", ".#####.", "###.###", "#######", "#######",
                                                 ".#####.", "..#.#.."};
constexpr std::array<std::string_view, 5> SKULL = {".###.", "#####", "#.#.#", ".###.", ".#.#."};
constexpr std::array<std::string_view, 3> TWINKLE = {".#.", "###", ".#."};

// Each StageChoice lookup reads the list through here, so g.stages_cfg must be set before any of
// them is called.
const Json& stage_list(const Game& g) { return jr::array(*g.stages_cfg, "stages"); }

}  // namespace

// ============================================================= StageChoice

int StageChoice::count(const Game& g) { return static_cast<int>(stage_list(g).size()); }

int StageChoice::index(const Game& g) {
  const Json& list = stage_list(g);
  // The first entry with a matching id wins, so of two stages sharing an id the later one can
  // never be reported as current.
  for (std::size_t i = 0; i < list.size(); ++i)
    if (jr::str(list[i], "id", "") == g.stage.id) return static_cast<int>(i);
  return -1;
}

void StageChoice::select(Game& g, int i) {
  const Json& list = stage_list(g);
  // Leaving early for the current stage matters: without it, choosing the same stage again would
  // reset the run.
  if (i < 0 || static_cast<std::size_t>(i) >= list.size() || i == index(g)) return;
  // The stage is replaced before reset(), so the reset runs with the new stage in place.
  g.stage = StageDef::from_table(*g.stages_cfg, static_cast<std::size_t>(i));
  g.reset();
}

std::string StageChoice::name(const Game& g, int i) {
  const Json& list = stage_list(g);
  std::string n;
  // An index outside the list leaves n empty and so ends in the numbered form too. Index 2 without
  // a name gives "Level 3".
  if (i >= 0 && static_cast<std::size_t>(i) < list.size()) n = jr::str(list[static_cast<std::size_t>(i)], "name", "");
  return n.empty() ? cformat("Level %d", i + 1) : n;
}

// ================================================================ LogoAnim

int LogoAnim::frame_at(double time) {
  // fmod of an infinity or a NaN is NaN, which would match no step, so such times are answered
  // with the resting frame.
  if (!std::isfinite(time)) return 0;
  double m = std::fmod(time, LOOP);
  // fmod keeps the sign of its first argument; the added loop brings negative times back into
  // range.
  if (m < 0) m += LOOP;
  const double k = m / LOOP;
  int f = 0;
  // The last step that has begun wins, so TIMELINE must stay sorted by start. At time 2.0, k is
  // 2.0 / 4.8 = 0.417: the steps at 0.0 and 0.4 have begun, the one at 0.42 has not, and frame 1
  // is shown.
  for (const Step& s : TIMELINE)
    if (s.start <= k) f = s.frame;
  return f;
}

// One pixel up for the first half of each 1.6 s, level for the second. Three bobs fill one 4.8 s
// frame loop, so the two motions repeat together.
int LogoAnim::bob_at(double time) {
  if (!std::isfinite(time)) return 0;
  double m = std::fmod(time, 1.6);
  if (m < 0) m += 1.6;
  return m < 0.8 ? 1 : 0;
}

// ============================================================== HomeScreen

HomeScreen::HomeScreen() : Control("HomeScreen") {
  focusable = true;
  // Points are local to the control. The left and top edges count as inside, the right and bottom
  // ones do not.
  hit_test = [this](Vec2 p) { return on_tab && p.x >= 0 && p.y >= 0 && p.x < size().x && p.y < size().y; };
}

// Setting _entry back to 0 replays every slide, the landing dust and the button's shine, since all
// are timed by it. _t runs on, so the idle motion does not jump.
void HomeScreen::play_enter() {
  _entry = 0;
  _dust.clear();
}

// A new message replaces the one on show and starts its full life again; there is no queue.
void HomeScreen::show_toast(std::string_view text, Vec2 at) {
  _toast = text;
  _toast_life = TOAST_LIFE;
  _toast_at = at;
}

// Without a game the stage counts as open, so the card is drawn without its lock.
bool HomeScreen::stage_is_open() const {
  return !game || game->stage_open(StageChoice::index(*game));
}

// Places everything at rest, from the plaque down and from the tab bar up, with the card taking
// the space between. Without art the logo counts as 120 x 28, which gives a 148 x 46 plaque. The
// result stands until the size changes, so art and safe_top should be set before the first call.
void HomeScreen::layout() {
  _laid = size();
  const double W = size().x, H = size().y;
  const double cx = std::floor(W / 2);
  const int lw = art && !art->logotype.empty() ? art->logotype.width() : 120;
  const int lh = art && !art->logotype.empty() ? art->logotype.height() : 28;
  const double pw = lw + 28, ph = lh + 18;
  _plaque = {cx - std::floor(pw / 2), 50.0 + safe_top, pw, ph};
  const int fw = art && !art->pip_logo.empty() ? art->pip_logo.width() / LogoAnim::FRAMES : 40;
  const int fh = art && !art->pip_logo.empty() ? art->pip_logo.height() : 40;
  // The face's lowest 9 px lie behind the plaque, which is painted after it.
  _face = {cx - std::floor(fw / 2.0), _plaque.y - fh + 9, static_cast<double>(fw), static_cast<double>(fh)};
  const double bw = 168, bh = 38;
  _button = {cx - bw / 2, H - MenuTabs::BAR_H - 44 - bh, bw, bh};
  const double card_top = _plaque.y + _plaque.h + 24;
  // The 30 px between card and button hold the dots: 12 px of gap, 6 px of dots and 12 px of gap.
  const double card_bottom = _button.y - 30;
  // In a short view CARD_MIN_H wins over the space available, and the card then reaches below
  // card_bottom.
  _card = {cx - CARD_W / 2.0, card_top, static_cast<double>(CARD_W), std::max<double>(CARD_MIN_H, card_bottom - card_top)};
  _dots_y = _card.y + _card.h + 12;
  const double aw = 22, ah = 30;
  const double ay = std::round(_card.y + (_card.h - ah) / 2);
  _left = {_card.x - 10 - aw, ay, aw, ah};
  _right = {_card.x + _card.w + 10, ay, aw, ah};
}

Rect HomeScreen::dots_rect() const {
  const int n = game ? StageChoice::count(*game) : 0;
  // Three stages take 3 * 6 + 2 * 4 = 26 px. The test for zero keeps an empty list from giving a
  // width of -4.
  const double total = n > 0 ? n * 6.0 + (n - 1) * 4.0 : 0;
  return {std::floor(size().x / 2 - total / 2), _dots_y, total, 6};
}

namespace {
Rect grow(Rect r, double d) { return {r.x - d, r.y - d, r.w + 2 * d, r.h + 2 * d}; }
}  // namespace

// Tests the resting rectangles, each a few pixels larger than drawn, so a target answers at its
// final place even while it is still sliding in. The button is tested first and wins where the
// enlarged areas meet.
std::string HomeScreen::hit_at(Vec2 p) const {
  if (grow(_button, 4).contains(p)) return "button";
  if (grow(_left, 3).contains(p)) return "left";
  if (grow(_right, 3).contains(p)) return "right";
  return "";
}

// Throws seven specks from each lower corner of the plaque, outward and up; process() then pulls
// them down and removes them. It reads _plaque, so layout() must have run.
void HomeScreen::puff() {
  Rng& r = looks_rng();
  const int dy = plaque_offset();
  for (int side = 0; side < 2; ++side) {
    const double x = side == 0 ? _plaque.x + 8 : _plaque.x + _plaque.w - 8;
    const double y = _plaque.y + _plaque.h - 2 + dy;
    const double out = side == 0 ? -1 : 1;
    for (int i = 0; i < 7; ++i)
      _dust.push_back({{x + r.range(-6, 6), y}, {out * r.range(10, 40), -r.range(4, 22)}, r.range(0.4, 0.8)});
  }
}

// The plaque's vertical distance from rest, in whole pixels: a fall up to PLAQUE_LAND, then a
// damped bounce.
int HomeScreen::plaque_offset() const {
  const double s = _entry;
  if (s < PLAQUE_LAND) {
    const double gone = _plaque.y + _plaque.h + 12;
    // The fall waits 0.12 s and takes 0.30 s, ending just at PLAQUE_LAND (0.42). Squaring k makes
    // it speed up: at 0.27 s, k is 0.5 and three quarters of the way is still to go.
    const double k = clamp01((s - 0.12) / 0.30);
    return round_px(-gone * (1 - k * k));
  }
  const double u = s - PLAQUE_LAND;
  // The bounce starts at 0, so it joins the end of the fall without a jump. It dips about 2.3 px
  // at u = 0.067 and then fades; the max limits the upward swing to 1 px.
  return round_px(std::max(-1.0, 4 * std::exp(-7 * u) * std::sin(18 * u)));
}

void HomeScreen::process(double dt) {
  // This clock runs even while the screen is hidden, so a flash cut short by leaving is over on
  // return.
  _swap += raw(dt);
  if (!visible_in_tree()) return;
  // Must come before puff(), which takes its positions from _plaque.
  if (size() != _laid) layout();
  const double before = _entry;
  _t += raw(dt);
  _entry += capped(dt);
  // Comparing the time before and after the step fires the dust once per entrance, however long
  // the frame that crosses the landing was.
  if (before <= PLAQUE_LAND && _entry > PLAQUE_LAND) puff();
  if (_toast_life > 0) _toast_life = std::max(0.0, _toast_life - raw(dt));
  for (Speck& s : _dust) {
    s.vel.y += 40 * raw(dt);
    s.pos = s.pos + s.vel * raw(dt);
    s.life -= raw(dt);
  }
  std::erase_if(_dust, [](const Speck& s) { return s.life <= 0; });
}

void HomeScreen::start() {
  // Presses during the entrance are dropped, for the button and the accept key alike.
  if (!settled()) return;
  if (!game) return;
  if (!stage_is_open()) {
    Sound::play("ui_tap");
    // The index counts from 0 and level numbers from 1, so the index is already the number of the
    // level before. The third stage has index 2 and asks for level 2.
    show_toast(cformat("CLEAR LEVEL %d TO UNLOCK", StageChoice::index(*game)),
               {_card.x + _card.w / 2, _card.y + 34});
    return;
  }
  start_pressed.emit();
}

void HomeScreen::browse(int dir) {
  Sound::play("ui_tap");
  if (!game) return;
  // Any dir that is not negative steps right. When the current stage is not in the list (-1),
  // right leads to stage 0 and left falls out of range.
  const int i = StageChoice::index(*game) + (dir < 0 ? -1 : 1);
  if (i < 0 || i >= StageChoice::count(*game)) {
    if (dir > 0) show_toast("MORE LEVELS SOON", {_card.x + _card.w / 2, _card.y + 34});
    return;
  }
  // Locked stages can be chosen too, so that their card can be seen; start() is what holds them
  // back.
  StageChoice::select(*game, i);
  // The card's title is drawn from this copy, not from the game, so code that changes the stage by
  // another way has to set it as well.
  stage_name = StageChoice::name(*game, i);
  _swap = 0;
}

bool HomeScreen::gui_input(const InputEvent& e, Vec2 local) {
  // Events other than a primary press or release are left for others to handle.
  if (!primary(e) || !(e.is_press() || e.is_release())) return false;
  // The size may have changed since the last frame, and the hit test needs current rectangles.
  if (size() != _laid) layout();
  const std::string at = hit_at(local);
  if (e.is_press()) {
    // The remembered id also makes the arrow or button draw as held. A press on empty ground
    // stores "" and is still consumed.
    _pressed = at;
    return true;
  }
  const std::string was = _pressed;
  _pressed.clear();
  // A tap counts only when press and release meet the same target, so sliding off before letting
  // go cancels it.
  if (was.empty() || was != at) return true;
  if (at == "button") start();
  else browse(at == "left" ? -1 : 1);
  return true;
}

bool HomeScreen::unhandled_input(const InputEvent& e) {
  // Returning false here and below passes the event on. Once start() is called the key is
  // consumed, even if the start was refused.
  if (!visible_in_tree() || ui_action(e) != UiAction::Accept) return false;
  if (blocked && blocked()) return false;
  start();
  return true;
}

// ------------------------------------------------------------------ drawing

void HomeScreen::paint_face(Canvas& c, int dy, double a) {
  const double aw = away(_entry, CUE_FACE);
  if (aw > 0.98) return;
  // The offset points down, so the face rises from behind the plaque as aw falls to 0.
  const int lift = round_px(aw * 46);
  const double x = _face.x, y = _face.y + dy + lift - LogoAnim::bob_at(_t);
  if (art && !art->pip_logo.empty()) {
    const int fw = art->pip_logo.width() / LogoAnim::FRAMES;
    c.texture_region(art->pip_logo, {fw * LogoAnim::frame_at(_t), 0, fw, art->pip_logo.height()}, {x, y},
                     {.modulate = Color{255, 255, 255}.alpha(a)});
  }
  // Whiskers: two each side, out from the cheeks.
  const double wy = y + _face.h * 0.62;
  // The far whisker ends sit 4 px outside the face's box; the lower pair is a pixel shorter and
  // fainter.
  for (int s = 0; s < 2; ++s) {
    const double dir = s == 0 ? -1 : 1;
    const double ex = s == 0 ? x + 3 : x + _face.w - 3;
    c.fill_rect({dir < 0 ? ex - 7 : ex, wy, 7, 1}, BONE.alpha(a * 0.8));
    c.fill_rect({dir < 0 ? ex - 6 : ex + 1, wy + 3, 6, 1}, BONE.alpha(a * 0.6));
  }
}

void HomeScreen::paint_plaque(Canvas& c, int dy, double a) {
  const Rect r{_plaque.x, _plaque.y + dy, _plaque.w, _plaque.h};
  // The layers go from back to front: a 1 px dark rim, a 2 px lower lip, the light face and the
  // darker inset. Another order would cover the narrow edges.
  kit::octo(c, {r.x - 1, r.y - 1, r.w + 2, r.h + 4}, 4, DARK.alpha(a));
  kit::octo(c, {r.x, r.y, r.w, r.h + 2}, 3, STONE_DEEP.alpha(a));
  kit::octo(c, r, 3, STONE_L.alpha(a));
  kit::octo(c, {r.x + 2, r.y + 2, r.w - 4, r.h - 4}, 2, STONE_D.alpha(a));
  c.fill_rect({r.x + 3, r.y, r.w - 6, 1}, STONE_PALE.alpha(a));
  c.fill_rect({r.x, r.y + 3, 1, r.h - 6}, STONE_PALE.alpha(a * 0.7));
  // Rivets in the corners.
  for (const Vec2 p : {Vec2{r.x + 4, r.y + 4}, Vec2{r.x + r.w - 6, r.y + 4}, Vec2{r.x + 4, r.y + r.h - 6},
                       Vec2{r.x + r.w - 6, r.y + r.h - 6}}) {
    c.fill_rect({p.x, p.y, 2, 2}, STONE_EDGE.alpha(a));
    c.fill_rect({p.x, p.y, 1, 1}, STONE_PALE.alpha(a));
  }
  if (art && !art->logotype.empty())
    c.texture(art->logotype, {std::round(r.x + (r.w - art->logotype.width()) / 2), r.y + 7},
              {.modulate = Color{255, 255, 255}.alpha(a)});
  // The skull medallion under the plate.
  const Vec2 m{std::floor(r.x + r.w / 2), r.y + r.h + 2};
  // Each smaller disc leaves a 1 px ring of the one before it.
  disc(c, m, 6, DARK.alpha(a));
  disc(c, m, 5, GOLD_DEEP.alpha(a));
  disc(c, m, 4, GOLD.alpha(a));
  glyph(c, SKULL, {m.x - 2, m.y - 2}, INK.alpha(a));
  // The paws gripping the top edge.
  const double fa = away(_entry, CUE_FACE);
  if (fa < 0.2) {
    const int up = round_px(fa * 15);
    // The paws are 11 px wide, so the second 11 in the right-hand position gives both the same
    // inset from the face's sides.
    for (const double px : {_face.x + 11, _face.x + _face.w - 11 - 11}) {
      const Vec2 p{px, r.y - 4 - up};
      // The cream block that follows covers all but this glyph's bottom row, leaving two dark
      // pixels beneath the paw.
      glyph(c, PAW, {p.x + 2, p.y + 1}, DARK.alpha(a));
      kit::octo(c, {p.x, p.y, 11, 7}, 2, CREAM.alpha(a));
      c.fill_rect({p.x + 3, p.y + 6, 1, 1}, Color{0xd6, 0xc0, 0xae}.alpha(a));
      c.fill_rect({p.x + 7, p.y + 6, 1, 1}, Color{0xd6, 0xc0, 0xae}.alpha(a));
      c.fill_rect({p.x + 1, p.y, 9, 1}, WHITE.alpha(a));
    }
  }
}

// Returns null for a picture that is missing or empty. The failed load is stored too, so it is not
// tried again at every frame. Map nodes do not move, so a returned pointer stays valid while
// further sprites are loaded; paint_rooms_preview holds several at once.
const Texture* HomeScreen::room_sprite(std::string_view key) {
  auto it = _room_art.find(key);
  if (it == _room_art.end()) {
    const std::string rel = cformat("assets/sprites/%s.png", std::string(key));
    it = _room_art.emplace(std::string(key), Texture::load_package(rel)).first;
  }
  return it->second && !it->second->empty() ? &*it->second : nullptr;
}

void HomeScreen::paint_crypt_preview(Canvas& c, Rect in, double a) {
  // The stage's own look: its floor, props and puddles tinted as in play.
  const StageLook look = game ? game->stage.look : StageLook{};
  const Color floor = look.floor.alpha(a), props = look.props.alpha(a), water = look.puddles.alpha(a);
  if (art && !art->floor_tile.empty()) {
    c.tiled(art->floor_tile, in, {37, 11}, {.modulate = floor});
  } else {
    // No generated floor: plain flagstones in staggered courses.
    c.fill_rect(in, MORTAR.alpha(a));
    // Columns start at -1 to fill the 9 px gap that the shift of odd rows leaves at the left.
    // Stones running past the edges are cut by the clip paint_card sets.
    for (int row = 0; row * 14 < in.h; ++row)
      for (int col = -1; col * 18 < in.w; ++col) {
        const double x = in.x + col * 18 + (row % 2) * 9, y = in.y + row * 14;
        // A fixed mix of row and column, so a stone keeps its shade from frame to frame. Row 1,
        // column 2 gives 72 % 5 = 2, which is STONE_D. The cast comes before the remainder to keep
        // it from going negative at column -1.
        const unsigned h = static_cast<unsigned>(row * 31 + col * 17 + 7) % 5;
        const Color face = h == 0 ? STONE : (h < 3 ? STONE_D : STONE_DEEP);
        c.fill_rect({x + 1, y + 1, 16, 12}, face.alpha(a));
        c.fill_rect({x + 1, y + 1, 16, 1}, STONE_LIP.alpha(a * 0.8));
      }
  }
  const Vec2 base{std::floor(in.x + in.w / 2) - 1, std::floor(in.y + in.h * 0.56)};
  if (art) {
    // Floor details scattered on a fixed pattern, so the still never changes.
    const int rows = std::max(3, static_cast<int>(in.h / 34));
    for (int k = 0; k < rows * 3; ++k) {
      const double hx = std::fmod(std::sin(k * 12.9898) * 43758.5453, 1.0);
      // fmod can return a negative fraction here; adding 1 brings it into 0..1, and x then stays
      // between 4 and in.w - 16 px from the left edge.
      const double fx = hx < 0 ? hx + 1 : hx;
      // Each k moves a third of a row down, so the details spread evenly over the height while x
      // looks random.
      const Vec2 p{std::round(in.x + 4 + fx * (in.w - 20)), std::round(in.y + 6 + (k / 3 + (k % 3) / 3.0) * (in.h - 16) / rows)};
      const Texture& t = k % 3 == 0 ? art->soil[static_cast<std::size_t>(k) % 3]
                                    : (k % 3 == 1 ? art->cracks[static_cast<std::size_t>(k) % 4]
                                                  : art->rubble[static_cast<std::size_t>(k) % 3]);
      c.texture(t, p, {.mirror = k % 2 == 1, .modulate = floor});
    }
    const auto at = [&](double fx, double fy) { return Vec2{std::round(in.x + in.w * fx), std::round(in.y + in.h * fy)}; };
    c.texture(art->puddles[2], at(0.5, 0.74), {.modulate = water});
    c.texture(art->puddles[0], at(0.14, 0.44), {.modulate = water});
    const Texture& bones = art->sprite("bones");
    const Texture& skull = art->sprite("skull");
    c.texture(bones, at(0.1, 0.24), {.modulate = props});
    c.texture(bones, at(0.62, 0.86), {.mirror = true, .modulate = props});
    c.texture(bones, at(0.7, 0.4), {.modulate = props});
    c.texture(skull, at(0.72, 0.2), {.modulate = props});
    c.texture(skull, at(0.2, 0.7), {.mirror = true, .modulate = props});
  }
  // The candle's warm pool on its flame, fading out smoothly (the store's soft
  // glow, scaled), a wide amber one and a small gold core.
  const double f = 0.5 + 0.5 * std::sin(9 * _t);
  const Vec2 flame{base.x + 1, base.y - 14};
  if (art && !art->glow.empty()) {
    c.set_blend(BlendMode::Additive);
    auto pool = [&](double r, Color col) {
      c.texture_rect(art->glow, {flame.x - r, flame.y - r + 4, 2 * r, 2 * r}, {.modulate = col});
    };
    // The wide pool's strength varies less than the core's, so the flicker shows mostly near the
    // flame.
    pool(66, Color{0x5a, 0x34, 0x14}.alpha((0.9 + 0.1 * f) * a));
    pool(30, Color{0xa9, 0x72, 0x1b}.alpha((0.45 + 0.12 * f) * a));
    // The blend mode stays set on the canvas, so it must go back to normal before the candle and
    // everything after it.
    c.set_blend(BlendMode::Normal);
  }
  MenuBackdrop::draw_candle(c, base, 12, 1.0, _t, 3);
}

void HomeScreen::paint_rooms_preview(Canvas& c, Rect in, double a) {
  const Color white = Color{255, 255, 255}.alpha(a);
  const Texture* floor = room_sprite("catacombs/floor");
  if (floor)
    c.tiled(*floor, in, {}, {.modulate = white});
  else c.fill_rect(in, STONE_D.alpha(a));
  // The top wall's face, its lower part: the walls sheet's plain tile column
  // (b over e).
  if (const Texture* walls = room_sprite("catacombs/walls"); walls && walls->width() >= 64 && walls->height() >= 64)
    for (int x = 0; x < static_cast<int>(in.w); x += 32)
      c.texture_region(*walls, {32, 0, std::min(32, static_cast<int>(in.w) - x), 64}, {in.x + x, in.y - 30},
                       {.modulate = white});
  const double cx = std::floor(in.x + in.w / 2);
  const Texture* brazier = room_sprite("catacombs_auto/brazier");
  const Texture* fire = room_sprite("catacombs/brazier_fire");
  const double foot = in.y + 50;
  disc(c, {cx, foot - 32}, 24, ECTO.alpha((0.08 + 0.03 * std::sin(7 * _t)) * a));
  // The fire sheet is the whole lit brazier, frames as wide as the brazier
  // picture, standing on the foot; a missing or too-wide brazier leaves it out.
  if (brazier && fire && brazier->width() > 0 && brazier->width() <= fire->width()) {
    const int fw = brazier->width();
    const int frames = fire->width() / fw;
    const int f = static_cast<int>(std::floor(_t * 8)) % frames;
    c.texture_region(*fire, {f * fw, 0, fw, fire->height()}, {cx - std::floor(fw / 2.0), foot - fire->height()},
                     {.modulate = white});
  }
  if (const Texture* pillar = room_sprite("catacombs_auto/pillar")) {
    c.texture(*pillar, {in.x + 14, in.y + in.h * 0.35}, {.modulate = white});
    c.texture(*pillar, {in.x + in.w - 14 - pillar->width(), in.y + in.h * 0.35},
              {.mirror = true, .modulate = white});
  }
  if (const Texture* b = room_sprite("catacombs_auto/bones_1"))
    c.texture(*b, {in.x + 20, in.y + in.h * 0.78}, {.modulate = white});
  if (const Texture* b = room_sprite("catacombs_auto/bone_2"))
    c.texture(*b, {in.x + in.w * 0.62, in.y + in.h * 0.7}, {.modulate = white});
  if (const Texture* cd = room_sprite("catacombs_auto/candle"))
    c.texture(*cd, {cx - 2, in.y + in.h * 0.6}, {.modulate = white});
}

void HomeScreen::paint_card(Canvas& c, double a) {
  const double aw = away(_entry, CUE_CARD);
  // At aw = 1 the card's top lies 20 px below the screen's bottom edge, fully out of view.
  const int low = round_px(aw * (size().y - _card.y + 20));
  const Rect r{_card.x, _card.y + low, _card.w, _card.h};
  kit::octo(c, {r.x - 1, r.y - 1, r.w + 2, r.h + 3}, 4, DARK.alpha(a));
  kit::octo(c, r, 3, GOLD_DEEP.alpha(a));
  kit::octo(c, {r.x + 1, r.y + 1, r.w - 2, r.h - 2}, 2, GOLD.alpha(a));
  c.fill_rect({r.x + 3, r.y + 1, r.w - 6, 1}, GOLD_LIGHT.alpha(a));
  const Rect in{r.x + 4, r.y + 4, r.w - 8, r.h - 8};
  c.fill_rect({in.x - 1, in.y - 1, in.w + 2, in.h + 2}, EMBER.alpha(a));
  // The previews draw past the opening on purpose, so they, the lock and the flash stay inside
  // this clip. It is popped before the title tab, which stands 8 px above the card.
  push_local_clip(c, in);
  if (game && game->rooms()) paint_rooms_preview(c, in, a);
  else paint_crypt_preview(c, in, a);
  // The vignette: the six outermost rows and columns darken toward the frame.
  for (int i = 0; i < 6; ++i) {
    // Darkness falls from 0.45 at the outermost line to 0.075 at the sixth. The side strips leave
    // out the rows already drawn, so corners are not darkened twice.
    const double k = (6 - i) / 6.0 * 0.45 * a;
    c.fill_rect({in.x + i, in.y + i, in.w - 2 * i, 1}, DARK.alpha(k));
    c.fill_rect({in.x + i, in.y + in.h - 1 - i, in.w - 2 * i, 1}, DARK.alpha(k));
    c.fill_rect({in.x + i, in.y + i + 1, 1, in.h - 2 * i - 2}, DARK.alpha(k));
    c.fill_rect({in.x + in.w - 1 - i, in.y + i + 1, 1, in.h - 2 * i - 2}, DARK.alpha(k));
  }
  if (!stage_is_open()) {
    c.fill_rect(in, DARK.alpha(0.62 * a));
    const double cx = std::floor(in.x + in.w / 2), cy = std::floor(in.y + in.h / 2);
    c.push_transform();
    c.translate({cx - 7, cy - 22});
    // The scale doubles the 7 x 9 padlock to 14 x 18 px, and its one-pixel shadow offset to 2 px.
    c.scale(2.0);
    glyph(c, PADLOCK, {0, 1}, DARK.alpha(a));
    glyph(c, PADLOCK, {0, 0}, DIM.alpha(a));
    c.pop_transform();
    c.fill_rect({cx - 1, cy - 8, 2, 3}, DARK.alpha(a));
    if (font) text_centered(c, *font, "LOCKED", cx, cy + 10, 9, BONE.alpha(a), {.bold = true});
  }
  // Fades from 0.35 to nothing over SWAP_FLASH. _swap starts at 9, so the first showing has no
  // flash.
  if (_swap < SWAP_FLASH) c.fill_rect(in, GOLD_LIGHT.alpha(0.35 * (1 - _swap / SWAP_FLASH) * a));
  c.pop_clip();
  // The title tab on the top edge.
  if (font) {
    const int tw = bold_width(*font, stage_name, 9);
    const Rect tab{std::floor(r.x + (r.w - tw - 18) / 2), r.y - 8, tw + 18.0, 15};
    kit::octo(c, {tab.x - 1, tab.y - 1, tab.w + 2, tab.h + 2}, 3, DARK.alpha(a));
    kit::octo(c, tab, 2, GOLD_DEEP.alpha(a));
    kit::octo(c, {tab.x + 1, tab.y + 1, tab.w - 2, tab.h - 3}, 2, Color{0x5a, 0x43, 0x3a}.alpha(a));
    c.fill_rect({tab.x + 2, tab.y + 1, tab.w - 4, 1}, GOLD.alpha(a));
    push_local_clip(c, tab);
    bold_text(c, *font, stage_name, {tab.x + 9, tab.y + 11}, 9, DARK.alpha(a));
    bold_text(c, *font, stage_name, {tab.x + 9, tab.y + 10}, 9, GOLD_LIGHT.alpha(a));
    c.pop_clip();
  }
}

void HomeScreen::paint_arrow(Canvas& c, Rect r, int dir, bool held, double a) {
  // A held arrow starts 1 px lower and is 1 px shorter, which keeps its bottom edge still while
  // the face sinks.
  const Rect s{r.x, r.y + (held ? 1 : 0), r.w, r.h - (held ? 1 : 0)};
  slab(c, s, 3, held ? 2 : 0, SlabLook{STONE_L, STONE_PALE, STONE_DEEP, DARK}, a);
  const double gx = std::floor(s.x + (s.w - 4) / 2) + (dir > 0 ? 1 : -1);
  const double gy = std::floor(s.y + (s.h - 3 - 7) / 2) + (held ? 2 : 0);
  c.push_transform();
  c.translate({gx, gy});
  if (dir > 0) {
    // Flipping x would put the glyph left of the origin; moving by its 4 px width first keeps it
    // in the same box.
    c.translate({4, 0});
    c.scale(Vec2{-1, 1});
  }
  glyph(c, ARROW, {0, 1}, DARK.alpha(a));
  glyph(c, ARROW, {0, 0}, BONE.alpha(a));
  c.pop_transform();
}

void HomeScreen::paint_button(Canvas& c, double a) {
  const double aw = away(_entry, CUE_BUTTON);
  const int low = round_px(aw * (size().y - _button.y + 20));
  const Rect r{_button.x, _button.y + low, _button.w, _button.h};
  const bool held = _pressed == "button";
  const double pulse = 0.5 + 0.5 * std::sin(3 * _t);
  kit::octo(c, grow(r, 4), 6, CANDLE.alpha((0.06 + 0.1 * pulse) * a));
  kit::octo(c, grow(r, 2), 4, CANDLE.alpha((0.08 + 0.12 * pulse) * a));
  const int lip = 4;
  slab(c, r, lip, held ? lip : 0, SlabLook{CANDLE, GOLD_LIGHT, GOLD_DEEP, DARK}, a);
  // The label, shine and twinkles are placed from fy, so they go down with the face when the
  // button is held.
  const double fy = r.y + (held ? lip : 0);
  const Rect face{r.x, fy, r.w, r.h - lip};
  // The shine, once, after the button lands.
  if (_entry >= 1.25 && _entry < 1.65) {
    const double k = (_entry - 1.25) / 0.4;
    const double x = std::round(face.x + 2 + k * (face.w - 6));
    c.fill_rect({x, face.y + 1, 2, face.h - 2}, WHITE.alpha(0.7 * a));
    c.fill_rect({x - 2, face.y + 1, 1, face.h - 2}, WHITE.alpha(0.35 * a));
  }
  if (font) {
    const int tw = bold_width(*font, "Start Round", 18);
    const double x = std::floor(face.x + (face.w - tw) / 2);
    const double y = std::round(face.y + face.h / 2 + 7);
    bold_text(c, *font, "Start Round", {x, y + 1}, 18, GOLD_DEEP.alpha(a));
    bold_text(c, *font, "Start Round", {x, y}, 18, INK.alpha(a));
  }
  for (int i = 0; i < 2; ++i) {
    // The wave is both switch and opacity: a twinkle shows only above 0.3. The 2.4 phase shift
    // keeps the two from flashing together.
    const double tw = std::sin(4 * _t + 2.4 * i);
    if (tw <= 0.3) continue;
    const Vec2 p = i == 0 ? Vec2{r.x + 5, fy - 2} : Vec2{r.x + r.w - 8, fy + face.h - 3};
    glyph(c, TWINKLE, p, WHITE.alpha(a * tw));
  }
}

void HomeScreen::paint(Canvas& c, double a) {
  // Painting can come before the first process() at a new size, so the layout is checked here too.
  if (size() != _laid) layout();
  const int dy = plaque_offset();
  // The face goes before the plaque, which hides its lower part; the dust and the card then lie
  // over both.
  paint_face(c, dy, a);
  paint_plaque(c, dy, a);
  for (const Speck& s : _dust)
    c.fill_rect({std::round(s.pos.x), std::round(s.pos.y), 1, 1}, LILAC.alpha(std::min(1.0, 2 * s.life) * a));
  paint_card(c, a);
  // Dots, one per stage.
  if (game) {
    const int n = StageChoice::count(*game), cur = StageChoice::index(*game);
    const Rect row = dots_rect();
    for (int i = 0; i < n; ++i) {
      // Each dot starts 0.06 s after its left neighbour. The 10 px step below must match the 6 px
      // dots and 4 px gaps of dots_rect().
      const double aw = away(_entry, CUE_DOTS + 0.06 * i);
      if (aw > 0.9) continue;
      const Rect d{row.x + i * 10.0, row.y + round_px(aw * 10), 6, 6};
      kit::octo(c, {d.x - 1, d.y - 1, d.w + 2, d.h + 2}, 2, DARK.alpha(a));
      kit::octo(c, d, 1, (i == cur ? GOLD : STONE_EDGE).alpha(a));
      c.fill_rect({d.x + 1, d.y + 1, 2, 1}, (i == cur ? GOLD_LIGHT : STONE_L).alpha(a));
    }
  }
  // Arrows.
  {
    const double aw = away(_entry, CUE_ARROWS);
    Rect l = _left, r = _right;
    // At aw = 1 the arrows stand 4 px beyond the left and right screen edges.
    l.x -= round_px(aw * (_left.x + _left.w + 4));
    r.x += round_px(aw * (size().x - _right.x + 4));
    paint_arrow(c, l, -1, _pressed == "left", a);
    paint_arrow(c, r, 1, _pressed == "right", a);
  }
  paint_button(c, a);
  if (_toast_life > 0 && font) {
    // The toast is opaque until its last 0.3 s and rises 8 px a second, 9.6 px over its whole
    // life. It is drawn last, so nothing here covers it.
    const double op = std::min(1.0, _toast_life / 0.3) * a;
    const double y = _toast_at.y - (TOAST_LIFE - _toast_life) * 8;
    const int tw = bold_width(*font, _toast, 9);
    const Rect bg{std::floor(_toast_at.x - tw / 2.0) - 6, std::round(y) - 10, tw + 12.0, 15};
    kit::octo(c, bg, 2, DARK.alpha(0.8 * op));
    text_centered(c, *font, _toast, _toast_at.x, y, 9, GOLD_LIGHT.alpha(op), {.bold = true});
  }
}

}  // namespace zint
