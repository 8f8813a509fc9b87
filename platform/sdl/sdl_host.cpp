#include "platform/sdl/sdl_host.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/os/text_input.h"
#include "engine/os/window.h"
#include "screen/ota_boot.h"
#include "screen/pixel_screen.h"

namespace zint {

void SdlWindow::set_title(std::string_view title) {
  if (window) SDL_SetWindowTitle(window, std::string(title).c_str());
}

SdlHost::SdlHost() = default;

SdlHost::~SdlHost() {
  os::install_window(nullptr);
  os::install_text_input(nullptr);
  // The game goes before the window it draws for, and before the network
  // and secrets it was given.
  if (_screen) _tree.root().remove_child(_screen);
  _screen = nullptr;
  net::install_http(nullptr);
  os::install_secret_store(nullptr);
  _audio.stop();
  if (_sharp_tex) SDL_DestroyTexture(_sharp_tex);
  if (_view_tex) SDL_DestroyTexture(_view_tex);
  if (_renderer) SDL_DestroyRenderer(_renderer);
  if (_window) SDL_DestroyWindow(_window);
  if (_sdl_up) SDL_Quit();
}

bool SdlHost::open(std::uint64_t seed) {
  // Touch arrives as touch; no mouse events made up from it, nor the reverse.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    log::error("SDL could not start: {}", SDL_GetError());
    return false;
  }
  _sdl_up = true;
  SDL_StopTextInput();  // SDL starts with text input on; it is on only while a field has the focus

  // Twice the smallest view, shrunk to fit the screen when it is smaller.
  const Vec2 min = PixelScreen::read_min_view();
  double factor = 2.0;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0)
    factor = std::min({factor, usable.w * 0.9 / min.x, usable.h * 0.9 / min.y});
  factor = std::max(factor, 0.5);
  const int w = static_cast<int>(std::lround(min.x * factor));
  const int h = static_cast<int>(std::lround(min.y * factor));

  _window = SDL_CreateWindow("Zintwold", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!_window) {
    log::error("no window: {}", SDL_GetError());
    return false;
  }
  _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!_renderer) _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_PRESENTVSYNC);
  if (!_renderer) _renderer = SDL_CreateRenderer(_window, -1, 0);
  if (!_renderer) {
    log::error("no renderer: {}", SDL_GetError());
    return false;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(_renderer, &info) == 0) {
    _max_tex_w = info.max_texture_width;
    _max_tex_h = info.max_texture_height;
    log::info("renderer {} {}x{}", info.name, w, h);
  }
  _targets = SDL_RenderTargetSupported(_renderer) == SDL_TRUE;

  if (!_audio.start(audio::main_mixer())) log::warn("no sound device: the game plays silent");

  _title.window = _window;
  os::install_window(&_title);
  net::install_http(&_http);
  _secrets = os::make_desktop_secret_store();
  os::install_secret_store(_secrets.get());
  _text.to_window = [this](Rect view) {
    const double s = _screen ? _screen->scale() : 1.0;
    const Vec2 o = _screen ? _screen->origin() : Vec2{};
    const Vec2 k{output_size().x > 0 ? window_size().x / output_size().x : 1.0,
                 output_size().y > 0 ? window_size().y / output_size().y : 1.0};
    return SDL_Rect{static_cast<int>((o.x + view.x * s) * k.x), static_cast<int>((o.y + view.y * s) * k.y),
                    static_cast<int>(view.w * s * k.x), static_cast<int>(view.h * s * k.y)};
  };
  os::install_text_input(&_text);

  if (!boot()) return false;
  _screen = _tree.root().add_child(std::make_unique<PixelScreen>(output_size(), seed));
  return true;
}

bool SdlHost::boot() {
  // The patch check and download run before the game's first frame, with
  // their progress bar drawn straight into the window.
  OtaBoot ota;
  ota.start(nullptr);
  while (!ota.done()) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev))
      if (ev.type == SDL_QUIT) return false;
    _http.pump();
    const Vec2 size = output_size();
    SDL_SetRenderDrawColor(_renderer, 18, 14, 24, 255);
    SDL_RenderClear(_renderer);
    if (const auto bar = ota.bar_rects(size)) {
      auto fill = [this](Rect r, Uint8 cr, Uint8 cg, Uint8 cb) {
        const SDL_Rect sr{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w), static_cast<int>(r.h)};
        SDL_SetRenderDrawColor(_renderer, cr, cg, cb, 255);
        SDL_RenderFillRect(_renderer, &sr);
      };
      fill(bar->frame, 214, 170, 92);
      fill(bar->track, 18, 14, 24);
      fill(bar->fill, 143, 211, 199);
    }
    SDL_RenderPresent(_renderer);
  }
  return true;
}

Vec2 SdlHost::output_size() const {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(_renderer, &w, &h) != 0) SDL_GetWindowSize(_window, &w, &h);
  return {static_cast<double>(w), static_cast<double>(h)};
}

Vec2 SdlHost::window_size() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(_window, &w, &h);
  return {static_cast<double>(w), static_cast<double>(h)};
}

