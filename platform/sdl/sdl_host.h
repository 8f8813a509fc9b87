#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/input/events.h"
#include "engine/net/curl_http.h"
#include "engine/os/secret_store.h"
#include "engine/os/window.h"
#include "engine/scene/scene_tree.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_text_input.h"

namespace zint {

class PixelScreen;

// The desktop host: one resizable window, SDL's renderer, the sharp upscale,
// and SDL input turned into engine events. Every SDL call of the game lives
// in platform/sdl.
// The window's title, set through SDL.
class SdlWindow final : public os::Window {
 public:
  void set_title(std::string_view title) override;
  SDL_Window* window = nullptr;
};

class SdlHost {
 public:
  SdlHost();
  ~SdlHost();
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  // Opens the window and builds the game; false (and a log line) when no
  // window or renderer could be made.
  bool open(std::uint64_t seed);
  // Runs frames until the window closes; returns the exit code.
  int run();

 private:
  bool boot();  // false when the window closed during it
  void gather_events();
  void refit();  // when the pixel size differs from the one fitted
  void present();
  void pace(std::uint64_t frame_start, double freq);
  bool ensure_textures();
  Vec2 output_size() const;
  Vec2 window_size() const;

  SDL_Window* _window = nullptr;
  SdlWindow _title;
  SDL_Renderer* _renderer = nullptr;
  SDL_Texture* _view_tex = nullptr;   // the view, streamed every frame
  SDL_Texture* _sharp_tex = nullptr;  // the view enlarged k times, nearest
  int _view_w = 0, _view_h = 0, _sharp_k = 0;
  bool _targets = true;  // the renderer can draw into textures
  int _max_tex_w = 0, _max_tex_h = 0;

  net::CurlHttp _http;  // pumped once a frame
  std::unique_ptr<os::SecretStore> _secrets;
  sdl::SdlAudioBackend _audio;
  SceneTree _tree;
  PixelScreen* _screen = nullptr;
  SdlInput _input;
  SdlTextInput _text;
  bool _quit = false;
  bool _sdl_up = false;
};

}  // namespace zint
