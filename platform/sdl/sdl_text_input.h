#pragma once
#include <SDL.h>

#include <functional>

#include "engine/os/text_input.h"

namespace zint {

// SDL's text input for the focused text field: typing and the input
// method's composition come as SDL text events, a paste (Ctrl+V) from the
// clipboard. Text input stays off while no field has the focus, so keys are
// only keys then.
class SdlTextInput final : public os::TextInput {
 public:
  // View pixels to window pixels, for the input method's window.
  std::function<SDL_Rect(Rect view)> to_window;

  void start(os::TextMode mode, Rect area, std::string_view text, int caret) override;
  void set_area(Rect area) override;
  void stop() override;
  // True when the event was typing for the focused field.
  bool handle(const SDL_Event& ev);
};

}  // namespace zint