void SdlHost::gather_events() {
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT:
        _quit = true;
        break;
      case SDL_WINDOWEVENT:
        // Refit at once: the events after this one are in the new size.
        if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || ev.window.event == SDL_WINDOWEVENT_RESIZED)
          refit();
        break;
      case SDL_RENDER_DEVICE_RESET:
        // Every texture lost its contents; make them again at the next present.
        if (_sharp_tex) SDL_DestroyTexture(_sharp_tex);
        if (_view_tex) SDL_DestroyTexture(_view_tex);
        _view_tex = nullptr;
        _sharp_tex = nullptr;
        _view_w = _view_h = _sharp_k = 0;
        break;
      default:
        break;
    }
    if (_text.handle(ev)) continue;
    // Mapped now, with the fit the event was made under.
    if (const auto e = _input.translate(ev, output_size(), window_size())) _screen->push_event(*e);
  }
  // SDL 2 reports no event when only the pixel size changes (a window moved
  // to a screen of another density).
  refit();
}

void SdlHost::refit() {
  const Vec2 size = output_size();
  if (_screen && size != _screen->window()) _screen->fit(size);
}

bool SdlHost::ensure_textures() {
  const Image& view = _screen->view_image();
  const int w = view.width(), h = view.height();
  if (w <= 0 || h <= 0) return false;
  if (!_view_tex || w != _view_w || h != _view_h) {
    if (_view_tex) SDL_DestroyTexture(_view_tex);
    // Bytes R, G, B, A in memory, as the view image keeps them.
    _view_tex = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!_view_tex) {
      log::error_once("sdl.view_tex", "no view texture: {}", SDL_GetError());
      return false;
    }
    SDL_SetTextureScaleMode(_view_tex, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(_view_tex, SDL_BLENDMODE_NONE);
    _view_w = w;
    _view_h = h;
    _sharp_k = 0;
  }
  if (!_targets) return true;
  // The next whole multiple of the view at or above the display scale, as
  // large as the renderer allows.
  int k = std::max(1, static_cast<int>(std::ceil(_screen->scale() - 1e-9)));
  if (_max_tex_w > 0) k = std::min(k, std::max(1, _max_tex_w / w));
  if (_max_tex_h > 0) k = std::min(k, std::max(1, _max_tex_h / h));
  if (!_sharp_tex || k != _sharp_k) {
    if (_sharp_tex) SDL_DestroyTexture(_sharp_tex);
    _sharp_tex =
        SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w * k, h * k);
    if (!_sharp_tex) {
      log::warn("no upscale texture ({}); showing the view with nearest sampling", SDL_GetError());
      _targets = false;
      return true;
    }
    SDL_SetTextureScaleMode(_sharp_tex, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(_sharp_tex, SDL_BLENDMODE_NONE);
    _sharp_k = k;
  }
  return true;
}

void SdlHost::present() {
  SDL_SetRenderTarget(_renderer, nullptr);
  SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
  SDL_RenderClear(_renderer);
  if (ensure_textures()) {
    const Image& view = _screen->view_image();
    SDL_UpdateTexture(_view_tex, nullptr, view.data(), view.width() * 4);
    const Vec2 o = _screen->origin(), d = _screen->target_size();
    const SDL_FRect dst{static_cast<float>(o.x), static_cast<float>(o.y), static_cast<float>(d.x),
                        static_cast<float>(d.y)};
    if (_targets && _sharp_tex) {
      // Nearest to a whole multiple keeps each view pixel a crisp block; the
      // linear pass down to the display only blends the block edges.
      SDL_SetRenderTarget(_renderer, _sharp_tex);
      SDL_RenderCopy(_renderer, _view_tex, nullptr, nullptr);
      SDL_SetRenderTarget(_renderer, nullptr);
      SDL_RenderCopyF(_renderer, _sharp_tex, nullptr, &dst);
    } else {
      SDL_RenderCopyF(_renderer, _view_tex, nullptr, &dst);
    }
  }
  SDL_RenderPresent(_renderer);
}

int SdlHost::run() {
  std::uint64_t last = SDL_GetPerformanceCounter();
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  while (!_quit) {
    gather_events();
    if (_quit) break;
    const std::uint64_t now = SDL_GetPerformanceCounter();
    const double dt = static_cast<double>(now - last) / freq;
    last = now;
    _http.pump();  // answers reach the game on this thread, before its frame
    _screen->step(dt);
    present();
    pace(now, freq);
  }
  // A save pushed just before closing still reaches the service.
  if (!net::finish_in_flight(_http, 5.0)) log::warn("net: requests still in flight at exit; leaving them");
  return 0;
}

// Where presenting does not wait for the display (no vsync, or a software
// renderer that ignores it) the loop would spin a core at full speed; sleep
// out what is left of one display refresh. With vsync the present has already
// waited and nothing is slept.
void SdlHost::pace(std::uint64_t frame_start, double freq) {
  int hz = 60;
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(_window, &mode) == 0 && mode.refresh_rate >= 30) hz = mode.refresh_rate;
  const double spent = static_cast<double>(SDL_GetPerformanceCounter() - frame_start) / freq;
  const double left_ms = (1.0 / hz - spent) * 1000.0;
  if (left_ms >= 1.0) SDL_Delay(static_cast<Uint32>(left_ms));
}

}  // namespace zint
