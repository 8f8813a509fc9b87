#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/forge/palette.h"
#include "tools/forge/sprite.h"

namespace zint::forge {

struct SheetEntry {
  std::string label;
  Sheet sheet;
  bool icon = false;
};

// Every entry on one mid-dark board, labelled, in four groups (sprites, icons,
// strips, pictures): pieces up to 128 px at 4x, larger pictures at 1x, strips
// with a tick under each frame. Straight RGBA.
std::vector<uint8_t> contact_sheet(const std::vector<SheetEntry>& entries, const Palette& p, int& w, int& h);

}  // namespace zint::forge
