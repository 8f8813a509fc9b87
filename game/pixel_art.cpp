/*
 * Loads the packaged pictures and paints the floor, detail tiles and glow in code, pixel by pixel,
 * before wrapping them as textures. The random painters each start from a fixed seed, so adding,
 * removing or reordering a single draw changes everything painted after it in that image. The
 * constructor runs the loaders and painters in turn, and white copies are taken from sprites
 * already stored. Dithered discs are instead built on request and cached by radius and phase. A
 * missing sprite name gives an empty texture, a missing icon name a null pointer.
 */
#include "game/pixel_art.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/banned.h"
#include "engine/core/log.h"
#include "engine/core/rect.h"
#include "engine/core/rng.h"
#include "engine/gfx/canvas.h"
#include "engine/io/files.h"

namespace zint {

namespace {

constexpr double PI = 3.14159265358979323846;

// A missing or malformed picture is logged by the loader; drawing goes on
// with an empty texture, which draws nothing.
Texture load_or_empty(std::string_view dir, std::string_view name) {
  std::string rel(dir);
  rel += name;
  rel += ".png";
  std::optional<Texture> t = Texture::load_package(rel);
  return t ? std::move(*t) : Texture();
}

Color hex(std::string_view h) { return Color::hex(h); }

// Paints are plain sets: generated art starts clear and nothing in it blends
// but the rubble's shadow.
void rect(Image& img, int x, int y, int w, int h, Color c) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) img.set_color(i, j, c);
}
void dot(Image& img, int x, int y, Color c) { img.set_color(x, y, c); }
// Guards the crack walker, which can step off its 15 x 15 tile.
bool inside15(int x, int y) { return x >= 0 && y >= 0 && x < 15 && y < 15; }

// The floor's generator: fixed seed, integer steps, the same on every machine.
class ParkMiller {
 public:
  double draw() {
    // The modulus is prime and the seed is not zero, so the state never reaches 0 and sticks
    // there. The 64-bit state holds the product without overflow. The first step gives 11 * 16807
    // = 184877, a draw of about 0.00009.
    _s = (_s * 16807u) % 2147483647u;
    return static_cast<double>(_s) / 2147483647.0;
  }

 private:
  std::uint64_t _s = 11;
};

// Maps a draw in [0, 1) to 0..n-1 by truncation: 0.74 with n = 4 gives 2.
int pick(double d, int n) { return static_cast<int>(d * n); }

Image make_floor() {
  Image img(128, 128);
  img.fill(hex("#17121e"));
  ParkMiller g;
  const Color shades[4] = {hex("#2e2738"), hex("#2a2333"), hex("#322a3d"), hex("#282130")};
  const Color lip = hex("#3a3246");
  for (int j = 0; j < 8; ++j) {
    for (int i = 0; i < 8; ++i) {
      const int x0 = 16 * i, y0 = 16 * j;
      // Starts one pixel in, so the first row and column of each 16-pixel cell keep the fill
      // colour and form the joints between slabs.
      rect(img, x0 + 1, y0 + 1, 15, 15, shades[std::min(3, pick(g.draw(), 4))]);
      rect(img, x0 + 1, y0 + 1, 15, 1, lip);
      rect(img, x0 + 1, y0 + 1, 1, 15, lip);
      for (int k = 0; k < 5; ++k) {
        const Color c = g.draw() < 0.5 ? hex("#231d2a") : hex("#3b3247");
        // x and y are drawn in separate statements to fix their order; C++ leaves the order of
        // function arguments open.
        const int x = x0 + 2 + pick(g.draw(), 13);
        const int y = y0 + 2 + pick(g.draw(), 13);
        dot(img, x, y, c);
      }
      // About one cell in five gets a six-pixel crack running down the slab.
      if (g.draw() < 0.2) {
        int cx = x0 + 3 + pick(g.draw(), 9);
        int cy = y0 + 3 + pick(g.draw(), 6);
        for (int k = 0; k < 6; ++k) {
          dot(img, cx, cy, hex("#1c1723"));
          // The second draw happens only when the first fails, so a step goes right half the time,
          // and left or straight down a quarter each.
          if (g.draw() < 0.5)
            cx += 1;
          else if (g.draw() < 0.5)
            cx -= 1;
          cy += 1;
        }
      }
      if (g.draw() < 0.14) {
        const Color c = g.draw() < 0.5 ? hex("#3c4a33") : hex("#4b5b3a");
        for (int k = 0; k < 6; ++k) {
          const int x = x0 + 1 + pick(g.draw(), 15);
          // Keeps the specks in the slab's bottom three rows, y0 + 13 to y0 + 15.
          const int y = y0 + 15 - pick(g.draw(), 3);
          dot(img, x, y, c);
        }
      }
    }
  }
  return img;
}

