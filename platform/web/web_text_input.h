#pragma once
#include "engine/os/text_input.h"

namespace zint::web {

// A hidden page input (pre.js) over the field's box, with the inputmode that
// raises the right on-screen keyboard. The page hands its whole value back
// after each change outside a composition; values pass as arguments only.
class WebTextInput final : public os::TextInput {
 public:
  void start(os::TextMode mode, Rect area, std::string_view text, int caret) override;
  void set_area(Rect area) override;
  void set_text(std::string_view text, int caret) override;
  void stop() override;
};

}  // namespace zint::web
