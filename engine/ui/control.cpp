/*
 * Lays out, draws and routes input for a tree of nested controls, and builds labels, buttons and
 * containers on top of that. Layout runs from the top down: layout_in() or fit_child() sets a
 * control's rectangle from its minimum size, then place_children() hands space to the controls
 * below. The topmost control's draw() lays out its whole tree before painting it, and input() does
 * the same ahead of the frame's first pointer event, so hit tests and painting work from the same
 * rectangles. Keyboard focus and pointer capture are two pointers shared by every control; they
 * decide who hears keys and who holds a drag.
 */
#include "engine/ui/control.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/canvas.h"
#include "engine/gfx/texture.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/containers.h"

namespace zint {

namespace {

// Neither pointer owns its control, so a control must clear both when it leaves the tree or is
// destroyed.
Control* g_focus = nullptr;
Control* g_capture = nullptr;

const Theme& default_theme() {
  static const Theme t;
  return t;
}

bool is_motion(const InputEvent& e) {
  return e.type == EventType::MouseMotion || e.type == EventType::TouchDrag;
}

// Only the primary pointer works the UI: the left button, or a touch (which
// the touch screen reports as one finger per index; any finger taps).
bool primary(const InputEvent& e) {
  if (e.type == EventType::MouseDown || e.type == EventType::MouseUp) return e.button == MouseButton::Left;
  return true;
}

// Position and size are rounded separately, so a box's width in pixels does not change with where
// it lies.
Rect snapped(Rect r) {
  return {static_cast<double>(round_px(r.x)), static_cast<double>(round_px(r.y)),
          static_cast<double>(round_px(r.w)), static_cast<double>(round_px(r.h))};
}

}  // namespace

UiAction ui_action(const InputEvent& e) {
  if (e.type != EventType::KeyDown) return UiAction::None;
  switch (e.key) {
    case Key::Left:
      return UiAction::Left;
    case Key::Right:
      return UiAction::Right;
    case Key::Enter:
    case Key::Space:
      // A held key repeats, and without this check a held Enter would press the focused button
      // over and over. Left and Right do repeat.
      return e.repeat ? UiAction::None : UiAction::Accept;
    case Key::Escape:
      return e.repeat ? UiAction::None : UiAction::Cancel;
    default:
      return UiAction::None;
  }
}

// ------------------------------------------------------------------- boxes

void fill_cut_rect(Canvas& c, Rect r, int radius, Color col) {
  r = snapped(r);
  if (r.empty() || col.a == 0) return;
  // The cut is at most half the shorter side, so the top and bottom steps never meet. A 10x6 box
  // with radius 2 gets rows 0 and 5 six pixels wide, rows 1 and 4 eight wide, and a full body over
  // rows 2 and 3. No pixel is painted twice, which would show with a translucent colour.
  const int cut = std::clamp(radius, 0, static_cast<int>(std::min(r.w, r.h) / 2));
  for (int i = 0; i < cut; ++i) {
    const int inset = cut - i;
    c.fill_rect({r.x + inset, r.y + i, r.w - 2 * inset, 1}, col);
    c.fill_rect({r.x + inset, r.y + r.h - 1 - i, r.w - 2 * inset, 1}, col);
  }
  c.fill_rect({r.x, r.y + cut, r.w, r.h - 2 * cut}, col);
}

void stroke_cut_rect(Canvas& c, Rect r, int radius, int width, Color col) {
  r = snapped(r);
  if (col.a == 0) return;
  // Each pass draws a ring one pixel further in, with a radius one smaller, so the stepped corners
  // nest without gaps. It stops early once the box is too small for another ring.
  for (int k = 0; k < width; ++k) {
    const Rect q{r.x + k, r.y + k, r.w - 2 * k, r.h - 2 * k};
    if (q.w < 1 || q.h < 1) return;
    const int cut = std::clamp(radius - k, 0, static_cast<int>(std::min(q.w, q.h) / 2));
    c.fill_rect({q.x + cut, q.y, q.w - 2 * cut, 1}, col);
    c.fill_rect({q.x + cut, q.y + q.h - 1, q.w - 2 * cut, 1}, col);
    c.fill_rect({q.x, q.y + cut, 1, q.h - 2 * cut}, col);
    c.fill_rect({q.x + q.w - 1, q.y + cut, 1, q.h - 2 * cut}, col);
    // Starts at 1 because the straight edges already cover the ends of each corner. With a cut of
    // 3 the top edge starts at (3,0) and the left one at (0,3), leaving (2,1) and (1,2) for this
    // loop.
    for (int i = 1; i < cut; ++i) {  // the stepped corners
      const int in = cut - i;
      c.fill_rect({q.x + in, q.y + i, 1, 1}, col);
      c.fill_rect({q.x + q.w - 1 - in, q.y + i, 1, 1}, col);
      c.fill_rect({q.x + in, q.y + q.h - 1 - i, 1, 1}, col);
      c.fill_rect({q.x + q.w - 1 - in, q.y + q.h - 1 - i, 1, 1}, col);
    }
  }
}

void StyleBox::draw(Canvas& c, Rect r, double a) const {
  r = snapped(r);
  if (draw_center) {
    if (lip > 0) {
      // The whole box goes down in the lip colour first and the shorter face over it, so just the
      // bottom `lip` rows stay visible: a box 20 high with a lip of 3 has a 17-pixel face.
      fill_cut_rect(c, r, radius, lip_fill.alpha(a));
      fill_cut_rect(c, {r.x, r.y, r.w, r.h - lip}, radius, fill.alpha(a));
    } else {
      fill_cut_rect(c, r, radius, fill.alpha(a));
    }
  }
  if (border_width > 0) stroke_cut_rect(c, r, radius, border_width, border.alpha(a));
}

// ----------------------------------------------------------------- control

Control::~Control() {
  if (g_focus == this) g_focus = nullptr;
  if (g_capture == this) g_capture = nullptr;
}

void Control::exit_tree() {
  // A control can leave the tree and live on. If it kept the capture, input() would turn pointer
  // events away from every other control.
  if (g_focus == this) g_focus = nullptr;
  if (g_capture == this) g_capture = nullptr;
}

void Control::set_full_rect() {
  anchor_left = anchor_top = 0;
  anchor_right = anchor_bottom = 1;
  offset_left = offset_top = offset_right = offset_bottom = 0;
}

void Control::set_rect(Rect r) {
  // With all anchors at 0 the offsets are plain coordinates in the parent. The right and bottom
  // offsets are edges, not sizes: x 10 and w 30 store 10 and 40.
  anchor_left = anchor_top = anchor_right = anchor_bottom = 0;
  offset_left = r.x;
  offset_top = r.y;
  offset_right = r.x + r.w;
  offset_bottom = r.y + r.h;
}

Control* Control::parent_control() const { return Control::of(parent()); }

double Control::effective_alpha() const {
  double a = alpha;
  for (const Control* p = parent_control(); p; p = p->parent_control()) a *= p->alpha;
  return std::clamp(a, 0.0, 1.0);
}

const Theme& Control::effective_theme() const {
  for (const Control* p = this; p; p = p->parent_control())
    if (p->theme) return *p->theme;
  return default_theme();
}

Vec2 Control::minimum_size() const {
  const Vec2 c = content_min_size();
  return {std::max(custom_min_size.x, c.x), std::max(custom_min_size.y, c.y)};
}

bool Control::has_point(Vec2 local) const {
  // A custom hit test replaces the rectangle altogether. The rectangle leaves out its right and
  // bottom edges, so two controls side by side never both claim a point on their border.
  if (hit_test) return hit_test(local);
  return local.x >= 0 && local.y >= 0 && local.x < _size.x && local.y < _size.y;
}

bool Control::clipped_out(Vec2 g) const {
  // Starts at the parent, as a control's own clipping limits its children and not itself. It reads
  // global rectangles, so the tree must be laid out first.
  for (const Control* p = parent_control(); p; p = p->parent_control())
    if (p->clip_children && !p->global_rect().contains(g)) return true;
  return false;
}

void Control::layout_in(Vec2 ps) {
  const Vec2 mn = minimum_size();
  // Anchors are fractions of the parent and offsets are pixels added to them. In a parent 200
  // wide, anchors 0 and 1 with offsets 10 and -10 give edges 10 and 190, so a width of 180. A
  // larger minimum size grows the control to the right and down from x0, y0.
  const double x0 = anchor_left * ps.x + offset_left, x1 = anchor_right * ps.x + offset_right;
  const double y0 = anchor_top * ps.y + offset_top, y1 = anchor_bottom * ps.y + offset_bottom;
  _pos = {x0, y0};
  _size = {std::max(x1 - x0, mn.x), std::max(y1 - y0, mn.y)};
  const Control* pc = parent_control();
  // Builds on the parent's global position, so parents must be placed before their children.
  // place_children() comes last because it needs this control's final size and position.
  _global = (pc ? pc->_global : Vec2{}) + _pos;
  place_children();
}

// The container's way to place a child: the given rectangle replaces the child's anchors and
// offsets, but the child's minimum size still wins if it is larger.
void Control::fit_child(Control& child, Rect r) {
  const Vec2 mn = child.minimum_size();
  child._pos = r.pos();
  child._size = {std::max(r.w, mn.x), std::max(r.h, mn.y)};
  const Control* pc = child.parent_control();
  child._global = (pc ? pc->_global : Vec2{}) + child._pos;
  child.place_children();
}

void Control::place_children() {
  // A hidden control is laid out when it shows: its draw lays it out first.
  for (const auto& n : children())
    if (auto* c = Control::of(n.get()); c && c->visible()) c->layout_in(_size);
}

void Control::draw(Canvas& c) {
  if (parent_control()) return;  // drawn by the control above it
  const Vec2 view = tree() ? tree()->view_size() : Vec2{c.width() * 1.0, c.height() * 1.0};
  layout_in(view);
  draw_tree(c, 1.0);
}

void Control::draw_tree(Canvas& c, double parent_alpha) {
  if (!visible()) return;
  // The product is passed down, so a control at 0.5 inside a parent at 0.5 paints at 0.25. At zero
  // the whole branch is skipped.
  const double a = parent_alpha * std::clamp(alpha, 0.0, 1.0);
  if (a <= 0.0) return;
  c.push_transform();
  c.translate({static_cast<double>(round_px(_pos.x)), static_cast<double>(round_px(_pos.y))});
  // Painted before the clip is pushed, so children land on top and clip_children does not cut the
  // control's own drawing, such as a focus ring outside its edge. The clip rectangle takes global
  // coordinates, whereas painting is relative to the control.
  paint(c, a);
  if (clip_children)
    c.push_clip({round_px(_global.x), round_px(_global.y), round_px(_size.x), round_px(_size.y)});
  for (std::size_t i = 0; i < children().size(); ++i)
    if (auto* k = Control::of(children()[i].get())) k->draw_tree(c, a);
  if (clip_children) c.pop_clip();
  c.pop_transform();
}

void Control::grab_focus() {
  // A control that is not focusable leaves the focus where it was.
  if (focusable) g_focus = this;
}
void Control::release_focus() {
  if (g_focus == this) g_focus = nullptr;
}
Control* Control::focused() { return g_focus; }

void Control::capture_pointer() { g_capture = this; }
bool Control::captured() const { return g_capture == this; }

bool Control::input(const InputEvent& e) {
  if (e.is_focus()) return false;
  if (e.is_key()) return has_focus() && visible_in_tree() && gui_input(e, {});
  // Lay the tree out once per frame before the first pointer event, so a
  // screen shown this frame is hit where it will be drawn.
  Control* top = this;
  while (Control* p = top->parent_control()) top = p;
  if (tree() && top->_laid_frame != tree()->frame_count() + 1) {
    top->_laid_frame = tree()->frame_count() + 1;
    top->layout_in(top->parent_control() ? top->_size : tree()->view_size());
  }
  // Taken after the layout above, which may have moved this control.
  const Vec2 local = e.pos - _global;
  if (g_capture && g_capture != this) return false;
  if (g_capture == this) {
    // The capture ends before the handler runs, so a callback fired by the release starts with a
    // free pointer. The holder gets events even outside its rectangle, and they count as handled
    // whatever gui_input() returns.
    if (e.is_release() && primary(e)) g_capture = nullptr;
    gui_input(e, local);
    return true;
  }
  if (mouse_filter == MouseFilter::Ignore) return false;
  const bool inside = has_point(local) && !clipped_out(e.pos);
  // Motion is reported with the inside flag and never consumed, so a control the pointer has just
  // left also hears of it and can drop its hover.
  if (is_motion(e)) {
    gui_motion(local, inside);
    return false;
  }
  if (!inside) return false;
  if (gui_input(e, local)) return true;
  // A Stop control blocks a press within it even when its handler declines it; other filters let
  // the event go on.
  return mouse_filter == MouseFilter::Stop;
}

// ------------------------------------------------------------------- leaves

void ColorRect::paint(Canvas& c, double a) { c.fill_rect({0, 0, size().x, size().y}, color.alpha(a)); }

void TextureRect::paint(Canvas& c, double a) {
  if (!texture || texture->empty()) return;
  const int k = std::max(1, scale);
  Vec2 at;
  if (centered)
    at = {std::floor((size().x - texture->width() * k) / 2), std::floor((size().y - texture->height() * k) / 2)};
  c.texture(*texture, at, {.modulate = Color{255, 255, 255}.alpha(a), .scale = static_cast<double>(k)});
}

Vec2 TextureRect::content_min_size() const {
  if (!texture) return {};
  const int k = std::max(1, scale);
  return {texture->width() * 1.0 * k, texture->height() * 1.0 * k};
}

void Label::set_text(std::string_view t) {
  if (t == _text) return;
  _text = t;
  queue_redraw();
}

const BitmapFont* Label::use_font() const { return font ? font : effective_theme().font; }
int Label::use_size() const { return font_size > 0 ? font_size : effective_theme().font_size; }

std::vector<std::string> Label::lines_for(double w) const {
  std::vector<std::string> out;
  const BitmapFont* f = use_font();
  std::size_t start = 0;
  // The `<=` keeps the empty last line: "a\n" gives "a" and "", and an empty text gives one empty
  // line. The result therefore always has at least one entry.
  while (start <= _text.size()) {
    std::size_t nl = _text.find('\n', start);
    if (nl == std::string::npos) nl = _text.size();
    const std::string_view para(_text.data() + start, nl - start);
    if (!wrap || !f || w <= 0) {
      out.emplace_back(para);
    } else {
      // Greedy at word boundaries; a word wider than the line stands alone.
      std::string line;
      std::size_t i = 0;
      while (i <= para.size()) {
        std::size_t sp = para.find(' ', i);
        if (sp == std::string_view::npos) sp = para.size();
        const std::string_view word = para.substr(i, sp - i);
        std::string tryline = line.empty() ? std::string(word) : line + " " + std::string(word);
        // With room for five equal letters, "aa bb cc" grows to "aa bb", finds the third word too
        // wide, stores that line and starts anew with "cc". The check for an empty line lets an
        // overlong word through instead of storing a blank line before it.
        if (!line.empty() && f->line_width(tryline, use_size()) > w) {
          out.push_back(line);
          line = std::string(word);
        } else {
          line = std::move(tryline);
        }
        i = sp + 1;
      }
      out.push_back(line);
    }
    start = nl + 1;
  }
  return out;
}

Vec2 Label::content_min_size() const {
  const BitmapFont* f = use_font();
  if (!f || f->empty()) return {};
  const int k = f->scale_for(use_size());
  const double lh = f->line_height() * k;
  // A wrapped label reports no width of its own and takes its height from the width it was last
  // given, or the custom minimum if larger. While both are zero, only the newlines break the text.
  const auto lines = lines_for(wrap ? std::max(size().x, custom_min_size.x) : 0.0);
  double w = 0;
  if (!wrap)
    for (const auto& l : lines) w = std::max(w, static_cast<double>(f->line_width(l, use_size())));
  const double n = static_cast<double>(lines.size());
  return {w, n * lh + (n - 1) * line_spacing};
}

void Label::paint(Canvas& c, double a) {
  const BitmapFont* f = use_font();
  if (!f || f->empty() || _text.empty()) return;
  const int sz = use_size();
  const int k = f->scale_for(sz);
  const double lh = f->line_height() * k;
  const auto lines = lines_for(size().x);
  const double n = static_cast<double>(lines.size());
  const double total = n * lh + (n - 1) * line_spacing;
  double y = 0;
  if (v_align == Align::Center) y = std::floor((size().y - total) / 2);
  if (v_align == Align::End) y = size().y - total;
  const Color col = (color ? *color : effective_theme().font_color).alpha(a);
  for (const auto& l : lines) {
    const double w = f->line_width(l, sz);
    double x = 0;
    if (h_align == Align::Center) x = std::floor((size().x - w) / 2);
    if (h_align == Align::End) x = size().x - w;
    c.text(*f, l, {x, y + f->baseline() * k}, sz, col);
    y += lh + line_spacing;
  }
}

// ------------------------------------------------------------------ button

const StyleBox& Button::style() const {
  // The order sets the priority: disabled beats held, and held beats hover.
  if (!enabled) return disabled;
  if (held()) return pressed;
  if (_hover) return hover;
  return normal;
}

Vec2 Button::content_min_size() const {
  const BitmapFont* f = font ? font : effective_theme().font;
  const int sz = font_size > 0 ? font_size : effective_theme().font_size;
  double w = 0, h = 0;
  if (f && !f->empty() && !text.empty()) {
    w = f->line_width(text, sz);
    h = f->line_height() * f->scale_for(sz);
  }
  if (icon) {
    w = std::max(w, static_cast<double>(icon->width()));
    h = std::max(h, static_cast<double>(icon->height()));
  }
  // Text and icon are centred over each other, so the larger one counts, not their sum. The normal
  // style's margins are used in every state, so the button does not change size when hovered or
  // pressed.
  return {w + normal.margin_left + normal.margin_right, h + normal.margin_top + normal.margin_bottom};
}

void Button::paint(Canvas& c, double a) {
  const StyleBox& s = style();
  const Rect r{0, 0, size().x, size().y};
  s.draw(c, r, a);
  const BitmapFont* f = font ? font : effective_theme().font;
  const int sz = font_size > 0 ? font_size : effective_theme().font_size;
  // The content sits from the state's top margin, so a pressed face with a
  // deeper margin sinks its text with it.
  const double inner_h = size().y - normal.margin_top - normal.margin_bottom;
  if (f && !f->empty() && !text.empty()) {
    const int k = f->scale_for(sz);
    const double lh = f->line_height() * k;
    const double x = std::floor((size().x - f->line_width(text, sz)) / 2);
    const double y = s.margin_top + std::floor((inner_h - lh) / 2);
    const Color col = held() ? font_color_pressed : _hover ? font_color_hover : font_color;
    c.text(*f, text, {x, y + f->baseline() * k}, sz, col.alpha(a));
  }
  if (icon && !icon->empty()) {
    const double x = std::floor((size().x - icon->width()) / 2);
    const double y = s.margin_top + std::floor((inner_h - icon->height()) / 2);
    c.texture(*icon, {x, y}, {.modulate = Color{255, 255, 255}.alpha(a)});
  }
  if (has_focus())
    stroke_cut_rect(c, {-1.0 * focus_expand, -1.0 * focus_expand, size().x + 2.0 * focus_expand,
                        size().y + 2.0 * focus_expand},
                    focus_radius, focus_width, focus_color.alpha(a));
}

void Button::press() {
  if (!enabled) return;
  if (on_pressed) on_pressed();
}

void Button::gui_motion(Vec2, bool inside) {
  _hover = inside;
  if (!inside) _rest_t = 0;
}

void Button::process(double dt) {
  // Only a button that has something to say keeps the clocks.
  if (tooltip.empty() || !visible_in_tree()) {
    _rest_t = _hold_t = 0;
    return;
  }
  // A NaN or infinite step would stay in the sums for good, so it counts as zero, as does a
  // negative one.
  const double step = std::isfinite(dt) && dt > 0 ? dt : 0.0;
  _rest_t = _hover ? _rest_t + step : 0.0;
  _hold_t = held() ? _hold_t + step : 0.0;
}

bool Button::tooltip_due() const {
  // A hair under the delay counts: steps of a frame do not sum exactly.
  return !tooltip.empty() && visible_in_tree() && std::max(_rest_t, _hold_t) >= TOOLTIP_DELAY - 1e-9;
}

bool Button::gui_input(const InputEvent& e, Vec2 local) {
  if (e.is_key()) {
    if (ui_action(e) == UiAction::Accept && enabled) {
      press();
      return true;
    }
    return false;
  }
  if (!primary(e)) return false;
  const bool inside = has_point(local);
  if (is_motion(e)) {
    // input() sends motion here only while this button holds the capture; plain hovering goes to
    // gui_motion().
    _over = inside;
    return true;
  }
  // A disabled button still consumes the press, so it does not reach what lies behind.
  if (!enabled) return true;
  if (e.is_press()) {
    _held = _over = true;
    _hold_t = 0;
    if (focusable) grab_focus();
    // Without the capture, a release outside the button would not come back here and it would stay
    // held.
    capture_pointer();
    return true;
  }
  if (e.is_release()) {
    // A hold that brought up the tooltip asked what the button does.
    const bool asked = !tooltip.empty() && _hold_t >= TOOLTIP_DELAY - 1e-9;
    // A tap needs a press that began here, a release inside, and a hold too short for the tooltip.
    // The state is cleared before press(), so the callback sees a button no longer held.
    const bool tap = _held && inside && !asked;
    _held = _over = false;
    _hold_t = 0;
    if (tap) press();
    return true;
  }
  return false;
}

// -------------------------------------------------------------- containers

Vec2 BoxContainer::content_min_size() const {
  double along = 0, cross = 0;
  int n = 0;
  for (const auto& ch : children()) {
    auto* c = Control::of(ch.get());
    if (!c || !c->visible()) continue;
    const Vec2 m = c->minimum_size();
    along += vertical ? m.y : m.x;
    cross = std::max(cross, vertical ? m.x : m.y);
    ++n;
  }
  // Gaps count only between shown children: three of 20 with a separation of 4 need 68.
  if (n > 1) along += separation * (n - 1);
  return vertical ? Vec2{cross, along} : Vec2{along, cross};
}

void BoxContainer::place_children() {
  std::vector<Control*>& kids = _kids;
  kids.clear();
  double mins = 0, ratio = 0;
  for (const auto& ch : children()) {
    auto* c = Control::of(ch.get());
    if (!c || !c->visible()) continue;
    kids.push_back(c);
    const Vec2 m = c->minimum_size();
    mins += vertical ? m.y : m.x;
    ratio += std::max(0.0, c->expand);
  }
  if (kids.empty()) return;
  const double len = vertical ? size().y : size().x;
  const double cross = vertical ? size().x : size().y;
  const double spare = std::max(0.0, len - mins - separation * (kids.size() - 1.0));
  double at = 0;
  // Alignment matters only when no child expands, since expanding children use up the spare room.
  if (ratio <= 0 && align == Align::Center) at = std::floor(spare / 2);
  if (ratio <= 0 && align == Align::End) at = spare;
  double given = 0;  // whole pixels handed out so far, so the shares add up
  double acc = 0;
  for (Control* c : kids) {
    const Vec2 m = c->minimum_size();
    double l = vertical ? m.y : m.x;
    if (ratio > 0 && c->expand > 0) {
      // Shares come from a running total rounded down, so no pixel is lost. A spare of 10 over
      // three equal children runs 3.33, 6.67, 10 and hands out 3, 3 and 4. The tiny addend keeps a
      // total just short of a whole number from losing a pixel.
      acc += spare * c->expand / ratio;
      const double share = std::floor(acc + 1e-9) - given;
      given += share;
      l += share;
    }
    const double cm = vertical ? m.x : m.y;
    double cs = fill_across ? cross : cm;
    double co = 0;
    if (!fill_across && across == Align::Center) co = std::floor((cross - cm) / 2);
    if (!fill_across && across == Align::End) co = cross - cm;
    // A child never gets less than its minimum across the box. If that exceeds the box, a centred
    // or end-aligned child starts at a negative offset.
    cs = std::max(cs, cm);
    fit_child(*c, vertical ? Rect{co, at, cs, l} : Rect{at, co, l, cs});
    at += l + separation;
  }
}

Vec2 MarginContainer::content_min_size() const {
  Vec2 m;
  for (const auto& ch : children()) {
    auto* c = Control::of(ch.get());
    if (!c || !c->visible()) continue;
    const Vec2 k = c->minimum_size();
    // The children share one area and overlap, so the largest in each direction sets the size.
    m = {std::max(m.x, k.x), std::max(m.y, k.y)};
  }
  return {m.x + left + right, m.y + top + bottom};
}

void MarginContainer::place_children() {
  // Margins wider than the control make this negative; fit_child() then falls back to the child's
  // minimum size.
  const Rect inner{1.0 * left, 1.0 * top, size().x - left - right, size().y - top - bottom};
  for (const auto& ch : children())
    if (auto* c = Control::of(ch.get()); c && c->visible()) fit_child(*c, inner);
}

}  // namespace zint
