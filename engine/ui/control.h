#pragma once
// The UI layer: rectangles laid out by anchors and containers, drawn by their
// top-most control in child order (a later child covers an earlier one) and
// fed pointer input top-most first through the scene tree's input pass.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/rect.h"
#include "engine/core/vec2.h"
#include "engine/gfx/bitmap_font.h"
#include "engine/input/events.h"
#include "engine/scene/node.h"

namespace zint {

class Canvas;

// What a control does with a pointer event over it: takes it (Stop), hears it
// and lets it go on to what lies beneath (Pass), or never hears it (Ignore).
enum class MouseFilter { Stop, Pass, Ignore };

// The named UI actions, read from key presses (repeats included for left and
// right, so a held arrow walks a list).
enum class UiAction { None, Left, Right, Accept, Cancel };
UiAction ui_action(const InputEvent& e);

// The look a control tree inherits from the nearest ancestor that has one.
struct Theme {
  const BitmapFont* font = nullptr;
  int font_size = 9;
  Color font_color{235, 224, 201};
};

// A box drawn behind a control: fill, border, a darker bottom lip and content
// margins. Corners are cut in whole-pixel steps (no smoothing).
struct StyleBox {
  Color fill{0, 0, 0, 0};
  Color border{0, 0, 0, 0};
  int border_width = 0;
  Color lip_fill{0, 0, 0, 0};
  int lip = 0;  // px of `lip_fill` at the bottom
  int radius = 0;
  int margin_left = 0, margin_top = 0, margin_right = 0, margin_bottom = 0;
  bool draw_center = true;

  // Draws the box over `r` (whole pixels) with every colour faded by `alpha`.
  void draw(Canvas& c, Rect r, double alpha) const;
};

// A filled rectangle with corners cut in `radius` whole-pixel steps, the
// shape every rounded box of the UI uses.
void fill_cut_rect(Canvas& c, Rect r, int radius, Color col);
// Its outline, `width` px thick.
void stroke_cut_rect(Canvas& c, Rect r, int radius, int width, Color col);

class Control : public Node {
 public:
  explicit Control(std::string name = "Control") : Node(std::move(name)) { _is_control = true; }
  // n as a Control, or null when it is none (or null).
  static Control* of(Node* n) { return n && n->is_control() ? static_cast<Control*>(n) : nullptr; }
  ~Control() override;

  // ---- placement inside the parent (ignored when a container places it)
  double anchor_left = 0, anchor_top = 0, anchor_right = 0, anchor_bottom = 0;
  double offset_left = 0, offset_top = 0, offset_right = 0, offset_bottom = 0;
  void set_full_rect();      // anchors 0..1, offsets 0
  void set_rect(Rect r);     // anchors 0, offsets giving r
  Vec2 custom_min_size;      // the least size; containers and anchors honour it
  double expand = 0.0;       // share of a box's spare room (0: none)

  // ---- input
  MouseFilter mouse_filter = MouseFilter::Stop;
  // Replaces the rectangle test when set (local coordinates).
  std::function<bool(Vec2)> hit_test;
  bool focusable = false;

  // ---- drawing
  double alpha = 1.0;          // multiplied down through the children
  bool clip_children = false;  // children draw and take input only inside this rect
  const Theme* theme = nullptr;

  // ---- queries (valid after a layout pass, which every draw and input runs)
  Vec2 position() const { return _pos; }  // in the parent's coordinates
  Vec2 size() const { return _size; }
  Rect rect() const { return {_pos.x, _pos.y, _size.x, _size.y}; }
  Rect global_rect() const { return {_global.x, _global.y, _size.x, _size.y}; }
  double effective_alpha() const;
  const Theme& effective_theme() const;
  Control* parent_control() const;
  Vec2 minimum_size() const;
  bool has_point(Vec2 local) const;

  // Lays out this control's subtree inside `parent` (the parent's size).
  void layout_in(Vec2 parent_size);
  // Draws this control and its subtree (what a top-level control's draw does).
  void draw_tree(Canvas& c, double parent_alpha);

  // A redraw request: drawing is immediate every frame, so this only counts,
  // which lets widgets and tests show that a change redrew only what changed.
  void queue_redraw() { ++redraw_count; }
  int redraw_count = 0;

  // ---- focus
  void grab_focus();
  void release_focus();
  bool has_focus() const { return focused() == this; }
  static Control* focused();

  // ---- Node
  void draw(Canvas& c) final;
  bool input(const InputEvent& e) override;
  void exit_tree() override;

