/*
 * Edits one line of text as an array of code points and keeps a UTF-8 copy for readers. Caret and
 * anchor are indexes into that array. Edits from keys and from the platform's sink calls end in
 * changed(), which refreshes the copy before the owner hears of it. One field at a time holds the
 * focus, through the global text sink.
 */
#include "engine/ui/text_field.h"

#include <algorithm>
#include <cmath>

#include "engine/core/utf8.h"

namespace zint {

// The sink is a plain pointer to this field, so it must be withdrawn before the field goes.
// on_focus_lost is not called from here.
TextField::~TextField() {
  if (os::text_sink() == this) {
    os::set_text_sink(nullptr);
    os::text_input().stop();
  }
}

void TextField::rebuild() { _text = utf8::encode(_points); }

void TextField::changed(bool echo) {
  rebuild();
  // The page's own input already holds what it handed over.
  if (_focused && echo) os::text_input().set_text(_text, static_cast<int>(_caret));
  // Runs last, when text, caret and the platform's input already agree, so the callback may read
  // the field.
  if (on_changed) on_changed(_text);
}

void TextField::set_text(std::string_view text, std::size_t caret) {
  _points = utf8::decode(text);
  // Cutting code points rather than bytes cannot split a UTF-8 sequence.
  if (max_length > 0 && _points.size() > max_length) _points.resize(max_length);
  _caret = _anchor = std::min(caret, _points.size());
  _composition.clear();
  rebuild();
  if (_focused) os::text_input().set_text(_text, static_cast<int>(_caret));
}

std::string TextField::selected_text() const {
  return utf8::encode(std::vector<char32_t>(_points.begin() + static_cast<std::ptrdiff_t>(selection_from()),
                                            _points.begin() + static_cast<std::ptrdiff_t>(selection_to())));
}

void TextField::select_all() {
  _anchor = 0;
  _caret = _points.size();
}

void TextField::set_caret(std::size_t at, bool extend) {
  _caret = std::min(at, _points.size());
  if (!extend) _anchor = _caret;
}

void TextField::move_caret(int delta, bool extend) {
  if (!extend && selection_from() != selection_to()) {
    // An arrow on a selection collapses it to that side, as text boxes do.
    set_caret(delta < 0 ? selection_from() : selection_to(), false);
    return;
  }
  // Signed arithmetic: at caret 0 a step of -1 would wrap as unsigned and be clamped to the end of
  // the text instead of its start.
  const auto next = static_cast<std::ptrdiff_t>(_caret) + delta;
  set_caret(static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, next)), extend);
}

// Leaves _text stale: the caller must finish with changed(). With no selection it removes nothing
// and the caret stays.
void TextField::erase_selection() {
  const auto from = selection_from(), to = selection_to();
  _points.erase(_points.begin() + static_cast<std::ptrdiff_t>(from), _points.begin() + static_cast<std::ptrdiff_t>(to));
  _caret = _anchor = from;
}

void TextField::backspace() {
  if (selection_from() != selection_to()) {
    erase_selection();
  } else if (_caret > 0) {
    _points.erase(_points.begin() + static_cast<std::ptrdiff_t>(_caret) - 1);
    _caret = _anchor = _caret - 1;
  } else {
    return;
  }
  changed();
}

void TextField::delete_forward() {
  if (selection_from() != selection_to()) {
    erase_selection();
  } else if (_caret < _points.size()) {
    _points.erase(_points.begin() + static_cast<std::ptrdiff_t>(_caret));
  } else {
    return;
  }
  changed();
}

void TextField::focus() {
  // The old holder's lost() must run first, while it is still the sink, so that it can clear
  // itself and tell its owner.
  if (os::text_sink() && os::text_sink() != this) os::text_sink()->lost();
  _focused = true;
  os::set_text_sink(this);
  os::text_input().start(mode, _area, _text, static_cast<int>(_caret));
}

void TextField::blur() {
  if (!_focused) return;
  _focused = false;
  _composition.clear();  // a half-built character is dropped, never committed
  if (os::text_sink() == this) {
    os::set_text_sink(nullptr);
    os::text_input().stop();
  }
  if (on_focus_lost) on_focus_lost();
}

void TextField::set_area(Rect area) {
  if (area == _area) return;
  _area = area;
  if (_focused) os::text_input().set_area(area);
}

bool TextField::caret_on(double clock) {
  if (!std::isfinite(clock)) return true;
  // Half a second on, half off: 0.3 gives 0 (shown), 0.7 gives 1 (hidden), 1.0 gives 2 (shown).
  return static_cast<long long>(std::floor(std::fabs(clock) * 2.0)) % 2 == 0;
}

bool TextField::key(const InputEvent& e) {
  if (!_focused || e.type != EventType::KeyDown) return false;
  // While an input method composes, its keys are its own.
  if (!_composition.empty()) return true;
  switch (e.key) {
    case Key::Backspace:
      backspace();
      return true;
    case Key::Left:
      move_caret(-1, false);
      return true;
    case Key::Right:
      move_caret(1, false);
      return true;
    case Key::Enter:
      submit();
      return true;
    case Key::Escape:
      blur();
      return true;
    default:
      return false;
  }
}

void TextField::commit(std::string_view text) {
  if (!_focused) return;
  _composition.clear();
  std::vector<char32_t> add = utf8::decode(text);
  // One line: a pasted line break or tab becomes nothing.
  add.erase(std::remove_if(add.begin(), add.end(), [](char32_t c) { return c < 0x20 || c == 0x7F; }), add.end());
  // The selection goes before the room is measured, so typing over it works in a full field: cap
  // 10, 10 held, 3 selected leaves room for 3.
  erase_selection();
  if (max_length > 0) {
    // max_length may be lowered below the current length; the test keeps the unsigned subtraction
    // from wrapping.
    const std::size_t room = max_length > _points.size() ? max_length - _points.size() : 0;
    if (add.size() > room) add.resize(room);  // a paste over the cap keeps its start
  }
  _points.insert(_points.begin() + static_cast<std::ptrdiff_t>(_caret), add.begin(), add.end());
  _caret = _anchor = _caret + add.size();
  changed();
}

void TextField::compose(std::string_view text) {
  if (!_focused) return;
  const std::vector<char32_t> points = utf8::decode(text);
  _composition = utf8::encode(points);
}

void TextField::replace(std::string_view all, int caret) {
  if (!_focused) return;
  _composition.clear();
  std::vector<char32_t> points = utf8::decode(all);
  points.erase(std::remove_if(points.begin(), points.end(), [](char32_t c) { return c < 0x20 || c == 0x7F; }),
               points.end());
  if (max_length > 0 && points.size() > max_length) points.resize(max_length);
  // Text that is already held raises no on_changed.
  if (points == _points) return;
  _points = std::move(points);
  _caret = _anchor = std::min(static_cast<std::size_t>(std::max(0, caret)), _points.size());
  changed(false);
}

void TextField::submit() {
  if (_focused && on_submit) on_submit();
}

// Unlike blur(), this does not stop the platform's input: when focus() on another field calls it,
// that field starts the input itself right after.
void TextField::lost() {
  if (!_focused) return;
  _focused = false;
  _composition.clear();
  if (os::text_sink() == this) os::set_text_sink(nullptr);
  if (on_focus_lost) on_focus_lost();
}

}  // namespace zint
