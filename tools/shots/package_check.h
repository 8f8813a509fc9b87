#pragma once
// The shot tools draw the game's own fonts, pictures and tables: without the
// package they would write frames of bare boxes, so they stop instead.
#include <array>
#include <string_view>

#include "engine/core/log.h"
#include "engine/io/files.h"

namespace zint::shots {

// True when the package holds what a frame is drawn from; else one log line.
inline bool package_ready(std::string_view tool) {
  constexpr std::array<std::string_view, 4> NEEDED = {"assets/fonts/zint_font.fnt", "assets/fonts/zint_small.fnt",
                                                      "assets/sprites/zintwold/pip_idle.png", "data/heroes.json"};
  for (std::string_view rel : NEEDED)
    if (!io::package_exists(rel)) {
      log::error("{}: no game package at {} ({} is missing); build it with ./zint build release or point "
                 "ZINT_PACKAGE_DIR at one",
                 tool, io::package_dir().string(), rel);
      return false;
    }
  return true;
}

// The exit code for a run that could not start.
constexpr int NO_PACKAGE = 2;

}  // namespace zint::shots