// The detail tiles' generator, reseeded for each tile.
struct Seeded {
  explicit Seeded(std::uint64_t seed) : rng(seed) {}
  // Both ends are included: integer(0, 14) can give any column of a 15-pixel tile.
  int integer(int a, int b) { return static_cast<int>(rng.range_int(a, b)); }
  double real() { return rng.uniform(); }
  double real(double a, double b) { return rng.range(a, b); }
  Rng rng;
};

Image make_soil(std::uint64_t seed) {
  Seeded g(seed);
  Image img(15, 15);
  img.fill(hex("#2a1d19"));
  for (int k = 0; k < 26; ++k) {
    const int x = g.integer(0, 14), y = g.integer(0, 14);
    dot(img, x, y, g.real() < 0.6 ? hex("#3b2a22") : hex("#1c1311"));
  }
  // Seven tiles in ten get a small stone with a highlight and a shadow row; the others get a thin
  // line wandering to the right.
  if (g.real() < 0.7) {
    const int px = g.integer(3, 10), py = g.integer(5, 11);
    rect(img, px, py, 3, 2, hex("#50464f"));
    dot(img, px, py, hex("#6a6070"));
    rect(img, px, py + 2, 3, 1, hex("#1c1311"));
  } else {
    int x = g.integer(2, 6), y = g.integer(4, 8);
    for (int k = 0; k < 8; ++k) {
      // Seven steps of up to one row each can carry y from 4 to -3 or from 8 to 15, hence the
      // clamp.
      dot(img, std::clamp(x, 0, 14), std::clamp(y, 0, 14), hex("#4a3328"));
      x += 1;
      y += g.integer(-1, 1);
    }
  }
  // The edges go on after the specks and the stone or line, so they cover whatever reached the
  // border.
  for (int i = 0; i < 15; ++i) {
    dot(img, i, 0, hex("#120c10"));
    dot(img, 0, i, hex("#120c10"));
    if (g.real() < 0.5) dot(img, i, 1, hex("#1a1216"));
  }
  for (int k = 0; k < 5; ++k) {
    const int e = g.integer(0, 14);
    dot(img, 14, e, hex("#2e2738"));
    dot(img, e, 14, hex("#2e2738"));
  }
  return img;
}

