#include "menus/menu_kit.h"

#include <algorithm>

#include "engine/gfx/canvas.h"
#include "engine/ui/tween.h"

namespace zint::menu {

double back_out(double k) { return ease::back_out(k); }

bool primary(const InputEvent& e) {
  switch (e.type) {
    case EventType::MouseDown:
    case EventType::MouseUp:
      return e.button == MouseButton::Left;
    case EventType::MouseMotion:
      return true;
    case EventType::TouchDown:
    case EventType::TouchUp:
    case EventType::TouchDrag:
      return e.index == 0;
    default:
      return false;
  }
}

int text_width(const BitmapFont& f, std::string_view s, int size) { return f.line_width(s, size); }

int bold_width(const BitmapFont& f, std::string_view s, int size) {
  return f.line_width(s, size) + static_cast<int>(s.size());
}

void bold_text(Canvas& c, const BitmapFont& f, std::string_view s, Vec2 at, int size, Color col) {
  double x = at.x;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const std::string_view ch = s.substr(i, 1);
    c.text(f, ch, {x, at.y}, size, col);
    c.text(f, ch, {x + 1, at.y}, size, col);
    x += f.line_width(ch, size) + 1;
  }
}

void text_centered(Canvas& c, const BitmapFont& f, std::string_view s, double cx, double y, int size,
                   Color col, const CenteredText& o) {
  const int w = o.bold ? bold_width(f, s, size) : f.line_width(s, size);
  const Vec2 at{std::floor(cx - w / 2.0), std::round(y)};
  if (o.shadow.a > 0 && o.dy != 0) {
    const Color sh = o.shadow.alpha(col.a / 255.0);
    if (o.bold)
      bold_text(c, f, s, {at.x, at.y + o.dy}, size, sh);
    else
      c.text(f, s, {at.x, at.y + o.dy}, size, sh);
  }
  if (o.bold)
    bold_text(c, f, s, at, size, col);
  else c.text(f, s, at, size, col);
}

void disc(Canvas& c, Vec2 centre, int r, Color col) {
  if (r < 0 || col.a == 0) return;
  const double cx = std::round(centre.x), cy = std::round(centre.y);
  for (int y = -r; y <= r; ++y) {
    const int half = static_cast<int>(std::floor(std::sqrt(static_cast<double>(r * r - y * y))));
    c.fill_rect({cx - half, cy + y, 2.0 * half + 1, 1}, col);
  }
}

void glow(Canvas& c, Vec2 centre, int r, Color col, double k) {
  k = clamp01(k);
  if (k <= 0) return;
  disc(c, centre, r, col.alpha(k));
  disc(c, centre, std::max(1, r / 2), col.alpha(k));
}

void push_local_clip(Canvas& c, Rect r) {
  const Transform& t = c.transform();
  const int x0 = static_cast<int>(std::floor(r.x + t.tx)), y0 = static_cast<int>(std::floor(r.y + t.ty));
  c.push_clip({x0, y0, static_cast<int>(std::ceil(r.w)), static_cast<int>(std::ceil(r.h))});
}

void slab(Canvas& c, Rect r, int lip, int sink, const SlabLook& look, double a) {
  sink = std::clamp(sink, 0, lip);
  const double face_h = r.h - lip;
  // The outline around the whole slab, the lip under the face, then the face.
  MissionDraw::octo(c, {r.x - 1, r.y - 1 + sink, r.w + 2, r.h + 2 - sink}, 2, look.outline.alpha(a));
  MissionDraw::octo(c, {r.x, r.y + sink, r.w, r.h - sink}, 1, look.lip.alpha(a));
  const Rect face{r.x, r.y + sink, r.w, face_h};
  MissionDraw::octo(c, face, 1, look.face.alpha(a));
  c.fill_rect({face.x + 1, face.y, face.w - 2, 1}, look.face_light.alpha(a));
  c.fill_rect({face.x, face.y + 1, 1, face.h - 2}, look.face_light.alpha(a * 0.6));
}

void glyph(Canvas& c, GlyphRows rows, Vec2 at, Color col) {
  for (std::size_t j = 0; j < rows.size(); ++j)
    for (std::size_t i = 0; i < rows[j].size(); ++i)
      if (rows[j][i] == '#') c.fill_rect({at.x + static_cast<double>(i), at.y + static_cast<double>(j), 1, 1}, col);
}

Rng& looks_rng() {
  static Rng rng(0x3e7a'5a11ULL);
  return rng;
}

}  // namespace zint::menu
