#pragma once
// A looked-at frame as the shot tools write it: the view at 1x and, beside
// it, enlarged three times with whole pixels (name.png, name_3x.png).
#include <filesystem>
#include <string>

#include "engine/gfx/image.h"
#include "engine/gfx/png.h"

namespace zint::shots {

inline bool save_frame(const Image& img, const std::filesystem::path& out, const std::string& name) {
  Image big(img.width() * 3, img.height() * 3);
  for (int y = 0; y < big.height(); ++y)
    for (int x = 0; x < big.width(); ++x) big.at(x, y) = img.at(x / 3, y / 3);
  return save_png(img, (out / (name + ".png")).string()) && save_png(big, (out / (name + "_3x.png")).string());
}

}  // namespace zint::shots