Image make_crack(int v) {
  Seeded g(200 + static_cast<std::uint64_t>(v));
  Image img(15, 15);
  const Color dark = hex("#1a1520"), lip = hex("#3b3247");
  // Both starts are drawn though only one is used, so either direction takes the same number of
  // draws here.
  const int first = g.integer(3, 11), second = g.integer(3, 11);
  const bool across = v % 2 == 0;
  const int dx = across ? 1 : 0, dy = across ? 0 : 1;
  int px = across ? 0 : second, py = across ? first : 0;
  const int n = g.integer(9, 14);
  for (int step = 0; step < n; ++step) {
    if (!inside15(px, py)) break;
    dot(img, px, py, dark);
    // The lighter lip goes only on a pixel still clear, so it never covers a dark one; a later
    // dark pixel may replace it.
    if (inside15(px, py + 1) && img.at(px, py + 1) == 0u) dot(img, px, py + 1, lip);
    if (step == 5 && g.real() < 0.7) {
      int bx = px, by = py;
      for (int k = 0; k < 4; ++k) {
        bx += dy;
        by += dx + (across ? 1 : 0);
        if (inside15(bx, by)) dot(img, bx, by, dark);
      }
    }
    px += dx;
    py += dy;
    // Shifts the walk one pixel sideways, across its main direction, in a little under half of the
    // steps.
    if (g.real() < 0.45) {
      const int s = g.real() < 0.5 ? 1 : -1;
      px += dy * s;
      py += dx * s;
    }
  }
  // Tile 3 also gets a corner cut in the floor's joint colour: rows of 4, 3, 2 and 1 pixels from
  // the bottom right.
  if (v == 3)
    for (int y = 0; y <= 3; ++y)
      for (int x = 0; x <= 3 - y; ++x) dot(img, 14 - x, 14 - y, hex("#17121e"));
  return img;
}

Image make_puddle(int w, int h) {
  Seeded g(300 + static_cast<std::uint64_t>(w));
  Image img(w, h);
  const double cx = w / 2.0 - 0.5, cy = h / 2.0 - 0.5;
  double bump[6];
  for (double& b : bump) b = g.real(-0.18, 0.12);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double dx = (x - cx) / (w / 2.0), dy = (y - cy) / (h / 2.0);
      // Splits the full turn into six sectors, each with its own bump in the outline. An angle of
      // exactly PI computes to 6, which the remainder folds back to sector 0.
      const int sector = static_cast<int>((std::atan2(dy, dx) + PI) / (2 * PI) * 6) % 6;
      const double edge = 1 + bump[sector];
      const double d = std::sqrt(dx * dx + dy * dy);
      if (d < edge) dot(img, x, y, d > edge - 0.22 ? hex("#262c45") : hex("#181c2e"));
    }
  }
  // A short glint left of the centre: for 14 x 8 it covers row 2, x 3 to 5. The test for painted
  // pixels keeps it inside the puddle.
  const int row = static_cast<int>(cy) - 1;
  for (int x = static_cast<int>(cx - w * 0.25); x <= static_cast<int>(cx) - 1; ++x)
    if (img.get(x, row) != 0u) dot(img, x, row, hex("#3e4a72"));
  for (int k = 0; k < 3; ++k) {
    const int gx = g.integer(2, w - 3), gy = g.integer(2, h - 3);
    if (img.get(gx, gy) != 0u) dot(img, gx, gy, hex("#5a6a9a"));
  }
  return img;
}

Image make_rubble(std::uint64_t seed) {
  Seeded g(seed);
  Image img(9, 6);
  Canvas c(img);  // the shadows blend over stones already laid
  const int n = g.integer(2, 4);
  for (int k = 0; k < n; ++k) {
    const int x = g.integer(0, 6), y = g.integer(0, 3), w = g.integer(1, 2);
    // The shadow lies one row below the stone and reaches one pixel further right.
    c.fill_rect(Rect{double(x), double(y + 1), double(w + 1), 1}, Color{0, 0, 0}.alpha(0.45));
    rect(img, x, y, w, 1, hex("#4a405a"));
    dot(img, x, y, hex("#5d5468"));
  }
  return img;
}

Image make_glow() {
  Image img(64, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      // Measured from pixel centres, so the fade is symmetric: the four middle pixels get alpha
      // 249, and the corners, beyond 32, get 0.
      const double d = std::hypot(x + 0.5 - 32.0, y + 0.5 - 32.0);
      const double a = 1.0 - std::min(1.0, d / 32.0);
      img.set_color(x, y, Color{255, 255, 255, static_cast<std::uint8_t>(std::lround(a * 255.0))});
    }
  }
  return img;
}

// Catnip radii come from tuning: keep the disc a sane size.
constexpr int MAX_DITHER_R = 256;

}  // namespace

