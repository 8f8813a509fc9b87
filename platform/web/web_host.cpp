#include "platform/web/web_host.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/core/env.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/net/http.h"
#include "engine/os/features.h"
#include "engine/os/text_input.h"
#include "screen/pixel_screen.h"

// clang-format off
// The JavaScript half of each call; pre.js holds the rest. Values cross as
// numbers (a bool as 0 or 1) or as text the page only reads: no page code is
// ever built from them.
EM_JS(void, zint_js_audio_mode, (int muted), {
  if (typeof globalThis.zintAudioMode === 'function') {
    try { globalThis.zintAudioMode(muted !== 0); } catch (e) { console.warn('[warn] zintAudioMode failed: ' + e); }
  }
});
EM_JS(void, zint_js_set_title, (const char* title), { document.title = UTF8ToString(title); });
EM_JS(void, zint_js_flush_user, (), { Module.zint.flushUser(); });
EM_JS(void, zint_js_log, (int level, const char* text, int length), {
  var line = UTF8ToString(text, length);
  if (level >= 3) console.error(line); else if (level === 2) console.warn(line); else console.log(line);
});
EM_JS(int, zint_js_user_persistent, (), { return Module.zint.user.persistent ? 1 : 0; });
EM_JS(void, zint_js_user_problem, (char* out, int size), {
  stringToUTF8(String(Module.zint.user.reason || 'unknown'), out, size);
});
EM_JS(int, zint_js_audio_start, (int rate), { return Module.zint.audioStart(rate); });
EM_JS(void, zint_js_audio_stop, (), { Module.zint.audioStop(); });
EM_JS(void, zint_js_canvas_size, (double* w, double* h), {
  var c = Module.zint.canvasPixels();
  HEAPF64[w >> 3] = c[0];
  HEAPF64[h >> 3] = c[1];
});
EM_JS(double, zint_js_pixel_ratio, (), { return window.devicePixelRatio || 1; });
EM_JS(void, zint_js_present, (const void* pixels, int w, int h, int k, double ox, double oy, double dw, double dh), {
  Module.zint.present(pixels, w, h, k, ox, oy, dw, dh);
});
// The two fixed page expressions of the account sheet, and its opening: the
// state goes over as a text value, never as code.
EM_JS(void, zint_js_origin, (char* out, int size), {
  var o = (typeof location !== 'undefined' && typeof location.origin === 'string') ? location.origin : "";
  stringToUTF8(o.length < size ? o : "", out, size);
});
EM_JS(int, zint_js_has_account_sheet, (), { return (typeof window !== 'undefined' && !!window.zintAccount) ? 1 : 0; });
EM_JS(void, zint_js_open_account_sheet, (int id, const char* state), {
  Module.zint.openAccount(id, UTF8ToString(state));
});
// clang-format on

