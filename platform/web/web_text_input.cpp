/*
 * Joins the engine's text field to the page's input in both directions. Calls going out pass
 * through small JavaScript shims to Module.zint. Edits, submission and loss come back through the
 * exported C functions, which hand them to the sink registered at that moment.
 */
#include "platform/web/web_text_input.h"

#include <emscripten/emscripten.h>

#include <string>

namespace zint::web {
namespace {

EM_JS(void, zint_js_text_start, (int mode, double x, double y, double w, double h, const char* text, int caret), {
  Module.zint.textStart(mode, x, y, w, h, UTF8ToString(text), caret);
});
EM_JS(void, zint_js_text_area, (double x, double y, double w, double h), { Module.zint.textArea(x, y, w, h); });
EM_JS(void, zint_js_text_set, (const char* text, int caret), { Module.zint.textSet(UTF8ToString(text), caret); });
EM_JS(void, zint_js_text_stop, (), { Module.zint.textStop(); });

}  // namespace

void WebTextInput::start(os::TextMode mode, Rect a, std::string_view text, int caret) {
  // A string_view need not end in a null byte, but UTF8ToString reads up to one, hence the copy.
  // It only has to outlive the call, since UTF8ToString builds a JavaScript string of its own.
  const std::string t(text);
  zint_js_text_start(static_cast<int>(mode), a.x, a.y, a.w, a.h, t.c_str(), caret);
}

void WebTextInput::set_area(Rect a) { zint_js_text_area(a.x, a.y, a.w, a.h); }

void WebTextInput::set_text(std::string_view text, int caret) {
  const std::string t(text);
  zint_js_text_set(t.c_str(), caret);
}

void WebTextInput::stop() { zint_js_text_stop(); }

}  // namespace zint::web

extern "C" {

// The page input's value after a change (no composition under way), the
// caret in code points.
EMSCRIPTEN_KEEPALIVE void zint_web_text_replace(const char* text, int caret) {
  // The sink is looked up anew for this call; a change that arrives while there is none is
  // dropped.
  if (auto* sink = zint::os::text_sink(); sink && text) sink->replace(text, caret);
}
EMSCRIPTEN_KEEPALIVE void zint_web_text_submit() {
  if (auto* sink = zint::os::text_sink()) sink->submit();
}
EMSCRIPTEN_KEEPALIVE void zint_web_text_lost() {
  if (auto* sink = zint::os::text_sink()) sink->lost();
}

}  // extern "C"
