/*
 * Runs and draws the level-up chooser: a title, a strip of owned items and a row of cards to pick
 * from. open() copies the cards and sets the clock t to zero, step() advances t, the glows and the
 * sparks, and paint() works out each fall, fade and twinkle from t. gui_input() turns a press and
 * release on the same card into the tapped signal; it picks nothing itself. pick() must be called
 * to start the closing animation, and from then on presses do nothing and no card is lit. Layout
 * is in frame coordinates, which paint() and card_at() both offset by frame_origin() and shift().
 */
#include "hud/level_screen.h"

#include <algorithm>
#include <cmath>

#include "engine/core/banned.h"
#include "engine/core/log.h"
#include "engine/core/text.h"
#include "engine/gfx/canvas.h"
#include "engine/io/files.h"
#include "engine/ui/tween.h"
#include "game/pixel_art.h"
#include "game/sound.h"
#include "hud/hud_widgets.h"
#include "kit/draw.h"

namespace zint {

namespace {
constexpr double TAU = 6.283185307179586;
constexpr Color SHADE{0x07, 0x05, 0x0a};
constexpr Color CARD_FILL{0x1d, 0x17, 0x26};
constexpr Color BOX_FILL{0x13, 0x0f, 0x19};
constexpr Color GREY{0x6b, 0x62, 0x78};
constexpr Color PALE{0xff, 0xf6, 0xdd};
constexpr Color GREEN{0x8f, 0xd3, 0x6a};
constexpr Color LAVENDER{0xa8, 0x8f, 0xd8};
constexpr Color PURPLE{0x5a, 0x3f, 0x86};
constexpr Color PINK{0xf0, 0x8a, 0xb0};
constexpr Color PLATE{0x2c, 0x23, 0x38};

constexpr std::array<std::string_view, 5> CROWN = {"#....#....#", "##..###..##", "###########",
                                                   "###########", ".#########."};
constexpr std::array<std::string_view, 7> SWORDS = {"#.....#", ".#...#.", "..#.#..", "...#...",
                                                    "..#.#..", "##...##", "##...##"};
constexpr std::array<std::string_view, 6> HEART = {".##.##.", "#######", "#######",
                                                   ".#####.", "..###..", "...#..."};
constexpr std::array<std::string_view, 5> ARROW = {"..#..", "...#.", "#####", "...#.", "..#.."};

struct StatGlyph {
  std::string_view key;
  std::array<std::string_view, 7> rows;
};
// Glyphs with fewer than seven rows of art, such as hp and count, are filled up with blank rows.
// The last entry also serves as the fallback in stat_glyph(), so new glyphs belong before it.
constexpr std::array<StatGlyph, 9> STAT_GLYPHS = {{
    {"damage", {"......#", ".....#.", "#..##..", ".###...", "..#....", ".#.#...", "#......"}},
    {"rate", {"..###..", ".#...#.", "#..#..#", "#..##.#", "#.....#", ".#...#.", "..###.."}},
    {"reach", {"#.....#", ".#...#.", "..#.#..", "...#...", "..#.#..", ".#...#.", "#.....#"}},
    {"hp", {".##.##.", "#######", "#######", ".#####.", "..###..", "...#...", "......."}},
    {"heal", {"..###..", "..###..", "#######", "#######", "#######", "..###..", "..###.."}},
    {"speed", {"...##..", "..##...", ".#####.", "...##..", "..##...", ".##....", "##....."}},
    {"lure", {"#.....#", "##...##", "##...##", "##...##", "##...##", ".#####.", "..###.."}},
    {"count", {"##.##..", "##.##..", ".......", "##.##..", "##.##..", ".......", "......."}},
    {"spark", {"...#...", "...#...", ".#.#.#.", "..###..", ".#.#.#.", "...#...", "...#..."}},
}};

GlyphRows stat_glyph(std::string_view key) {
  for (const StatGlyph& g : STAT_GLYPHS)
    if (g.key == key) return g.rows;
  // An unknown key gets the last glyph in the table instead of an empty space.
  return STAT_GLYPHS.back().rows;
}

// Progress of a phase: 0 before start, 1 from start + len on. With start 0.15 and len 0.14, t =
// 0.22 gives 0.5.
double phase_k(double t, double start, double len) { return clamp01((t - start) / len); }
double ease_in3(double k) { return k * k * k; }
double ease_out3(double k) { return 1 - (1 - k) * (1 - k) * (1 - k); }

// Without a font every width is 0, so wrap() then keeps all the words on one line.
double tw(const BitmapFont* f, std::string_view s, int size) { return f ? f->line_width(s, size) : 0; }

// A fall from `drop` px above, then 1 px low for 0.06 s: the y offset.
double fall(double t, double start, double len, double drop) {
  const double k = phase_k(t, start, len);
  // The cubic ease makes the fall speed up towards the landing: halfway through a 14 px drop the
  // offset is still -round(14 * 0.875) = -12.
  if (k < 1) return -std::round(drop * (1 - ease_in3(k)));
  return t - (start + len) < 0.06 ? 1 : 0;
}

void text(Canvas& c, const BitmapFont* f, std::string_view s, Vec2 at, int size, Color col) {
  // The shadow takes its alpha from the text colour, so both fade together.
  if (f) kit::text(c, *f, s, at, size, col, SHADE.alpha(col.a / 255.0));
}

void centred(Canvas& c, const BitmapFont* f, std::string_view s, double cx, double y, int size, Color col) {
  // Rounding the left edge down keeps the glyphs on whole pixels, even when the text width is odd.
  text(c, f, s, {std::floor(cx - tw(f, s, size) / 2), y}, size, col);
}

std::string upper(std::string_view s) {
  std::string out(s);
  // Bytes outside a-z pass through unchanged, so multi-byte UTF-8 characters survive.
  for (char& ch : out)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return out;
}

// Words of `s` wrapped to `width` px; a first word is never broken.
std::vector<std::string> wrap(const BitmapFont* f, std::string_view s, int size, double width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    std::size_t j = i;
    while (j < s.size() && s[j] != ' ') ++j;
    // No word is found when only trailing spaces were left. Runs of spaces between words shrink to
    // one.
    if (j > i) {
      const std::string word(s.substr(i, j - i));
      const std::string next = line.empty() ? word : line + " " + word;
      // An empty line takes a word of whatever width, so a word wider than the limit sits on its
      // own line and overflows.
      if (line.empty() || tw(f, next, size) <= width) {
        line = next;
      } else {
        lines.push_back(line);
        line = word;
      }
    }
    i = j;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

// The title picture is optional: when it is missing or fails to load, _title stays empty and
// draw_title() writes the words instead.
LevelScreen::LevelScreen(const PixelArt* art) : Control("LevelScreen"), _art(art) {
  mouse_filter = MouseFilter::Stop;
  constexpr std::string_view TITLE = "assets/sprites/titles/levelup.png";
  if (!io::package_exists(TITLE))
    log::warn("hud: {} is missing; the chooser writes its title instead", TITLE);
  else if (auto t = Texture::load_package(TITLE))
    _title = std::move(*t);
}

LevelScreen::~LevelScreen() = default;

// Cards past MAX_CARDS are ignored, so an index below count() is valid for both cards and _glow.
int LevelScreen::count() const { return static_cast<int>(std::min<std::size_t>(cards.size(), MAX_CARDS)); }

std::string LevelScreen::art_key(const LevelUpCard& card) { return card.art.empty() ? card.icon : card.art; }

// A new card or a snack shows "NEW" whatever its own tag says.
std::string LevelScreen::tag_of(const LevelUpCard& card) {
  return card.is_new || card.kind == CardKind::Snack ? "NEW" : card.tag;
}

void LevelScreen::open(const std::vector<LevelUpCard>& c) {
  cards = c;
  // -1 stands for no card in all three.
  sel = picked = held = -1;
  over = false;
  _glow.fill(0);
  _sparks.clear();
  _spark_acc = 0;
  _pick_t = -1;
  t = 0;
  for (int i = 0; i < count(); ++i) {
    const std::string key = art_key(cards[static_cast<std::size_t>(i)]);
    // _pictures is kept from one opening to the next, so a name that was already tried is skipped
    // here.
    if (key.empty() || _pictures.count(key)) continue;
    // Only plain names become file names.
    const bool plain = std::all_of(key.begin(), key.end(), [](char ch) {
      // Capitals, dots and slashes fail this test too, so a key like "a/b" never becomes a path
      // into another folder.
      return (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
    });
    const std::string path = "assets/sprites/cards/" + key + ".png";
    std::unique_ptr<Texture> pic;
    if (plain && io::package_exists(path))
      if (auto tex = Texture::load_package(path)) pic = std::make_unique<Texture>(std::move(*tex));
    // A missing picture is stored as null, which stops later openings from looking for it again;
    // art_of() treats null as no art.
    _pictures.emplace(key, std::move(pic));
  }
}

// The index is not checked here: lit() and step() test the range, so one outside it lights nothing
// and throws no sparks.
void LevelScreen::select(int i) {
  if (sel != i) sel = i;
}

void LevelScreen::pick(int i) {
  picked = i;
  // The hop, the flash and the fall of the other cards are all timed from this moment.
  _pick_t = t;
}

// Gives null for an index out of range, a card without a key and a picture that did not load. The
// texture stays owned by _pictures.
const Texture* LevelScreen::art_of(int i) const {
  if (i < 0 || i >= count()) return nullptr;
  auto it = _pictures.find(art_key(cards[static_cast<std::size_t>(i)]));
  return it == _pictures.end() || !it->second || it->second->empty() ? nullptr : it->second.get();
}

Vec2 LevelScreen::frame_origin() const {
  return {std::floor((size().x - FRAME_W) / 2), std::floor((size().y - FRAME_H) / 2)};
}

// Moves the frame down so that the card row ends at row_end, which is in the screen's own
// coordinates. The frame is never moved up: a row_end above the normal position gives 0.
double LevelScreen::shift() const { return std::max(0.0, std::round(row_end - frame_origin().y - ROW_END)); }

// Glow runs from 0 to 1, so a card rises up to 3 px; a glow of 0.5 gives lround(1.5) = 2.
int LevelScreen::lift(int i) const { return static_cast<int>(std::lround(glow(i) * 3)); }

bool LevelScreen::lit(int i) const {
  if (picked >= 0 || i < 0 || i >= count()) return false;
  // While a card is held it is the only one that can be lit, and only with the pointer over it;
  // sel counts again once held is back to -1.
  if (held >= 0) return held == i && over;
  return sel == i;
}

// The picture's place once the card has landed: it includes the lift, but not the entry fall or
// the pick movement. The centre must agree with the one draw_card() uses, and 18 is the size at
// which draw_card() draws the fallback icon.
Rect LevelScreen::art_rect(int i) const {
  const Vec2 o = frame_origin();
  const Texture* pic = art_of(i);
  const double w = pic ? pic->width() : 18, h = pic ? pic->height() : 18;
  const double cx = o.x + 42 + CARD_STEP * i, cy = o.y + shift() + 249 - lift(i);
  return {std::round(cx - w / 2), std::round(cy - h / 2), w, h};
}

int LevelScreen::card_at(Vec2 local) const {
  const Vec2 o = frame_origin();
  const double x = local.x - o.x, y = local.y - o.y - shift();
  // The hit area stays put while a card falls or lifts, so a lit card does not slide away from the
  // pointer. Upper limits are exclusive: in frame coordinates x = 6 hits card 0 and x = 78 does
  // not.
  if (y < 206 || y >= 380) return -1;
  for (int i = 0; i < count(); ++i)
    if (x >= 6 + CARD_STEP * i && x < 78 + CARD_STEP * i) return i;
  return -1;
}

// Repeats the horizontal layout of the stat rows in draw_card(), so a change to one needs the same
// change in the other. A row with neither label nor old value is a wrapped note, measured by its
// widest line.
double LevelScreen::stat_row_width(const StatRow& row) const {
  const std::string &label = row.label, &from = row.from, &to = row.to;
  if (label.empty() && from.empty()) {
    double widest = 0;
    for (const std::string& l : wrap(small, to, 5, NOTE_W)) widest = std::max(widest, tw(small, l, 5));
    return LABEL_X + widest;
  }
  double values = VALUE_X + tw(font, to, 9);
  if (!from.empty()) values += tw(font, from, 9) + ARROW_GAP + ARROW_STEP;
  return std::max(values, label.empty() ? 0.0 : LABEL_X + tw(small, label, 5));
}

// draw_card() moves down by this much after each row. Labelled or valued rows take a fixed 24 px;
// a note takes 8 px per line plus 9, so two lines make 25.
double LevelScreen::stat_row_height(const StatRow& row) const {
  if (!row.label.empty() || !row.from.empty()) return 24;
  return 8.0 * wrap(small, row.to, 5, NOTE_W).size() + 9;
}

std::vector<std::string> LevelScreen::name_lines(std::string_view name) const {
  // Capitals come before wrapping because they are what gets drawn, and their widths may differ.
  auto lines = wrap(font, upper(name), 9, 64);
  // Two lines have baselines at 68 and 78 px below the card top; a third would land on the pill,
  // which starts at 84.
  if (lines.size() > 2) lines.resize(2);
  return lines;
}

// ------------------------------------------------------------------- clock

void LevelScreen::spawn_spark(int card) {
  // Sparks live in frame coordinates; paint() adds the origin and the shift.
  const Vec2 o{6 + CARD_STEP * card, 211};
  Spark s;
  double side = 0;
  const double r = _rng.uniform();
  // Half of the sparks start on the top or bottom edge, with 60% of those on top, and a quarter on
  // each side.
  if (r < 0.5) {
    const bool top = _rng.uniform() < 0.6;
    s.pos = {o.x + _rng.uniform() * CARD_W, top ? o.y - 1 : o.y + CARD_H};
  } else {
    side = r < 0.75 ? -1 : 1;
    s.pos = {side < 0 ? o.x - 1 : o.x + CARD_W, o.y + _rng.uniform() * CARD_H};
  }
  const double u = _rng.uniform(), v = _rng.uniform(), w = _rng.uniform(), z = _rng.uniform();
  // Sparks from a side edge fly outwards at 6 to 16 px/s, give or take 4. All of them rise at 14
  // to 36 px/s, since y grows downwards.
  s.vel = {side * (6 + 10 * u) + (v - 0.5) * 8, -14 - 22 * w};
  s.life = 0.5 + 0.5 * z;
  _sparks.push_back(s);
}

void LevelScreen::step(double dt) {
  // A negative or non-finite dt counts as 0, and a long one is cut to 1/30 s, so a 0.2 s stall
  // slows the animation instead of skipping part of it.
  const double st = std::min(std::isfinite(dt) ? std::max(dt, 0.0) : 0.0, 1.0 / 30);
  t += st;
  for (int i = 0; i < MAX_CARDS; ++i) {
    double& g = _glow[static_cast<std::size_t>(i)];
    // A card lights fully in 0.12 s and goes dark in 0.15 s.
    g = clamp01(lit(i) ? g + st / 0.12 : g - st / 0.15);
  }
  const int spark_card = held >= 0 ? (over ? held : -1) : sel;
  if (picked < 0 && spark_card >= 0 && spark_card < count()) {
    _spark_acc += st;
    // One spark per 0.03 s, with the remainder carried over: a step of 0.033 s spawns one and
    // leaves 0.003. This keeps the rate the same at different frame rates.
    while (_spark_acc >= 0.03) {
      _spark_acc -= 0.03;
      spawn_spark(spark_card);
    }
  } else {
    _spark_acc = 0;
  }
  for (Spark& s : _sparks) {
    s.age += st;
    s.pos += s.vel * st;
    s.vel.x *= 0.97;
  }
  // Removing sparks here keeps age below life, so the fade in paint() stays above 0.
  std::erase_if(_sparks, [](const Spark& s) { return s.age >= s.life; });
}

// ------------------------------------------------------------------- input

bool LevelScreen::gui_input(const InputEvent& e, Vec2 local) {
  // Events that are not mouse buttons count as left, which lets touch presses through the check
  // below.
  const bool left =
      e.type == EventType::MouseDown || e.type == EventType::MouseUp ? e.button == MouseButton::Left : true;
  if (e.type == EventType::MouseMotion || e.type == EventType::TouchDrag) {
    // Sliding off the held card turns its light off, and sliding back turns it on again.
    if (held >= 0) over = card_at(local) == held;
    return true;
  }
  if (!left) return false;
  if (e.is_press()) {
    // A press during the entrance only skips to its end. Card i lands at 0.29 + 0.07 * i, so the
    // third is down at 0.43. held stays -1, so the release that follows emits nothing.
    if (t < 0.5) {
      t = 0.5;
      return true;
    }
    if (picked >= 0) return true;
    held = card_at(local);
    over = held >= 0;
    if (held >= 0) {
      // The earlier selection is dropped, so its highlight does not come back when the press ends.
      sel = -1;
      Sound::play("card_select");
      capture_pointer();
    }
    return true;
  }
  if (e.is_release()) {
    // held is copied and cleared before tapped is emitted, so a handler that calls pick() or
    // open() finds no press in progress.
    const int was = held;
    const bool on = was >= 0 && card_at(local) == was;
    held = -1;
    over = false;
    if (on && picked < 0) tapped.emit(was);
    return true;
  }
  return false;
}

// ----------------------------------------------------------------- drawing

void LevelScreen::paint(Canvas& c, double a) {
  const double W = size().x, H = size().y;
  const double kb = phase_k(t, 0, 0.12);
  if (kb > 0) {
    c.fill_rect({0, 0, W, H}, kit::DARK.alpha(0.8 * kb * a));
    for (int i = 0; i < 6; ++i) {  // the vignette: darker bands along the edges
      // Alpha drops from 0.12 in the outermost band to 0.02 in the sixth, 18 px in. The bands
      // overlap in the corners, which come out darker.
      const Color v = kit::DARK.alpha(0.12 * (6 - i) / 6.0 * kb * a);
      c.fill_rect({0, static_cast<double>(i) * 3, W, 3}, v);
      c.fill_rect({0, H - 3.0 * (i + 1), W, 3}, v);
      c.fill_rect({static_cast<double>(i) * 3, 0, 3, H}, v);
      c.fill_rect({W - 3.0 * (i + 1), 0, 3, H}, v);
    }
  }
  const Vec2 o = frame_origin() + Vec2{0, shift()};
  draw_title(c, o, a);
  draw_strip(c, o, a);
  for (int i = 0; i < count(); ++i) draw_card(c, o, i, a);
  for (const Spark& s : _sparks) {
    // Share of life left. A spark turns from pale to gold after 40% of its life and loses the
    // pixel trailing below it after 25%.
    const double left = 1 - s.age / s.life;
    const Vec2 p{o.x + std::round(s.pos.x), o.y + std::round(s.pos.y)};
    c.fill_rect({p.x, p.y, 1, 1}, (left > 0.6 ? PALE : kit::GOLD_LIGHT).alpha(left * a));
    if (left > 0.75) c.fill_rect({p.x, p.y + 1, 1, 1}, kit::CANDLE.alpha(0.6 * left * a));
  }
}

void LevelScreen::draw_title(Canvas& c, Vec2 o, double a) {
  const double cx = o.x + FRAME_W / 2;
  const double k = phase_k(t, 0, 0.12);
  if (k > 0) {
    const double dy = fall(t, 0, 0.12, 12);
    const double th = _title.empty() ? 18 : _title.height();
    const double ty = o.y + 80 + dy;
    kit::shadowed_glyph(c, CROWN, {cx - 5, ty - 8}, kit::GOLD_LIGHT.alpha(a));
    if (!_title.empty())
      c.texture(_title, {std::floor(cx - _title.width() / 2.0), ty},
                {.modulate = Color{255, 255, 255}.alpha(a)});
    else
      centred(c, font, "LEVEL UP!", cx, ty + 14, 18, kit::GOLD_LIGHT.alpha(a));
    // The two rules grow outwards from the title to 60 px each, quickly at first and then more
    // slowly.
    const double rk = ease_out3(phase_k(t, 0.08, 0.15));
    const double rw = std::round(60 * rk), ry = ty + std::floor(th / 2);
    const double half = _title.empty() ? 40 : _title.width() / 2.0;
    if (rw > 0) {
      c.fill_rect({cx - half - 6 - rw, ry, rw, 1}, kit::GOLD.alpha(a));
      c.fill_rect({cx + half + 6, ry, rw, 1}, kit::GOLD.alpha(a));
    }
    // Two specks of dust drift outwards and up for 0.25 s after the title lands.
    const double landed = t - 0.12;
    if (landed >= 0 && landed < 0.25) {
      const double q = landed / 0.25;
      for (int s = -1; s <= 1; s += 2)
        c.fill_rect({std::round(cx + s * (half + 2 + 10 * q)), std::round(ty + th - 2 - 4 * q), 1, 1},
                    kit::DIM.alpha((1 - q) * a));
    }
    if (landed > 0) {
      static constexpr double PH[5] = {0, 0.5, 0.25, 0.75, 0.4};
      static constexpr double SX[5] = {-0.9, 0.8, -0.55, 0.55, 0.05};
      static constexpr double SY[5] = {-6, -4, 0.9, 0.8, -0.4};
      for (int s = 0; s < 5; ++s) {
        const double in = std::sin((1.6 * t + PH[s]) * TAU) / 2 + 0.5;
        const double x = std::round(cx + SX[s] * (half + 8));
        // Values of SY strictly between -1 and 1 are fractions of the title height; others are
        // pixels. With a height of 18, 0.9 lands 16 px below the title's top, and -6 lands 6 px
        // above it.
        const double y = std::round(ty + (SY[s] < 1 && SY[s] > -1 ? SY[s] * th : SY[s]));
        c.fill_rect({x, y, 1, 1}, PALE.alpha(in * a));
        if (in > 0.6) {
          c.fill_rect({x - 1, y, 1, 1}, kit::GOLD_LIGHT.alpha((in - 0.6) * 2 * a));
          c.fill_rect({x + 1, y, 1, 1}, kit::GOLD_LIGHT.alpha((in - 0.6) * 2 * a));
          c.fill_rect({x, y - 1, 1, 1}, kit::GOLD_LIGHT.alpha((in - 0.6) * 2 * a));
          c.fill_rect({x, y + 1, 1, 1}, kit::GOLD_LIGHT.alpha((in - 0.6) * 2 * a));
        }
      }
    }
  }
  const double kp = phase_k(t, 0.1, 0.12);
  if (kp > 0) {
    const double py = o.y + 124 - std::round(6 * (1 - ease_out3(kp)));
    const std::string_view s = "CHOOSE AN UPGRADE";
    // The extra 1 makes room for the second strike of the text; the 20 is padding.
    const double w = tw(font, s, 9) + 1 + 20;
    const Rect plate{std::floor(cx - w / 2), py, w, 15};
    kit::octo(c, {plate.x - 1, plate.y - 1, plate.w + 2, plate.h + 2}, 3, kit::DARK.alpha(a));
    kit::octo(c, plate, 2, PLATE.alpha(a));
    c.fill_rect({plate.x + 2, plate.y, plate.w - 4, 1}, kit::STONE_EDGE.alpha(a));
    const double tx = std::floor(cx - (tw(font, s, 9) + 1) / 2);
    text(c, font, s, {tx, py + 11}, 9, kit::BONE.alpha(a));
    // The second strike has a transparent shadow, so it does not darken the letters of the first.
    if (font)
      kit::text(c, *font, s, {tx + 1, py + 11}, 9, kit::BONE.alpha(a),
                Color{0, 0, 0, 0});  // struck twice: bold
  }
}

void LevelScreen::draw_strip(Canvas& c, Vec2 o, double a) {
  const double k = phase_k(t, 0.18, 0.15);
  if (k <= 0) return;
  const double ak = a * k;
  const double y = o.y + 150 - std::round(4 * (1 - ease_out3(k)));
  const int n = std::clamp(slots, 0, 12);
  // For n = 6 each side takes 6 * 16 + 5 * 2 = 106 px, and both with the 8 px between them take
  // 220. Owned items past n are not drawn.
  const double cell = 16, gap = 2, half = n * cell + (n - 1) * gap;
  const double total = 2 * half + 8;
  double x = std::floor(o.x + (FRAME_W - total) / 2);
  for (int side = 0; side < 2; ++side) {
    const auto& list = side == 0 ? owned_w : owned_p;
    const Color edge = side == 0 ? kit::GOLD : LAVENDER;
    for (int i = 0; i < n; ++i) {
      const Rect r{x + i * (cell + gap), y, cell, cell};
      if (static_cast<std::size_t>(i) < list.size()) {
        kit::frame(c, r, edge.alpha(ak), BOX_FILL.alpha(ak));
        const Texture* icon = list[static_cast<std::size_t>(i)].first;
        if (icon && !icon->empty())
          c.texture_rect(*icon, {r.x + 2, r.y + 2, 12, 12}, {.modulate = Color{255, 255, 255}.alpha(ak)});
        const std::string b = Hud::Slot::badge(list[static_cast<std::size_t>(i)].second, side == 0, max_level);
        const double bw = kit::digits::width(b);
        // A dark patch keeps the badge readable over the icon.
        c.fill_rect({r.x + r.w - bw - 2, r.y + r.h - 7, bw + 2, 7}, kit::DARK.alpha(ak));
        kit::digits::draw(c, b, {r.x + r.w - bw - 1, r.y + r.h - 6},
                          (b == "E" ? kit::GOLD_LIGHT : kit::BONE).alpha(ak));
      } else {
        kit::frame(c, r, kit::STONE_EDGE.alpha(0.7 * ak), BOX_FILL.alpha(0.7 * ak));
        c.fill_rect({r.x + 7, r.y + 6, 1, 3}, kit::STONE_EDGE.alpha(ak));
        c.fill_rect({r.x + 6, r.y + 7, 3, 1}, kit::STONE_EDGE.alpha(ak));
      }
    }
    x += half + 8;
  }
}

void LevelScreen::draw_card(Canvas& c, Vec2 o, int i, double a) {
  const LevelUpCard& card = cards[static_cast<std::size_t>(i)];
  // Each card starts 0.07 s after the one to its left.
  const double start = 0.15 + 0.07 * i;
  if (phase_k(t, start, 0.14) <= 0) return;
  double dy = fall(t, start, 0.14, 14);
  double ca = a;
  if (picked >= 0) {
    const double s = t - _pick_t;
    if (i == picked) {
      // Half a sine wave: the picked card is 5 px up after 0.05 s and back down after 0.1 s.
      if (s < 0.1) dy -= std::round(5 * std::sin(s / 0.1 * TAU / 2));
    } else {
      // The other cards drop 30 px while they fade, and after 0.25 s they are no longer drawn.
      const double k = clamp01(s / 0.25);
      if (k >= 1) return;
      dy += std::round(30 * ease_in3(k));
      ca *= 1 - k;
    }
  }
  dy -= lift(i);
  const double x = o.x + 6 + CARD_STEP * i, y = o.y + CARD_TOP + dy;
  const double cx = x + CARD_W / 2;
  const double g = glow(i);
  const bool rec = card.recommended;
  const bool is_lit = g > 0 && picked < 0;
  // A glow above one half takes the border over from the recommended gold.
  const Color border = g > 0.5 ? kit::GOLD_LIGHT : rec ? kit::GOLD : GREY;

  if (rec && picked < 0) {
    const double p = 0.5 + 0.5 * std::sin(4 * t);
    kit::octo(c, {x - 2, y - 2, CARD_W + 4, CARD_H + 4}, 4, kit::GOLD.alpha((0.12 + 0.12 * p) * ca));
  }
  if (is_lit) {
    const double p = 0.75 + 0.25 * std::sin(10 * t);
    kit::octo(c, {x - 3, y - 3, CARD_W + 6, CARD_H + 6}, 5, kit::GOLD_LIGHT.alpha(0.25 * p * g * ca));
  }
  kit::octo(c, {x - 1, y - 1, CARD_W + 2, CARD_H + 3}, 4, kit::DARK.alpha(ca));
  // The border is a full shape; the smaller fill drawn on top leaves a 1 px rim showing.
  kit::octo(c, {x, y, CARD_W, CARD_H}, 3, border.alpha(ca));
  kit::octo(c, {x + 1, y + 1, CARD_W - 2, CARD_H - 2}, 3, CARD_FILL.alpha(ca));
  c.fill_rect({x + 3, y + 1, CARD_W - 6, 1}, (g > 0.5 ? PALE : kit::STONE_EDGE).alpha(0.6 * ca));

  // The art box and picture.
  const Rect box{x + 8, y + 14, CARD_W - 16, 42};
  kit::frame(c, box, kit::STONE_EDGE.alpha(ca), BOX_FILL.alpha(ca));
  const double acx = cx, acy = y + 35;
  if (rec && picked < 0) {
    // Eight rays of dots turn slowly behind the picture. The dots sit at 10, 13, 16 and 19 px,
    // fading outwards, and the 0.8 flattens the circle to suit the wide box.
    for (int r = 0; r < 8; ++r) {
      const double ang = 0.6 * t + r * TAU / 8;
      for (int d = 10; d <= 20; d += 3)
        c.fill_rect({std::round(acx + std::cos(ang) * d), std::round(acy + std::sin(ang) * d * 0.8), 1, 1},
                    kit::GOLD.alpha(0.35 * (1 - (d - 10) / 12.0) * ca));
    }
  }
  if (const Texture* pic = art_of(i)) {
    // The clip gets the canvas translation added by hand, unlike the drawing calls, which take the
    // untranslated position. Pictures are drawn at their own size, so larger ones are cut inside
    // the box's frame.
    c.push_clip({round_px(c.transform().tx + box.x + 1), round_px(c.transform().ty + box.y + 1),
                 round_px(box.w - 2), round_px(box.h - 2)});
    c.texture(*pic, {std::round(acx - pic->width() / 2.0), std::round(acy - pic->height() / 2.0)},
              {.modulate = Color{255, 255, 255}.alpha(ca)});
    c.pop_clip();
  } else if (_art) {
    if (const Texture* icon = _art->find_icon(card.icon))
      c.texture_rect(*icon, {acx - 9, acy - 9, 18, 18}, {.modulate = Color{255, 255, 255}.alpha(ca)});
  }

  // The recommended card's three sparkles: four-point stars twinkling on its
  // frame in turn, a shape of their own beside the selection's bright border.
  if (rec && picked < 0) {
    static constexpr double SPOT_X[3] = {0, CARD_W - 1, 20}, SPOT_Y[3] = {24, 72, CARD_H - 1}, PHASE[3] = {0, 0.33, 0.66};
    for (int s = 0; s < 3; ++s) {
      const double in = std::sin((0.9 * t + PHASE[s]) * TAU) / 2 + 0.5;
      const Vec2 p{x + SPOT_X[s], y + SPOT_Y[s]};
      // The arms grow with the brightness: 0.2 gives a single pixel, 0.5 one step of arms and 0.7
      // two.
      const int arm = in > 0.66 ? 2 : in > 0.25 ? 1 : 0;
      c.fill_rect({p.x, p.y, 1, 1}, PALE.alpha((0.4 + 0.6 * in) * ca));
      for (int d = 1; d <= arm; ++d) {
        const Color col = (d == 1 ? kit::GOLD_LIGHT : kit::GOLD).alpha(ca);
        c.fill_rect({p.x - d, p.y, 1, 1}, col);
        c.fill_rect({p.x + d, p.y, 1, 1}, col);
        c.fill_rect({p.x, p.y - d, 1, 1}, col);
        c.fill_rect({p.x, p.y + d, 1, 1}, col);
      }
    }
  }

  // The tag on the top edge.
  const std::string tag = tag_of(card);
  if (!tag.empty()) {
    // A card whose own tag merely reads "NEW" keeps the plain plate and gets no glint.
    const bool fresh = tag == "NEW" && (card.is_new || card.kind == CardKind::Snack);
    const double w = tw(small, tag, 5) + 1 + 10;
    const Rect tab{std::floor(cx - w / 2), y - 5, w, 11};
    kit::octo(c, {tab.x - 1, tab.y - 1, tab.w + 2, tab.h + 2}, 2, kit::DARK.alpha(ca));
    kit::octo(c, tab, 2, (fresh ? kit::GOLD : PLATE).alpha(ca));
    if (fresh) {
      // The glint crosses the tab in about 0.57 s and returns every 2.3 s or so; the 0.3 * i keeps
      // neighbouring cards from flashing together.
      const double s = std::fmod(0.7 * t + 0.3 * i, 1.6) / 0.4;
      if (s < 1) c.fill_rect({std::round(tab.x + 1 + s * (tab.w - 4)), tab.y + 1, 2, tab.h - 2}, PALE.alpha(0.7 * ca));
    }
    if (small)
      kit::text(c, *small, tag, {std::floor(cx - tw(small, tag, 5) / 2), tab.y + 8}, 5,
                (fresh ? kit::DARK : kit::BONE).alpha(ca), Color{0, 0, 0, 0});
  }

  // Name, pill.
  double ny = y + 68;
  for (const std::string& line : name_lines(card.name)) {
    centred(c, font, line, cx, ny, 9, kit::BONE.alpha(ca));
    ny += 10;
  }
  const bool weapon = card.weapon(), snack = card.kind == CardKind::Snack;
  const std::string_view pill = weapon ? "WEAPON" : snack ? "SNACK" : "PASSIVE";
  const double pw = tw(small, pill, 5) + 1 + 14;
  const Rect pr{std::floor(cx - pw / 2), y + 84, pw, 10};
  kit::octo(c, pr, 2, (weapon ? kit::GOLD_DEEP : PURPLE).alpha(ca));
  // The heart has one row fewer than the swords, so it starts 1 px lower.
  kit::glyph(c, weapon ? GlyphRows(SWORDS) : GlyphRows(HEART), {pr.x + 2, pr.y + (weapon ? 1.0 : 2.0)},
             (weapon  ? kit::GOLD_LIGHT
              : snack ? PINK
                      : LAVENDER)
                 .alpha(ca));
  if (small) kit::text(c, *small, pill, {pr.x + 11, pr.y + 7}, 5, kit::BONE.alpha(ca), Color{0, 0, 0, 0});

  // Stats, clipped to their box.
  const Rect sb{x + 5, y + 98, STATS_W, CARD_H - 103};
  kit::frame(c, sb, kit::STONE_EDGE.alpha(ca), BOX_FILL.alpha(ca));
  // Rows that run past the bottom of the box are cut off here, so the matching pop_clip() has to
  // follow the loop.
  c.push_clip({round_px(c.transform().tx + sb.x + 1), round_px(c.transform().ty + sb.y + 1), round_px(sb.w - 2),
               round_px(sb.h - 2)});
  double ry = sb.y + 3;
  bool first = true;
  for (const StatRow& row : card.stats) {
    const std::string &key = row.icon, &label = row.label, &from = row.from, &to = row.to;
    // The divider belongs to the row below it, so the first row has none.
    if (!first) c.fill_rect({sb.x + 3, ry - 2, sb.w - 6, 1}, kit::STONE_EDGE.alpha(0.6 * ca));
    first = false;
    kit::shadowed_glyph(c, stat_glyph(key), {sb.x + 3, ry + 1}, kit::DIM.alpha(ca));
    if (label.empty() && from.empty()) {
      const auto lines = wrap(small, to, 5, NOTE_W);
      double ly = ry + 6;
      for (const std::string& l : lines) {
        if (small) kit::text(c, *small, l, {sb.x + LABEL_X, ly}, 5, GREEN.alpha(ca), SHADE.alpha(ca));
        ly += 8;
      }
    } else {
      if (!label.empty() && small)
        kit::text(c, *small, label, {sb.x + LABEL_X, ry + 6}, 5, kit::DIM.alpha(ca), SHADE.alpha(ca));
      // The values start under the glyph: two-digit percentages need the width.
      double vx = sb.x + VALUE_X;
      // The old value and the arrow appear only when there is an old value; otherwise the new one
      // starts at VALUE_X.
      if (!from.empty()) {
        text(c, font, from, {vx, ry + 18}, 9, kit::BONE.alpha(ca));
        vx += tw(font, from, 9) + ARROW_GAP;
        kit::shadowed_glyph(c, ARROW, {vx, ry + 11}, GREEN.alpha(ca));
        vx += ARROW_STEP;
      }
      text(c, font, to, {vx, ry + 18}, 9, GREEN.alpha(ca));
    }
    ry += stat_row_height(row);
  }
  c.pop_clip();

  // Pale wash of the lit card, landing dust and the pick flash.
  if (is_lit) {
    // Drawn after the clip is lifted, so the wash tints the whole card, text included.
    const double p = 0.75 + 0.25 * std::sin(10 * t);
    kit::octo(c, {x + 1, y + 1, CARD_W - 2, CARD_H - 2}, 3, PALE.alpha(0.06 * p * g * ca));
  }
  const double landed = t - (start + 0.14);
  if (picked < 0 && landed >= 0 && landed < 0.25) {
    const double q = landed / 0.25;
    c.fill_rect({std::round(x - 1 - 6 * q), std::round(y + CARD_H - 2 - 4 * q), 1, 1},
                kit::DIM.alpha((1 - q) * ca));
    c.fill_rect({std::round(x + CARD_W + 6 * q), std::round(y + CARD_H - 2 - 4 * q), 1, 1},
                kit::DIM.alpha((1 - q) * ca));
  }
  if (i == picked) {
    // The pale flash over the picked card starts at 0.6 alpha and is gone after 0.2 s.
    const double f = 1 - clamp01((t - _pick_t) / 0.2);
    if (f > 0) kit::octo(c, {x, y, CARD_W, CARD_H}, 3, PALE.alpha(0.6 * f * ca));
  }
}

}  // namespace zint
