#pragma once
// A hidden one-line text field: the owner draws its text and caret itself and
// places the field where it draws, so the platform's keyboard and input
// method sit well. Text is UTF-8; the caret, the selection and the length cap
// count code points. An input method's half-built character is kept apart as
// the composition and never becomes part of the text.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/rect.h"
#include "engine/input/events.h"
#include "engine/os/text_input.h"

namespace zint {

class TextField final : public os::TextSink {
 public:
  TextField() = default;
  ~TextField() override;
  TextField(const TextField&) = delete;
  TextField& operator=(const TextField&) = delete;

  os::TextMode mode = os::TextMode::Text;
  std::size_t max_length = 0;  // code points; 0: no cap

  // Every change of the text (typing, a paste, a deletion; not set_text).
  std::function<void(const std::string&)> on_changed;
  std::function<void()> on_submit;
  std::function<void()> on_focus_lost;  // the platform or the owner took the focus

  const std::string& text() const { return _text; }
  std::size_t length() const { return _points.size(); }
  // Replaces the text; the caret goes to `caret` (clamped), no selection.
  void set_text(std::string_view text, std::size_t caret);
  void set_text(std::string_view text) { set_text(text, static_cast<std::size_t>(-1)); }
  std::size_t caret() const { return _caret; }
  // The selection as [from, to) in code points; empty when from == to.
  std::size_t selection_from() const { return std::min(_anchor, _caret); }
  std::size_t selection_to() const { return std::max(_anchor, _caret); }
  std::string selected_text() const;
  const std::string& composition() const { return _composition; }

  void select_all();
  // Moves the caret by `delta` code points; `extend` keeps the anchor (a selection).
  void move_caret(int delta, bool extend);
  void set_caret(std::size_t at, bool extend);
  void backspace();
  void delete_forward();

  // Focus: the field hears the host's typing and the keyboard shows.
  void focus();
  void blur();
  bool focused() const { return _focused; }
  // Where the owner draws the field, view pixels.
  void set_area(Rect area);
  Rect area() const { return _area; }

  // The drawn caret blinks: shown while the whole part of twice the owner's
  // clock (seconds) is even.
  static bool caret_on(double clock);

  // Keys while focused: backspace, left, right, enter (submit), escape (blur).
  // Returns true when the key was the field's.
  bool key(const InputEvent& e);

  // ---- os::TextSink (the host's typing)
  void commit(std::string_view text) override;
  void compose(std::string_view text) override;
  void replace(std::string_view all, int caret) override;
  void submit() override;
  void lost() override;

 private:
  void rebuild();  // _text from _points
  void changed(bool echo = true);
  void erase_selection();
  std::string _text;
  std::vector<char32_t> _points;
  std::size_t _caret = 0, _anchor = 0;
  std::string _composition;
  bool _focused = false;
  Rect _area;
};

}  // namespace zint
