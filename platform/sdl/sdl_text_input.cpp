/*
 * Passes SDL's typing, composition and paste to the installed text sink; handle returns true for
 * events the host must not also treat as game input.
 */
#include "platform/sdl/sdl_text_input.h"

namespace zint {

void SdlTextInput::start(os::TextMode /*mode*/, Rect area, std::string_view /*text*/, int /*caret*/) {
  set_area(area);
  SDL_StartTextInput();
}

void SdlTextInput::set_area(Rect area) {
  if (!to_window) return;
  SDL_Rect r = to_window(area);
  SDL_SetTextInputRect(&r);
}

void SdlTextInput::stop() { SDL_StopTextInput(); }

bool SdlTextInput::handle(const SDL_Event& ev) {
  os::TextSink* sink = os::text_sink();
  // Without a sink, key events go on to the game.
  if (!sink) return false;
  switch (ev.type) {
    case SDL_TEXTINPUT:
      sink->commit(ev.text.text);
      return true;
    case SDL_TEXTEDITING:
      sink->compose(ev.edit.text);
      return true;
    case SDL_KEYDOWN:
      if ((ev.key.keysym.mod & KMOD_CTRL) != 0 && ev.key.keysym.sym == SDLK_v) {
        // SDL hands over a copy of the clipboard, so it is freed once committed.
        if (char* clip = SDL_GetClipboardText()) {
          sink->commit(clip);
          SDL_free(clip);
        }
        return true;
      }
      // Ctrl+A is swallowed, so the game sees no A press.
      if ((ev.key.keysym.mod & KMOD_CTRL) != 0 && ev.key.keysym.sym == SDLK_a) return true;
      return false;
    default:
      return false;
  }
}

}  // namespace zint