PixelArt::PixelArt() {
  for (std::string_view n : SPRITES) spr.emplace(std::string(n), load_or_empty(SPRITE_DIR, n));
  // Needs the sprites loaded above: sprite() would hand back the empty texture for a name not
  // stored yet.
  for (std::string_view n : FLASHES) white.emplace(std::string(n), sprite(n).white_texture());
  for (std::string_view n : ICONS) icon.emplace(std::string(n), load_or_empty(ICON_DIR, n));
  pip_walk = load_or_empty(SPRITE_DIR, "pip_walk");
  pip_idle = load_or_empty(SPRITE_DIR, "pip_idle");
  pip_dead = load_or_empty(SPRITE_DIR, "pip_dead");
  pip_happy = load_or_empty(SPRITE_DIR, "pip_happy");
  pip_sleep = load_or_empty(SPRITE_DIR, "pip_sleep");
  win_bg = load_or_empty(SPRITE_DIR, "win_bg");
  hall_panorama = load_or_empty(SPRITE_DIR, "hall_panorama");
  home_arch = load_or_empty(SPRITE_DIR, "home_arch");
  home_room = load_or_empty(SPRITE_DIR, "home_room");
  store_room = load_or_empty(SPRITE_DIR, "store_room");
  skills_arch = load_or_empty(SPRITE_DIR, "skills_arch");
  skills_room = load_or_empty(SPRITE_DIR, "skills_room");
  pip_logo = load_or_empty(SPRITE_DIR, "pip_logo");
  logotype = load_or_empty(SPRITE_DIR, "logotype");
  // The lantern is optional: without its file the store room simply hangs none.
  {
    std::string rel(SPRITE_DIR);
    rel += "lantern.png";
    if (io::package_exists(rel)) lantern = load_or_empty(SPRITE_DIR, "lantern");
  }

  floor_tile = Texture(make_floor());
  for (int i = 0; i < 3; ++i)
    soil[static_cast<std::size_t>(i)] = Texture(make_soil(100 + static_cast<std::uint64_t>(i)));
  for (int v = 0; v < 4; ++v) cracks[static_cast<std::size_t>(v)] = Texture(make_crack(v));
  puddles[0] = Texture(make_puddle(14, 8));
  puddles[1] = Texture(make_puddle(20, 10));
  puddles[2] = Texture(make_puddle(28, 13));
  for (int i = 0; i < 3; ++i)
    rubble[static_cast<std::size_t>(i)] = Texture(make_rubble(400 + static_cast<std::uint64_t>(i)));
  glow = Texture(make_glow());
}

const Texture& PixelArt::sprite(std::string_view name) const {
  static const Texture none;
  auto it = spr.find(name);
  return it == spr.end() ? none : it->second;
}

// Null means the name is not in the list. A listed icon whose file failed to load is found, but
// empty.
const Texture* PixelArt::find_icon(std::string_view name) const {
  auto it = icon.find(name);
  return it == icon.end() ? nullptr : &it->second;
}

const Texture& PixelArt::dither(int r, int phase) {
  r = std::clamp(r, 0, MAX_DITHER_R);
  phase = phase & 1;  // the remainder taken non-negative
  // Each radius and phase pair gets its own key: radius 5 has 10 and 11.
  const int key = r * 2 + phase;
  auto it = _dither.find(key);
  if (it != _dither.end()) return it->second;
  // The odd size gives the disc a true centre pixel. The phases are complementary checkerboards:
  // at radius 1, phase 0 sets only the centre and phase 1 its four neighbours.
  const int n = 2 * r + 1;
  Image img(n, n);
  for (int y = -r; y <= r; ++y)
    for (int x = -r; x <= r; ++x)
      if (x * x + y * y <= r * r && (((x + y + phase) % 2) + 2) % 2 == 0) img.at(x + r, y + r) = 0xFFFFFFFFu;
  // Map nodes do not move on insertion, so references handed out earlier stay valid.
  return _dither.emplace(key, Texture(std::move(img))).first->second;
}

}  // namespace zint
