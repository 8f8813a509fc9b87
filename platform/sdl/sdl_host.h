#pragma once
#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/input/events.h"
#include "engine/scene/scene_tree.h"
#include "platform/sdl/sdl_audio.h"

namespace zint {

class PixelScreen;

// The desktop host: one resizable window, SDL's renderer, the sharp upscale,
// and SDL input turned into engine events. Every SDL call of the game lives
// in platform/sdl.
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
  void gather_events();
  void add_event(const InputEvent& e);
  void refit();
  void present();
  bool ensure_textures();
  Vec2 output_size() const;
  Vec2 window_to_pixels(double x, double y) const;
  int finger_index(SDL_FingerID id, bool claim);
  void release_finger(SDL_FingerID id);

  SDL_Window* _window = nullptr;
  SDL_Renderer* _renderer = nullptr;
  SDL_Texture* _view_tex = nullptr;   // the view, streamed every frame
  SDL_Texture* _sharp_tex = nullptr;  // the view enlarged k times, nearest
  int _view_w = 0, _view_h = 0, _sharp_k = 0;
  bool _targets = true;  // the renderer can draw into textures
  int _max_tex_w = 0, _max_tex_h = 0;

  sdl::SdlAudioBackend _audio;
  SceneTree _tree;
  PixelScreen* _screen = nullptr;
  std::vector<InputEvent> _events;
  std::array<SDL_FingerID, 10> _fingers{};
  std::array<bool, 10> _finger_used{};
  bool _quit = false;
  bool _sdl_up = false;
};

// The engine key for an SDL scancode (physical position), Unknown otherwise.
Key key_from_scancode(SDL_Scancode sc);

}  // namespace zint
