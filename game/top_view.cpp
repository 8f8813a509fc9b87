#include "game/top_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "catacombs/catacombs_view.h"
#include "engine/core/banned.h"
#include "engine/core/rect.h"
#include "engine/gfx/canvas.h"
#include "game/bosses/boss_pen.h"
#include "game/game.h"

namespace zint {

namespace {

const Color TAG_BACK{0x0b, 0x08, 0x10};
const Color TAG_BAR{0xd0, 0x50, 0x4a};
const Color STICK{235, 224, 201};  // (0.92, 0.88, 0.79)

// No number on screen needs more: a bigger one from a runaway bonus stays readable.
constexpr double MAX_SHOWN = 999999999.0;

int whole(double v) { return std::isfinite(v) ? round_px(std::clamp(v, -1e7, 1e7)) : 0; }

}  // namespace

TopView::TopView(Game& g) : Node("TopView"), game(g) {}

int TopView::number_text(double value, char (&out)[24]) {
  double v = std::isfinite(value) ? std::round(value) : 1.0;
  v = std::clamp(v, 1.0, MAX_SHOWN);
  auto n = static_cast<std::int64_t>(v);
  char rev[24];
  int len = 0;
  do {
    rev[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0 && len < 23);
  for (int i = 0; i < len; ++i) out[i] = rev[len - 1 - i];
  out[len] = '\0';
  return len;
}

// Each digit's lit pixels, as f(x, y) within the number's picture.
template <class F>
void each_lit(const char* text, int len, F&& f) {
  for (int k = 0; k < len; ++k) {
    const auto& rows = TopView::DIGITS[static_cast<std::size_t>(text[k] - '0')];
    for (int j = 0; j < 5; ++j)
      for (int i = 0; i < 3; ++i)
        if (rows[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] == '1') f(4 * k + i, j);
  }
}

const Texture& TopView::number_texture(const char* text, int len, Color col) {
  std::uint64_t value = 0;
  for (int i = 0; i < len; ++i) value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
  const bool solid = col.a == 255;
  if (!solid) col = Color{0, 0, 0, 0};  // the white picture, tinted at the blit
  const std::uint64_t key = value * 0x9E3779B1u + (std::uint64_t{col.r} << 16 | col.g << 8 | col.b);
  Number& slot = _numbers[key % NUMBER_SLOTS];
  if (slot.value == value && slot.col == col) return slot.tex;
  Image img(4 * len, 6);
  if (solid) {
    // Shadow and glyph are both opaque: the glyph's pixel is what stays where they meet.
    each_lit(text, len, [&](int x, int y) { img.set_color(x + 1, y + 1, NUM_SHADOW); });
    each_lit(text, len, [&](int x, int y) { img.set_color(x, y, col); });
  } else {
    each_lit(text, len, [&](int x, int y) { img.set_color(x, y, Color{255, 255, 255}); });
  }
  slot = Number{value, col, Texture(std::move(img))};
  return slot.tex;
}

void TopView::draw(Canvas& canvas) {
  using State = Game::State;
  const State st = game.state;
  const Vec2 cam = game.cam;
  if (st == State::PLAY || st == State::LEVEL || st == State::PAUSE) {
    const int ax = whole(game.p.pos.x - cam.x), ay = whole(game.p.pos.y - cam.y);
    canvas.fill_rect(Rect{double(ax - 11), double(ay - 25), 22, 4}, TAG_BACK);
    const double max_hp = game.max_hp();
    const double share = max_hp > 0 ? std::clamp(game.p.hp / max_hp, 0.0, 1.0) : 0.0;
    const int len = whole(20 * (std::isfinite(share) ? share : 0.0));
    if (len > 0) canvas.fill_rect(Rect{double(ax - 10), double(ay - 24), double(len), 2}, TAG_BAR);
    if (game.rooms() && game.cat_view) game.cat_view->draw_top_layer(canvas);
  }

  for (const auto& n : game.nums) {
    char text[24];
    const int len = number_text(n->value, text);
    const int x = whole(n->pos.x - cam.x - 2.0 * len);
    const int y = whole(n->pos.y - cam.y);
    if (y < -6 || y > canvas.height() || x > canvas.width() || x + 4 * len < 0) continue;
    // The digits stand 4 px apart and 3 px wide, so no digit's shadow
    // touches a neighbour's glyph: all shadows, then all glyphs, are the
    // same pixels as each digit's shadow and glyph in turn. An opaque
    // number covers whatever lies beneath, so it is one picture, its shadow in it.
    const Texture& digits = number_texture(text, len, n->color);
    if (n->color.a == 255) {
      canvas.texture(digits, Vec2{double(x), double(y)});
    } else {
      canvas.texture(digits, Vec2{double(x + 1), double(y + 1)}, {.modulate = NUM_SHADOW});
      canvas.texture(digits, Vec2{double(x), double(y)}, {.modulate = n->color});
    }
  }

  if (st == State::PLAY && game.joy) {
    const Vec2 s = game.joy->start;
    Vec2 d = game.joy->cur - s;
    const double l = d.length();
    if (l > Game::JOY_MAX) d = d * (Game::JOY_MAX / l);
    // The pen blends the rows straight into the image (PixelDraw's rows, its bytes).
    const boss_pen::BossPen pen{canvas, cam};
    pen.ring(s, Game::JOY_MAX, STICK.alpha(0.35));
    pen.disc(s + d, std::max(3, whole(Game::JOY_MAX * 0.4)), STICK.alpha(0.45));
  }
}

}  // namespace zint
