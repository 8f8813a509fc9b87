// The browser game: the page's canvas, the screen host, the game. pre.js has
// already loaded the packaged files and the user folder when main runs.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/os/page_bridge.h"
#include "platform/web/web_host.h"

namespace {

// The page keeps running after main returns; the host lives as long.
std::unique_ptr<zint::web::WebHost>& the_host() {
  static std::unique_ptr<zint::web::WebHost> host;
  return host;
}

void tick() { the_host()->tick(); }

}  // namespace

extern "C" {

// Web Audio's callback: `frames` interleaved stereo frames (null: silence).
EMSCRIPTEN_KEEPALIVE const float* zint_web_audio_render(int frames) {
  return the_host() ? the_host()->audio().render(frames) : nullptr;
}

// Tests: step the game `frames` fixed frames (only with ?test_step=manual).
EMSCRIPTEN_KEEPALIVE int zint_web_test_step(int frames) {
  if (!the_host() || !the_host()->manual() || frames < 0 || frames > 100000) return 0;
  the_host()->step_fixed(frames);
  return 1;
}

// Tests: the run's facts as JSON text, valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* zint_web_run_facts() {
  static std::string text;
  text = the_host() ? the_host()->facts() : "{}";
  return text.c_str();
}

// The page's account sheet answering through the callback of opening `id`.
EMSCRIPTEN_KEEPALIVE void zint_web_account_answer(int id, const char* text) {
  if (the_host() && text) zint::os::page_bridge().account_answer(id, text);
}

// Tests: the account button's action (only with ?test_step=manual).
EMSCRIPTEN_KEEPALIVE int zint_web_test_account_sheet() {
  if (!the_host() || !the_host()->manual()) return 0;
  the_host()->open_account_sheet();
  return 1;
}

}  // extern "C"

int main(int argc, char** argv) {
  const auto clock_seed = static_cast<std::uint64_t>(emscripten_get_now() * 1000.0);
  the_host() = std::make_unique<zint::web::WebHost>();
  const std::vector<std::string> args(argv + 1, argv + argc);
  the_host()->open(zint::web::parse_web_options(args, clock_seed));
  emscripten_set_main_loop(&tick, 0, false);
  return 0;
}
