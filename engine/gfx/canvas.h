#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/rect.h"
#include "engine/core/vec2.h"
#include "engine/gfx/bitmap_font.h"
#include "engine/gfx/image.h"

namespace zint {

class Texture;

enum class BlendMode : std::uint8_t {
  Normal,    // source-over, premultiplied
  Additive,  // source added to the destination, each byte saturating at 255
};

// A 2D affine map: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Transform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Vec2 apply_linear(Vec2 p) const { return {a * p.x + c * p.y, b * p.x + d * p.y}; }
  // this * m: m is applied first.
  Transform operator*(const Transform& m) const;
  bool is_translation() const { return a == 1 && b == 0 && c == 0 && d == 1; }
  bool is_axis_aligned() const { return b == 0 && c == 0; }
};

// The optional parts of a Canvas call, named at the call site.
struct PolylineOptions {
  double width = 1.0;
  bool closed = false;  // the last point joins the first
};
struct ArcOptions {
  double width = 1.0;
  int segments = 0;
};
// How a texture is drawn, named at the call:
// `canvas.texture(t, pos, {.mirror = true, .scale = 2})`.
struct TextureOptions {
  bool mirror = false;       // flipped left to right within its own box
  Color modulate = Color{};  // multiplies colour and alpha; white draws it as it is
  double scale = 1.0;        // whole texture pixels become scale x scale
};
// A texture stretched over a box: no scale of its own.
struct StretchOptions {
  bool mirror = false;
  Color modulate = Color{};
};

// Immediate-mode software drawing into an Image.
//
// Conventions:
// - Positions and sizes are whole pixels: after the transform, corners are
//   rounded to nearest, halves away from zero (round_px). A rectangle's
//   position and size are rounded separately so a moving box keeps its size.
// - Negative or zero sizes, scales <= 0, NaN or infinite input draw nothing.
// - Nothing is ever written outside the image or the current clip.
// - The transform stack applies to every drawing call; clip rectangles are in
//   image pixels and are not transformed.
// - A pixel is covered by a shape when its centre lies inside the shape.
// - Textures are sampled nearest; under rotation by inverse mapping of each
//   destination pixel centre.
// - Colours are straight; they are premultiplied here. "modulate" multiplies
//   the texture's colours and alpha by the colour.
// A Canvas keeps its stacks between frames, so steady drawing allocates nothing.
class Canvas {
 public:
  explicit Canvas(Image& target);

  Image& target() { return *_img; }
  int width() const { return _img->width(); }
  int height() const { return _img->height(); }

  // Every pixel of the image becomes `c` (ignores clip, transform and blend).
  void clear(Color c);

  // ---- State
  void set_blend(BlendMode mode) { _blend = mode; }
  BlendMode blend() const { return _blend; }

  void push_transform();  // saves the current transform
  void pop_transform();   // restores it; an unmatched pop resets to identity
  void translate(Vec2 d);
  void rotate(double radians);  // positive turns +x toward +y (clockwise on screen)
  void scale(Vec2 s);
  void scale(double s) { scale(Vec2{s, s}); }
  void set_transform(const Transform& t) { _xf = t; }
  const Transform& transform() const { return _xf; }
  void reset_transform() { _xf = Transform{}; }

  // Intersects the current clip with `r` (image pixels) and saves the old one.
  void push_clip(IRect r);
  void pop_clip();  // an unmatched pop restores the whole image
  IRect clip() const { return _clip; }

  // ---- Shapes
  void fill_rect(Rect r, Color c);
  void pixel(Vec2 p, Color c);  // one pixel at round_px(p) (its top-left corner)
  // Lines join pixel centres (a 1 px line from (0,0) to (3,0) lights x = 0..3).
  // width <= 1 draws a thin stepped line that lights each pixel once; wider
  // lines are filled quads.
  void line(Vec2 a, Vec2 b, Color c, double width = 1.0);
  void polyline(std::span<const Vec2> points, Color c, const PolylineOptions& o = {});
  // An arc of `radius` around `center` from `start` to `end` radians (either
  // direction), as `segments` straight pieces (0 picks a count from the size).
  void arc(Vec2 center, double radius, double start, double end, Color c, const ArcOptions& o = {});
  // Filled, even-odd, any shape (convex or not); fewer than 3 points draw nothing.
  void polygon(std::span<const Vec2> points, Color c);

  // ---- Textures
  // The whole texture with its top-left at `pos`, covering w*scale x h*scale.
  void texture(const Texture& t, Vec2 pos, const TextureOptions& o = {});
  // The part `src` (texture pixels, clipped to the texture) at `pos`.
  void texture_region(const Texture& t, IRect src, Vec2 pos, const TextureOptions& o = {});
  // The texture (or its part `src`) stretched over `dst`.
  void texture_rect(const Texture& t, Rect dst, const StretchOptions& o = {});
  void texture_rect_region(const Texture& t, IRect src, Rect dst, const StretchOptions& o = {});
  // Repeats the texture over `dst`; `offset` is the texture pixel shown at
  // dst's top-left (any value: it wraps). `mirror` flips every tile.
  void tiled(const Texture& t, Rect dst, Vec2 offset = Vec2{}, const StretchOptions& o = {});

  // ---- Text
  // `pos` is the left end of the first line's baseline. '\n' starts a new line.
  // Drawn at font.scale_for(size): whole factors only.
  void text(const BitmapFont& font, std::string_view s, Vec2 pos, int size, Color c);

 private:
  void fill_irect(IRect r, std::uint32_t px);  // image pixels, clipped here
  void fill_span(int y, int x0, int x1, std::uint32_t px);
  void fill_poly_device(std::span<const Vec2> pts, std::uint32_t px);
  void thin_line_device(Vec2 a, Vec2 b, std::uint32_t px, bool skip_first, bool skip_last);
  void draw_texture(const Texture& t, IRect src, Rect local, bool mirror, Color modulate, bool wrap,
                    Vec2 offset);

  void text_glyph_turned(const BitmapFont& font, const BitmapFont::Glyph& g, double x, double y, int k,
                         Color col);

  Image* _img;
  Transform _xf;
  IRect _clip;
  BlendMode _blend = BlendMode::Normal;
  std::vector<Transform> _xf_stack;
  std::vector<IRect> _clip_stack;
  std::vector<Vec2> _scratch;     // device points for shapes
  std::vector<double> _xs;        // polygon span crossings
  std::vector<int> _cols, _rows;  // source column / row per destination pixel
  std::vector<int> _runs;         // contiguous source columns from each destination column
};

}  // namespace zint
