#pragma once
#include <string>
#include <string_view>

#include "engine/core/rect.h"

namespace zint::os {

// Which on-screen keyboard a text field raises.
enum class TextMode { Text, Numeric, Decimal };

// Where the host's typed text goes: the focused text field. Composition
// (an input method's half-built character) is shown but never committed.
class TextSink {
 public:
  virtual ~TextSink() = default;
  virtual void commit(std::string_view text) = 0;     // typed or pasted: inserted at the caret
  virtual void compose(std::string_view text) = 0;    // the pending composition ("" ends it)
  virtual void replace(std::string_view all, int caret) = 0;  // a page input's whole value
  virtual void submit() = 0;                           // the keyboard's enter
  virtual void lost() = 0;                             // the platform took the keyboard away
};

// The platform's text input: SDL text input on the desktop, a hidden page
// input in the browser. `area` is in view pixels, for the input method's
// window and the page's input.
class TextInput {
 public:
  virtual ~TextInput() = default;
  virtual void start(TextMode mode, Rect area, std::string_view text, int caret) = 0;
  virtual void set_area(Rect area) = 0;
  // The field's text changed from our side (a filter rewrote it).
  virtual void set_text(std::string_view /*text*/, int /*caret*/) {}
  virtual void stop() = 0;
};

class NullTextInput final : public TextInput {
 public:
  void start(TextMode, Rect, std::string_view, int) override {}
  void set_area(Rect) override {}
  void stop() override {}
};

// The installed text input, or the null twin (the host keeps ownership).
TextInput& text_input();
void install_text_input(TextInput* input);

// The field that hears typing now, or null; hosts hand their text events to it.
TextSink* text_sink();
void set_text_sink(TextSink* sink);

}  // namespace zint::os
