#include "engine/os/page_bridge.h"

#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten/em_js.h>

// clang-format off
EM_JS(void, zint_page_audio_mode, (int muted), {
  if (typeof globalThis.zintAudioMode === 'function') {
    try { globalThis.zintAudioMode(muted !== 0); } catch (e) { console.warn('zintAudioMode failed', e); }
  }
});
// clang-format on
#endif

namespace zint::os {
namespace {
std::function<void(bool)> g_hook;
}

void page_audio_mode(bool music_muted) {
  if (g_hook) g_hook(music_muted);
#ifdef __EMSCRIPTEN__
  zint_page_audio_mode(music_muted ? 1 : 0);
#endif
}

void set_page_audio_mode_hook(std::function<void(bool)> hook) { g_hook = std::move(hook); }

}  // namespace zint::os
