// The desktop game: one window, the screen host, the game.
#include <cstdint>
#include <exception>

#include "engine/core/log.h"
#include "platform/sdl/sdl_host.h"

int main(int /*argc*/, char** /*argv*/) {
  try {
    zint::SdlHost host;
    if (!host.open(static_cast<std::uint64_t>(SDL_GetPerformanceCounter()))) return 1;
    return host.run();
  } catch (const std::exception& e) {
    zint::log::error("the game stopped: {}", e.what());
    return 1;
  }
}
