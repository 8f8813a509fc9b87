// Canvas against pixman on the same work, one run, view 270 x 585:
// (1) 350 alpha-blended, tinted sprites of 16..24 px, (2) a full-view additive
// layer, (3) a 256 x 256 blit. Each reports MP/s (megapixels composited per
// second); compare the Canvas and Pixman rows of a case for the ratio.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/gfx/canvas.h"
#include "engine/gfx/texture.h"

#if ZINT_HAVE_PIXMAN
#include <pixman.h>
#endif

namespace {

constexpr int VIEW_W = 270, VIEW_H = 585;
constexpr int SPRITES = 350;

// A round sprite with a soft rim and clear corners, like the game's foes.
zint::Image make_sprite(int n, int seed) {
  zint::Image img(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Distance of the pixel's centre from the sprite's centre, as a share of the radius. For n =
      // 16, pixel (0, 0) gives hypot(7.5, 7.5) / 8 = 1.33 and is skipped, while (0, 7) gives 0.94
      // and falls in the rim with alpha 140.
      const double d = std::hypot(x + 0.5 - n / 2.0, y + 0.5 - n / 2.0) / (n / 2.0);
      if (d > 1) continue;
      const auto a = static_cast<std::uint8_t>(d > 0.8 ? 140 : 255);
      // The casts wrap modulo 256. Sprites up to 24 px stay in range (green reaches 215, blue
      // falls to 108), but the 256 px one passes it: at x = 255 green is 1375, stored as 95.
      img.set_color(
          x, y,
          zint::Color{static_cast<std::uint8_t>(40 + seed * 20), static_cast<std::uint8_t>(100 + x * 5),
                      static_cast<std::uint8_t>(200 - y * 4), a});
    }
  return img;
}

zint::Image make_glow_layer() {
  zint::Image img(VIEW_W, VIEW_H);
  for (int y = 0; y < VIEW_H; ++y)
    for (int x = 0; x < VIEW_W; ++x) {
      // The mask keeps v in 0..63, so alpha runs from 20 to 83 and the whole layer is translucent.
      // At (10, 5) the sum is 85, v is 21 and alpha 41.
      const auto v = static_cast<std::uint8_t>((x * 7 + y * 3) & 63);
      img.set_color(x, y,
                    zint::Color{v, static_cast<std::uint8_t>(v / 2), 16, static_cast<std::uint8_t>(v + 20)});
    }
  return img;
}

struct Placement {
  int sprite, x, y;
  zint::Color tint;
};

// The input shared by the Canvas and Pixman cases: both read the same textures, places and tints,
// which is what makes their rows comparable.
struct Scene {
  std::vector<zint::Texture> sprites;
  std::vector<Placement> placed;
  zint::Texture glow;
  zint::Texture big;
  double sprite_pixels = 0;
  Scene() {
    for (int i = 0; i < 5; ++i) sprites.emplace_back(make_sprite(16 + 2 * i, i));
    // A fixed seed gives the same scene on every run. The shift drops the generator's low bits,
    // which repeat soonest, and leaves 24 bits, so the int is never negative and the remainders
    // below stay in range.
    std::uint32_t r = 12345;
    auto next = [&r] { return r = r * 1664525u + 1013904223u, static_cast<int>(r >> 8); };
    for (int i = 0; i < SPRITES; ++i) {
      const int s = next() % 5;
      // x falls in -20..269 and y in -20..584, so some sprites hang over an edge and clipping is
      // part of the work. Braces evaluate their items left to right, which fixes the order of the
      // draws; a constructor call with parentheses would not.
      placed.push_back(Placement{s, next() % (VIEW_W + 20) - 20, next() % (VIEW_H + 20) - 20,
                                 zint::Color{255, static_cast<std::uint8_t>(160 + next() % 96),
                                             static_cast<std::uint8_t>(160 + next() % 96),
                                             static_cast<std::uint8_t>(200 + next() % 56)}});
      // Counts the full square, 400 pixels for s = 2, with its clear corners and whatever lies
      // outside the view. Both libraries are credited with the same figure, so the ratio holds,
      // though the absolute rate is a little high.
      sprite_pixels += (16 + 2 * s) * (16 + 2 * s);
    }
    glow = zint::Texture(make_glow_layer());
    zint::Image b = make_sprite(256, 2);
    big = zint::Texture(std::move(b));
  }
};

const Scene& scene() {
  // Built on the first call and then kept for the whole program. Each case calls this before its
  // timed loop, so the building is not measured.
  static const Scene s;
  return s;
}

void set_rate(benchmark::State& state, double pixels) {
  // `pixels` is the work of one iteration: the library multiplies it by the iteration count and
  // divides by the time. A 256 x 256 blit adds 0.065536 MP, so 1,000 of them in a second show as
  // 65.5 MP/s.
  state.counters["MP/s"] = benchmark::Counter(pixels * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

// ---- Canvas

void BM_Canvas_Sprites(benchmark::State& state) {
  const Scene& s = scene();
  zint::Image target(VIEW_W, VIEW_H);
  target.fill(zint::Color{30, 30, 40});
  zint::Canvas c(target);
  // The target is not refilled between iterations, so each pass draws over the last one and only
  // the compositing is timed.
  for (auto _ : state) {
    for (const Placement& p : s.placed)
      c.texture(s.sprites[static_cast<std::size_t>(p.sprite)],
                {static_cast<double>(p.x), static_cast<double>(p.y)}, {.modulate = p.tint});
    benchmark::DoNotOptimize(target.data());
  }
  set_rate(state, s.sprite_pixels);
}

void BM_Canvas_AdditiveLayer(benchmark::State& state) {
  const Scene& s = scene();
  zint::Image target(VIEW_W, VIEW_H);
  target.fill(zint::Color{30, 30, 40});
  zint::Canvas c(target);
  c.set_blend(zint::BlendMode::Additive);
  for (auto _ : state) {
    c.texture(s.glow, {0, 0});
    benchmark::DoNotOptimize(target.data());
  }
  set_rate(state, VIEW_W * VIEW_H);
}

void BM_Canvas_Blit256(benchmark::State& state) {
  const Scene& s = scene();
  zint::Image target(VIEW_W, VIEW_H);
  target.fill(zint::Color{30, 30, 40});
  zint::Canvas c(target);
  for (auto _ : state) {
    // At (7, 100) the blit ends at x = 263 and y = 356, inside the view, so no pixel is clipped
    // and the rate counts real work only.
    c.texture(s.big, {7, 100});
    benchmark::DoNotOptimize(target.data());
  }
  set_rate(state, 256 * 256);
}

BENCHMARK(BM_Canvas_Sprites);
BENCHMARK(BM_Canvas_AdditiveLayer);
BENCHMARK(BM_Canvas_Blit256);

#if ZINT_HAVE_PIXMAN
// Our pixels are R,G,B,A bytes: pixman's a8b8g8r8 on little-endian.
pixman_image_t* wrap(const zint::Image& img) {
  // pixman borrows the pixels and does not copy them, so the image must outlive the wrapper. The
  // cast is there because pixman takes a plain pointer even for sources, which it only reads. The
  // last argument is the row stride in bytes.
  return pixman_image_create_bits(PIXMAN_a8b8g8r8, img.width(), img.height(),
                                  const_cast<std::uint32_t*>(img.data()), img.width() * 4);
}

void BM_Pixman_Sprites(benchmark::State& state) {
  const Scene& s = scene();
  zint::Image target(VIEW_W, VIEW_H);
  target.fill(zint::Color{30, 30, 40});
  pixman_image_t* dst = wrap(target);
  std::vector<pixman_image_t*> src;
  for (const zint::Texture& t : s.sprites) src.push_back(wrap(t.image()));
  // The tint as a solid mask per sprite: range 0 alpha only (pixman's fast
  // path), range 1 component alpha (the full colour tint the canvas does).
  std::vector<pixman_image_t*> masks;
  for (const Placement& p : s.placed) {
    // pixman colours are premultiplied with 16 bits a channel, so each channel is scaled by alpha
    // first and then by 257, which maps 255 to 65535. Red 160 with alpha 200 gives 125, then
    // 32125.
    const pixman_color_t col{static_cast<std::uint16_t>(p.tint.r * p.tint.a / 255 * 257),
                             static_cast<std::uint16_t>(p.tint.g * p.tint.a / 255 * 257),
                             static_cast<std::uint16_t>(p.tint.b * p.tint.a / 255 * 257),
                             static_cast<std::uint16_t>(p.tint.a * 257)};
    // One mask per placement, in the order of `placed`, because the loop below looks them up by
    // the same index. Making them here keeps their cost out of the timing.
    pixman_image_t* m = pixman_image_create_solid_fill(&col);
    if (state.range(0) == 1) pixman_image_set_component_alpha(m, 1);
    masks.push_back(m);
  }
  for (auto _ : state) {
    for (std::size_t i = 0; i < s.placed.size(); ++i) {
      const Placement& p = s.placed[i];
      // The sprites are square, so the width serves as the height too.
      const int n = s.sprites[static_cast<std::size_t>(p.sprite)].width();
      pixman_image_composite32(PIXMAN_OP_OVER, src[static_cast<std::size_t>(p.sprite)], masks[i], dst, 0, 0,
                               0, 0, p.x, p.y, n, n);
    }
    benchmark::DoNotOptimize(target.data());
  }
  set_rate(state, s.sprite_pixels);
  // Releases the wrappers only; the pixels belong to the textures and to `target`, which is still
  // alive here.
  for (auto* m : masks) pixman_image_unref(m);
  for (auto* i : src) pixman_image_unref(i);
  pixman_image_unref(dst);
}

void BM_Pixman_AdditiveLayer(benchmark::State& state) {
  const Scene& s = scene();
  zint::Image target(VIEW_W, VIEW_H);
  target.fill(zint::Color{30, 30, 40});
  pixman_image_t* dst = wrap(target);
  pixman_image_t* src = wrap(s.glow.image());
  for (auto _ : state) {
    // This operator adds channel by channel and stops at the maximum. No mask is needed, as the
    // layer has no tint.
    pixman_image_composite32(PIXMAN_OP_ADD, src, nullptr, dst, 0, 0, 0, 0, 0, 0, VIEW_W, VIEW_H);
    benchmark::DoNotOptimize(target.data());
  }
  set_rate(state, VIEW_W * VIEW_H);
  pixman_image_unref(src);
  pixman_image_unref(dst);
}

void BM_Pixman_Blit256(benchmark::State& state) {
  const Scene& s = scene();
  zint::Image target(VIEW_W, VIEW_H);
  target.fill(zint::Color{30, 30, 40});
  pixman_image_t* dst = wrap(target);
  pixman_image_t* src = wrap(s.big.image());
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 7, 100, 256, 256);
    benchmark::DoNotOptimize(target.data());
  }
  set_rate(state, 256 * 256);
  pixman_image_unref(src);
  pixman_image_unref(dst);
}

BENCHMARK(BM_Pixman_Sprites)->Arg(0)->Arg(1);
BENCHMARK(BM_Pixman_AdditiveLayer);
BENCHMARK(BM_Pixman_Blit256);
#endif

}  // namespace

BENCHMARK_MAIN();