 protected:
  // Drawing of the control itself at its own origin (the canvas is
  // translated), every colour faded by `alpha`.
  virtual void paint(Canvas& /*c*/, double /*alpha*/) {}
  // The least size of the content (text, children).
  virtual Vec2 content_min_size() const { return {}; }
  // Places the children; the default applies each child's anchors.
  virtual void place_children();
  // Pointer events over the control (local position) and key events while
  // focused. Return true when handled.
  virtual bool gui_input(const InputEvent& /*e*/, Vec2 /*local*/) { return false; }
  // Pointer motion, heard by every control under the pointer or not (hover).
  virtual void gui_motion(Vec2 /*local*/, bool /*inside*/) {}
  // Sets a child's rect directly (for containers).
  static void fit_child(Control& child, Rect r);
  // Called on a press that this control took: later motion and the release
  // of that pointer come here first, wherever they are.
  void capture_pointer();
  bool captured() const;

 private:
  Vec2 _pos, _size, _global;
  std::uint64_t _laid_frame = 0;
  bool clipped_out(Vec2 global) const;
};

// The top-level control of a tree: lays it out in the view and draws it.
// Any control without a control parent does the same; this one names it.
class UiRoot : public Control {
 public:
  UiRoot() : Control("UiRoot") {
    set_full_rect();
    mouse_filter = MouseFilter::Ignore;
  }
};

class ColorRect : public Control {
 public:
  explicit ColorRect(Color c = Color{}) : Control("ColorRect"), color(c) {}
  Color color;

 protected:
  void paint(Canvas& c, double alpha) override;
};

class TextureRect : public Control {
 public:
  TextureRect() : Control("TextureRect") { mouse_filter = MouseFilter::Ignore; }
  const class Texture* texture = nullptr;  // not owned; none draws nothing
  int scale = 1;                           // whole factors: pixel art stays crisp
  bool centered = true;                    // else at the top-left

 protected:
  void paint(Canvas& c, double alpha) override;
  Vec2 content_min_size() const override;
};

enum class Align { Begin, Center, End };

class Label : public Control {
 public:
  explicit Label(std::string text = "") : Control("Label"), _text(std::move(text)) {
    mouse_filter = MouseFilter::Ignore;
  }
  const std::string& text() const { return _text; }
  void set_text(std::string_view t);
  const BitmapFont* font = nullptr;  // none: the theme's
  int font_size = 0;                 // 0: the theme's
  std::optional<Color> color;        // none: the theme's
  Align h_align = Align::Begin;
  Align v_align = Align::Center;
  bool wrap = false;  // break at word boundaries to the label's width
  int line_spacing = 0;

  // The lines as drawn at width `w` (one per '\n', more when wrapping).
  std::vector<std::string> lines_for(double w) const;

 protected:
  void paint(Canvas& c, double alpha) override;
  Vec2 content_min_size() const override;

 private:
  const BitmapFont* use_font() const;
  int use_size() const;
  std::string _text;
};

// A button that acts on release over itself after a press on itself (a tap),
// or on the accept action while focused.
class Button : public Control {
 public:
  explicit Button(std::string text = "") : Control("Button"), text(std::move(text)) {}
  std::string text;
  const BitmapFont* font = nullptr;
  int font_size = 0;
  Color font_color{235, 224, 201};
  Color font_color_hover{235, 224, 201};
  Color font_color_pressed{235, 224, 201};
  StyleBox normal, hover, pressed, disabled;
  // The focus ring: drawn `focus_expand` px outside the button while focused.
  Color focus_color{143, 211, 199};
  int focus_width = 2, focus_radius = 4, focus_expand = 4;
  const class Texture* icon = nullptr;  // centred in the content, drawn at 1x
  bool enabled = true;
  std::function<void()> on_pressed;
  // What an icon-only button does, in words: a Tooltip shows it once the
  // pointer has rested on the button, or a press has held it, TOOLTIP_DELAY
  // seconds. A press held that long only asks: its release does not act.
  std::string tooltip;
  static constexpr double TOOLTIP_DELAY = 0.5;

  bool held() const { return _held && _over; }
  bool hovered() const { return _hover; }
  // The tooltip is due: rested on or held long enough, shown and not hidden.
  bool tooltip_due() const;
  void press();  // what a tap or the accept action does

  void process(double dt) override;

 protected:
  void paint(Canvas& c, double alpha) override;
  Vec2 content_min_size() const override;
  bool gui_input(const InputEvent& e, Vec2 local) override;
  void gui_motion(Vec2 local, bool inside) override;

 private:
  const StyleBox& style() const;
  bool _held = false, _over = false, _hover = false;
  double _rest_t = 0, _hold_t = 0;  // seconds rested on, and held since the press
};

}  // namespace zint
