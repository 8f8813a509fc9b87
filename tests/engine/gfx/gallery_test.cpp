// The rasterizer's portrait: every canvas operation drawn into one picture and
// compared pixel for pixel with the reviewed golden image. After a deliberate
// change, regenerate it with ZINT_UPDATE_GOLDEN=1 and look at it before committing.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/env.h"
#include "engine/gfx/bitmap_font.h"
#include "engine/gfx/canvas.h"
#include "engine/gfx/png.h"
#include "engine/gfx/texture.h"
#include "tests/support/golden.h"
#include "engine/io/files.h"

namespace zint {
namespace {

// Three small textures are built in code, then drawn with shapes, text, transforms and clips onto
// one 240 x 320 image that goes to the golden comparison. All drawing runs through a single
// canvas, so blend mode, transform stack and clip stack are shared state, and each section puts
// back what it changed before the next begins. Order counts too: later draws blend over earlier
// pixels, so moving a call can change the picture.
constexpr double PI = 3.14159265358979323846;

// A 12 x 10 sprite with a clear outline, a soft edge and an asymmetric face,
// so flips, turns and tints all show.
Texture make_sprite() {
  Image img(12, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) {
      // Distance from the sprite's middle, scaled so that d is 1 on an ellipse with radii 6 and 5.
      // Pixel (0, 4) gives d of about 0.85 and joins the dark outline; corner (0, 0) gives about
      // 1.65 and stays clear.
      const double dx = (x - 5.5) / 6.0, dy = (y - 4.5) / 5.0;
      const double d = dx * dx + dy * dy;
      if (d > 1.0) continue;
      Color c = d > 0.7 ? Color{40, 20, 60} : Color{230, 140, 60};
      // Replaces the outline colour as well as the body, so top and bottom differ and a half turn
      // can't pass for a mirror image.
      if (y >= 6) c = Color{200, 90, 40};
      img.set_color(x, y, c);
    }
  // The face has to come after the loop, which would otherwise paint over it.
  img.set_color(8, 3, Color{255, 255, 255});  // the eye: looks right
  img.set_color(9, 3, Color{0, 0, 0});
  img.set_color(11, 5, Color{255, 220, 80, 160});  // a half-clear nose
  return Texture(std::move(img));
}

Texture make_tile() {
  Image img(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // Upright joints sit at x = 7 in rows 0 to 3 and at x = 3 below, like staggered bricks; row
      // 7 is all mortar.
      const bool mortar = y == 7 || (y < 4 ? x == 7 : x == 3);
      // Red climbs by 6 per column, so a mirrored brick differs from a plain one. The cast is
      // needed because braces reject narrowing from int.
      img.set_color(x, y, mortar ? Color{50, 45, 60} : Color{static_cast<std::uint8_t>(90 + 6 * x), 80, 100});
    }
  img.set_color(1, 1, Color{255, 0, 0});  // marks the tile's top-left
  return Texture(std::move(img));
}

Texture make_glow() {
  Image img(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // Measured from pixel centres, so the glow is symmetric about (8, 8). The four middle pixels
      // have d of about 0.088 and alpha 232; full 255 is not reached.
      const double d = std::hypot(x + 0.5 - 8, y + 0.5 - 8) / 8;
      // Corners lie beyond the radius: d is about 1.33 at (0, 0). Without the max, the alpha of
      // -83 would wrap to 173 in the cast.
      const double a = std::max(0.0, 1.0 - d);
      img.set_color(x, y, Color{255, 255, 255, static_cast<std::uint8_t>(std::lround(a * 255))});
    }
  return Texture(std::move(img));
}

Image draw_gallery() {
  io::set_package_dir(ZINT_TEST_PACKAGE_DIR);
  const BitmapFont font = BitmapFont::load_package("assets/fonts/zint_font.fnt");
  const BitmapFont small = BitmapFont::load_package("assets/fonts/zint_small.fnt");
  const Texture sprite = make_sprite(), tile = make_tile(), glow = make_glow();
  Image img(240, 320);
  Canvas c(img);
  c.clear(Color{24, 20, 32});
  const Color label{200, 190, 170};
  // Draws with whatever blend mode, transform and clip are current, so call it only between
  // sections, when these are back to normal.
  auto caption = [&](double x, double y, const char* s) { c.text(small, s, {x, y}, 5, label); };

  // Row 1: rectangles, pixels, blend modes.
  caption(4, 8, "FILL_RECT");
  c.fill_rect(Rect{4, 12, 30, 20}, Color{200, 60, 60});
  c.fill_rect(Rect{20, 20, 30, 20}, Color{60, 120, 220, 128});
  c.fill_rect(Rect{10.5, 36.5, 10.5, 3.4}, Color{240, 240, 90});  // halves round away from zero
  c.fill_rect(Rect{40, 12, -10, 8}, Color{255, 0, 0});            // negative: nothing
  caption(60, 8, "PIXEL");
  for (int i = 0; i < 10; ++i) c.pixel({60.0 + i * 2, 14.0 + (i % 3) * 3}, Color{255, 255, 255});
  caption(90, 8, "ADDITIVE");
  c.fill_rect(Rect{90, 12, 40, 28}, Color{80, 40, 40});
  c.set_blend(BlendMode::Additive);
  c.fill_rect(Rect{96, 16, 20, 20}, Color{0, 200, 80});
  // Over the base and the green, the sums are 280, 320 and 375, so all three channels stop at 255.
  c.fill_rect(Rect{106, 22, 20, 16}, Color{200, 80, 255});  // saturates where they cross
  c.texture_rect(glow, Rect{136, 10, 32, 32}, {.modulate = Color{255, 180, 60}});
  c.texture_rect(glow, Rect{150, 16, 24, 24}, {.modulate = Color{80, 160, 255}});
  c.set_blend(BlendMode::Normal);
  caption(180, 8, "TEXT");
  c.text(font, "Zintwold", {180, 22}, 9, Color{240, 220, 160});
  c.text(font, "x2", {180, 40}, 18, Color{255, 120, 90});
  c.text(font, "x2", {206, 40}, 20, Color{90, 200, 255});  // 20 px still draws at x2

  // Row 2: lines, polylines, arcs, polygons.
  caption(4, 52, "LINE");
  for (int i = 0; i < 8; ++i) {
    // Steps of 22.5 degrees from 0 to 157.5 give eight different slopes. Red peaks at 120 + 7 * 16
    // = 232, which still fits a byte.
    const double a = i * PI / 8;
    c.line({24, 76}, Vec2{24, 76} + Vec2::from_angle(a) * 18,
           Color{static_cast<std::uint8_t>(120 + i * 16), 200, 120});
  }
  c.line({4, 96}, {44, 90}, Color{255, 200, 80}, 3);
  caption(52, 52, "POLYLINE");
  const Vec2 zig[] = {{52, 90}, {60, 62}, {68, 90}, {76, 62}, {84, 90}};
  c.polyline(zig, Color{120, 220, 255, 160});
  const Vec2 box[] = {{54, 58}, {86, 58}, {86, 94}, {54, 94}};
  c.polyline(box, Color{255, 255, 255, 96}, {.closed = true});
  caption(94, 52, "ARC");
  c.arc({112, 78}, 14, 0, 2 * PI, Color{255, 220, 120});
  c.arc({112, 78}, 9, -PI / 2, PI, Color{255, 120, 160}, {.width = 2});
  c.arc({112, 78}, 4, PI, 0, Color{160, 255, 160});
  caption(134, 52, "POLYGON");
  const Vec2 tri[] = {{136, 94}, {150, 58}, {164, 94}};
  c.polygon(tri, Color{90, 200, 120});
  Vec2 star[5];
  // Each step is 144 degrees, so the outline visits every second tip and crosses itself, which
  // makes the centre depend on the polygon fill rule.
  for (int i = 0; i < 5; ++i) star[i] = Vec2{190, 77} + Vec2::from_angle(-PI / 2 + i * 4 * PI / 5) * 18;
  c.polygon(star, Color{255, 210, 60, 200});
  const Vec2 concave[] = {{214, 60}, {236, 60}, {236, 94}, {225, 72}, {214, 94}};
  c.polygon(concave, Color{180, 120, 255});

  // Row 3: sprites.
  caption(4, 108, "TEXTURE");
  c.texture(sprite, {4, 114});
  c.texture(sprite, {20, 114}, {.mirror = true});  // mirrored: looks left
  c.texture(sprite, {36, 114}, {.modulate = Color{120, 200, 255}});
  c.texture(sprite, {52, 114}, {.modulate = Color{255, 255, 255, 110}});
  c.texture(sprite.white_texture(), {68, 114});
  c.texture(sprite, {4, 128}, {.scale = 2.0});
  c.texture(sprite, {30, 128}, {.mirror = true, .modulate = Color{255, 160, 160}, .scale = 3.0});
  c.texture(sprite, {68, 128}, {.scale = 1.5});
  caption(90, 108, "REGION");
  c.texture_region(sprite, IRect{6, 0, 6, 10}, {90, 114});
  c.texture_region(sprite, IRect{6, 0, 6, 10}, {100, 114}, {.mirror = true});
  // Only source columns 0 to 4 and rows 5 to 9 exist. Column 0 lands at x = 113, not 110.
  c.texture_region(sprite, IRect{-3, 5, 8, 8}, {110, 114});  // partly outside: stays in place
  c.texture_region(sprite, IRect{0, 0, 6, 5}, {90, 128}, {.scale = 4.0});
  caption(124, 108, "STRETCH");
  c.texture_rect(sprite, Rect{124, 114, 40, 12});
  c.texture_rect(sprite, Rect{124, 128, 10, 30}, {.mirror = true});
  c.texture_rect_region(tile, IRect{0, 0, 4, 4}, Rect{138, 128, 26, 26},
                        {.modulate = Color{255, 255, 255, 200}});
  caption(170, 108, "TILED");
  // 66 x 20 is no multiple of 8, so the last column and row of tiles are cut.
  c.tiled(tile, Rect{170, 114, 66, 20});
  c.tiled(tile, Rect{170, 136, 66, 20}, {3, 5}, {.mirror = true});

  // Row 4: the transform stack.
  caption(4, 172, "ROTATE 0 90 180 270");
  for (int k = 0; k < 4; ++k) {
    c.push_transform();
    // Move first, then turn: the sprite, drawn from (-6, -5), spins about its own middle. Swapped,
    // it would swing around the image's corner.
    c.translate({20.0 + k * 26, 192});
    c.rotate(k * PI / 2);
    c.texture(sprite, {-6, -5});
    c.pop_transform();
  }
  caption(110, 172, "45 DEG");
  for (int k = 0; k < 3; ++k) {
    c.push_transform();
    c.translate({122.0 + k * 22, 192});
    c.rotate((k + 1) * PI / 4);
    c.texture(sprite, {-6, -5}, {.mirror = k == 1});
    c.pop_transform();
  }
  caption(180, 172, "SCALE");
  c.push_transform();
  c.translate({182, 180});
  c.scale({2, 1.5});
  c.texture(sprite, {0, 0});
  // Multiplies onto the scale above, giving -2 across. Drawing at -26 then covers x = 210 to 234,
  // just right of the first copy at 182 to 206.
  c.scale({-1, 1});
  c.texture(sprite, {-26, 0});
  c.pop_transform();
  c.push_transform();
  c.translate({20, 222});
  c.rotate(0.35);
  c.fill_rect(Rect{-12, -6, 24, 12}, Color{90, 160, 220});
  c.text(font, "tilt", {-10, 3}, 9, Color{255, 255, 255});
  c.pop_transform();
  c.push_transform();
  c.translate({60, 224});
  c.rotate(-PI / 6);
  c.tiled(tile, Rect{-14, -10, 28, 20});
  c.pop_transform();

  // Row 5: clipping.
  caption(90, 212, "CLIP");
  c.push_clip(IRect{90, 216, 60, 40});
  c.fill_rect(Rect{80, 206, 200, 200}, Color{60, 60, 90});
  // Leaves x 110 to 150 and y 216 to 236 open.
  c.push_clip(IRect{110, 200, 60, 36});  // nested: the intersection
  c.tiled(tile, Rect{0, 0, 240, 320});
  c.pop_clip();
  // The outer clip applies again and trims this 24 x 20 sprite by 6 columns on the left and 4 rows
  // at the bottom.
  c.texture(sprite, {84, 240}, {.scale = 2.0});
  c.text(font, "clipped text", {130, 250}, 9, Color{255, 255, 0});
  c.pop_clip();
  c.push_clip(IRect{-20, -20, 10, 10});  // off the image: nothing
  // Would turn the whole picture red if an empty clip let anything through.
  c.fill_rect(Rect{0, 0, 240, 320}, Color{255, 0, 0});
  c.pop_clip();

  // Row 6: the fonts.
  c.text(font, "The quick brown fox jumps", {4, 276}, 9, Color{230, 230, 230});
  c.text(font, "over the lazy dog? 0123456789", {4, 288}, 9, Color{230, 230, 230});
  // With the question mark in the line above, this covers all printable ASCII punctuation.
  c.text(font, "!\"#$%&'()*+,-./:;<=>@[\\]^_`{|}~", {4, 300}, 9, Color{200, 200, 120});
  c.text(small, "SMALL CAPTIONS 0123456789 LV 12 XP +5%", {4, 312}, 5, Color{160, 220, 255});
  c.text(font, "HP", {200, 234}, 18, Color{255, 90, 90});
  return img;
}

TEST(GalleryTest, MatchesTheReviewedGolden) {
  // A change to the font assets alters the picture just as a canvas change does.
  const Image actual = draw_gallery();
  test::expect_golden(actual, "tests/engine/gfx/golden/gallery.png", "gallery_actual.png");
}

}  // namespace
}  // namespace zint