namespace zint::web {

// ---- Services

bool WebAudioBackend::start(audio::Mixer& mixer) {
  stop();
  if (!zint_js_audio_start(mixer.rate())) {
    log::warn("audio: no sound: this browser has no Web Audio at {} Hz", mixer.rate());
    return false;
  }
  _mixer = &mixer;
  return true;
}

void WebAudioBackend::stop() {
  if (_mixer) zint_js_audio_stop();
  _mixer = nullptr;
}

const float* WebAudioBackend::render(int frames) {
  if (!_mixer || frames <= 0) return nullptr;
  frames = std::min(frames, MAX_FRAMES);
  // In the mixer's blocks, so its gain ramps are as long as on the desktop.
  for (int done = 0; done < frames;) {
    const int n = std::min(frames - done, audio::Mixer::BLOCK);
    _mixer->render(_buffer.data() + 2 * done, n);
    done += n;
  }
  return _buffer.data();
}

void WebPage::audio_mode(bool music_muted) { zint_js_audio_mode(music_muted ? 1 : 0); }

std::string WebPage::origin() {
  std::array<char, 512> out{};
  zint_js_origin(out.data(), static_cast<int>(out.size()));
  return out.data();
}

bool WebPage::has_account_sheet() { return zint_js_has_account_sheet() != 0; }

void WebPage::open_account_sheet(int callback_id, const std::string& state) {
  zint_js_open_account_sheet(callback_id, state.c_str());
}

void WebTitle::set_title(std::string_view title) { zint_js_set_title(std::string(title).c_str()); }

void WebStorage::written(const std::filesystem::path& path) {
  const std::string p = path.lexically_normal().string(), user = _user.string() + "/";
  if (p.compare(0, user.size(), user) == 0) zint_js_flush_user();
}

// ---- The host

WebHost::WebHost() {
  // The desktop's log lines, each in the console at its own level.
  log::set_sink([](log::Level level, std::string_view m) {
    if (level < log::Level::Info) return;
    static constexpr const char* TAGS[] = {"debug", "info", "warn", "error"};
    const std::string line = fmt::format("[{}] {}", TAGS[static_cast<int>(level)], m);
    zint_js_log(static_cast<int>(level), line.data(), static_cast<int>(line.size()));
  });
}

WebHost::~WebHost() {
  os::install_window(nullptr);
  os::install_text_input(nullptr);
  if (_screen) _tree.root().remove_child(_screen);
  os::install_page_bridge(nullptr);
  io::install_storage_sync(nullptr);
  net::install_http(nullptr);
  _audio.stop();
  log::set_sink({});
}

void WebHost::open(const WebOptions& options) {
  _options = options;
  env::set_override("ZINT_USER_DIR", std::string(USER_DIR));
  io::set_package_dir(PACKAGE_DIR);
  if (!zint_js_user_persistent()) {
    std::array<char, 200> why{};
    zint_js_user_problem(why.data(), static_cast<int>(why.size()));
    log::warn("user folder: the browser keeps no storage here ({}); progress lasts until the page closes",
              why.data());
  }
  io::install_storage_sync(&_storage);
  os::install_page_bridge(&_page);
  // The page's fetch; the token lives in memory only (the default store),
  // for as long as the page is open.
  net::install_http(&_http);
  os::install_window(&_title);
  os::install_text_input(&_text);
  if (!_audio.start(audio::main_mixer())) log::warn("no sound device: the game plays silent");
  _screen = _tree.root().add_child(std::make_unique<PixelScreen>(canvas_size(), _options.seed));
  // The page starts playing at once, as the headless runs it is checked
  // against do.
  _screen->start_runs_at_once(true);
  listen();
}

Vec2 WebHost::canvas_size() const {
  double w = 0, h = 0;
  zint_js_canvas_size(&w, &h);
  return {w, h};
}

void WebHost::refit() {
  const Vec2 size = canvas_size();
  if (_screen && size != _screen->window()) _screen->fit(size);
}

void WebHost::push(const InputEvent& e) {
  if (_screen) _screen->push_event(e);
}

void WebHost::tick() {
  if (_options.manual_steps) return;
  const double now = emscripten_get_now();
  // The first frame steps by nothing; after that the raw time since the last
  // animation frame, as the desktop passes it (the game clamps its own step).
  const double dt = _last_ms < 0 ? 0.0 : (now - _last_ms) / 1000.0;
  _last_ms = now;
  refit();
  _screen->step(dt);
  ++_frames;
  present();
}

void WebHost::step_fixed(int n) {
  refit();
  for (int i = 0; i < n; ++i) {
    _screen->step(1.0 / 60.0, i + 1 == n);
    ++_frames;
  }
  if (n > 0) present();
}

void WebHost::open_account_sheet() {
  if (_screen) _screen->open_account_sheet();
}

void WebHost::present() {
  const Image& view = _screen->view_image();
  if (view.width() <= 0 || view.height() <= 0) return;
  // The next whole multiple at or above the display scale, nearest; then the
  // page draws that to the display size with linear filtering.
  int k = std::max(1, static_cast<int>(std::ceil(_screen->scale() - 1e-9)));
  k = std::min(k, std::max(1, 8192 / std::max(view.width(), view.height())));
  const Vec2 o = _screen->origin(), d = _screen->target_size();
  zint_js_present(view.data(), view.width(), view.height(), k, o.x, o.y, d.x, d.y);
}

std::string WebHost::facts() const {
  const Vec2 v = _screen->view_size(), w = _screen->window(), m = _screen->run_move_input();
  nlohmann::json j;
  j["web"] = os::has_feature("web");
  j["frames"] = _frames;
  j["state"] = _screen->run_state();
  j["stage"] = _screen->run_stage();  // from data: escaped by the writer
  j["checksum"] = fmt::format("{:016x}", _screen->run_checksum());
  j["elapsed"] = _screen->run_elapsed();
  j["move"] = {m.x, m.y};
  j["view"] = {v.x, v.y};
  j["window"] = {w.x, w.y};
  return j.dump();
}

// ---- Page events

struct Listeners {
  static WebHost& host(void* user) { return *static_cast<WebHost*>(user); }

