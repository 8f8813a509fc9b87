/*
 * Each paint climbs to the top control, searches that whole tree for a button whose tooltip is
 * due, and draws its words in a box beside it. Nothing is carried over between paints, so the box
 * goes as soon as no button is due.
 */
#include "engine/ui/tooltip.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/canvas.h"

namespace zint {

namespace {

// The first button of the subtree whose tooltip is due (at most one rests
// under the pointer or is held at a time).
const Button* due_button(const Node& n) {
  // A hidden node rules out its whole subtree.
  if (!n.visible()) return nullptr;
  if (const auto* b = dynamic_cast<const Button*>(&n); b && b->tooltip_due()) return b;
  for (const auto& ch : n.children())
    if (const Button* b = due_button(*ch)) return b;
  return nullptr;
}

}  // namespace

Tooltip::Tooltip() : Control("Tooltip") {
  set_full_rect();
  mouse_filter = MouseFilter::Ignore;
  box.fill = Color{0x17, 0x12, 0x1e};
  box.border = Color{0x4a, 0x40, 0x5a};
  box.border_width = 1;
  box.radius = 2;
  box.margin_left = box.margin_right = 4;
  box.margin_top = box.margin_bottom = 3;
}

Rect Tooltip::place(Rect b, Vec2 view, Vec2 words) const {
  const double w = words.x + box.margin_left + box.margin_right;
  const double h = words.y + box.margin_top + box.margin_bottom;
  double x = std::floor(b.x + (b.w - w) / 2);
  double y = b.y - gap - h;
  // A button at y 12 with a box 15 high and a gap of 3 would start at -6, so the box goes below.
  if (y < 0) y = b.y + b.h + gap;
  // The inner max keeps the upper bound from dropping under 0 when the box is wider than the view,
  // which std::clamp does not allow.
  x = std::clamp(x, 0.0, std::max(0.0, view.x - w));
  y = std::clamp(y, 0.0, std::max(0.0, view.y - h));
  return {x, y, w, h};
}

void Tooltip::paint(Canvas& c, double a) {
  const Control* top = this;
  while (const Control* p = top->parent_control()) top = p;
  _shown = due_button(*top);
  if (!_shown) return;
  const Theme& th = effective_theme();
  const BitmapFont* f = th.font;
  if (!f || f->empty()) return;
  const int sz = th.font_size;
  const int k = f->scale_for(sz);
  const Vec2 words{static_cast<double>(f->line_width(_shown->tooltip, sz)), f->line_height() * k * 1.0};
  const Rect g = global_rect();
  const Rect b = _shown->global_rect();
  Rect r = place({b.x - g.x, b.y - g.y, b.w, b.h}, size(), words);
  box.draw(c, r, a);
  c.text(*f, _shown->tooltip, {r.x + box.margin_left, r.y + box.margin_top + f->baseline() * k}, sz,
         font_color.alpha(a));
}

}  // namespace zint