  static EM_BOOL key(int type, const EmscriptenKeyboardEvent* e, void* user) {
    const Key k = key_from_code(e->code);
    if (k == Key::Unknown) return EM_FALSE;
    host(user).push(type == EMSCRIPTEN_EVENT_KEYDOWN ? InputEvent::key_down(k, e->repeat != 0)
                                                     : InputEvent::key_up(k));
    // Keep the page from scrolling on arrows and space, but leave the
    // browser's own shortcuts alone.
    return (e->ctrlKey || e->metaKey || e->altKey) ? EM_FALSE : EM_TRUE;
  }

  static EM_BOOL mouse(int type, const EmscriptenMouseEvent* e, void* user) {
    WebHost& h = host(user);
    const WebInput::Phase phase = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? WebInput::Phase::Down
                                  : type == EMSCRIPTEN_EVENT_MOUSEUP ? WebInput::Phase::Up
                                                                     : WebInput::Phase::Move;
    const Vec2 pos{static_cast<double>(e->clientX), static_cast<double>(e->clientY)};
    const Vec2 rel{static_cast<double>(e->movementX), static_cast<double>(e->movementY)};
    if (const auto ev = h._input.mouse(phase, e->button, pos, rel, zint_js_pixel_ratio())) h.push(*ev);
    return EM_TRUE;
  }

  static EM_BOOL touch(int type, const EmscriptenTouchEvent* e, void* user) {
    WebHost& h = host(user);
    const WebInput::Phase phase = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? WebInput::Phase::Down
                                  : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? WebInput::Phase::Move
                                                                       : WebInput::Phase::Up;
    const double ratio = zint_js_pixel_ratio();
    for (int i = 0; i < e->numTouches; ++i) {
      const EmscriptenTouchPoint& t = e->touches[i];
      if (!t.isChanged) continue;
      const Vec2 pos{static_cast<double>(t.clientX), static_cast<double>(t.clientY)};
      if (const auto ev = h._input.touch(phase, t.identifier, pos, ratio)) h.push(*ev);
    }
    return EM_TRUE;  // no scrolling, no zoom, no mouse events made up from touch
  }

  static EM_BOOL focus(int type, const EmscriptenFocusEvent*, void* user) {
    host(user).push(host(user)._input.focus(type == EMSCRIPTEN_EVENT_FOCUS));
    return EM_FALSE;
  }

  static EM_BOOL visibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    host(user).push(host(user)._input.focus(!e->hidden));
    return EM_FALSE;
  }

  static EM_BOOL resize(int, const EmscriptenUiEvent*, void* user) {
    host(user).refit();
    return EM_FALSE;
  }
};

void WebHost::listen() {
  const char* canvas = "#screen";
  void* me = this;
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, me, EM_TRUE, &Listeners::key);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, me, EM_TRUE, &Listeners::key);
  emscripten_set_mousedown_callback(canvas, me, EM_TRUE, &Listeners::mouse);
  // Releases and motion anywhere, so a drag that leaves the canvas still ends.
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, me, EM_TRUE, &Listeners::mouse);
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, me, EM_TRUE, &Listeners::mouse);
  emscripten_set_touchstart_callback(canvas, me, EM_TRUE, &Listeners::touch);
  emscripten_set_touchmove_callback(canvas, me, EM_TRUE, &Listeners::touch);
  emscripten_set_touchend_callback(canvas, me, EM_TRUE, &Listeners::touch);
  emscripten_set_touchcancel_callback(canvas, me, EM_TRUE, &Listeners::touch);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, me, EM_TRUE, &Listeners::focus);
  emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, me, EM_TRUE, &Listeners::focus);
  emscripten_set_visibilitychange_callback(me, EM_TRUE, &Listeners::visibility);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, me, EM_TRUE, &Listeners::resize);
}

}  // namespace zint::web
