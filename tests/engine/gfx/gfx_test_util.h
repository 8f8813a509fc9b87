#pragma once
// Small helpers shared by the graphics tests.
#include <string>
#include <vector>

#include "engine/gfx/image.h"
#include "engine/gfx/texture.h"

namespace zint::test {

// A picture from rows of letters: '.' clear, R G B W K (opaque red, green,
// blue, white, black), 'h' half-transparent white.
inline Image image_from(const std::vector<std::string>& rows) {
  const int h = static_cast<int>(rows.size());
  const int w = h ? static_cast<int>(rows[0].size()) : 0;
  Image img(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      Color c{0, 0, 0, 0};
      switch (rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]) {
        case 'R':
          c = Color{255, 0, 0};
          break;
        case 'G':
          c = Color{0, 255, 0};
          break;
        case 'B':
          c = Color{0, 0, 255};
          break;
        case 'W':
          c = Color{255, 255, 255};
          break;
        case 'K':
          c = Color{0, 0, 0};
          break;
        case 'h':
          c = Color{255, 255, 255, 128};
          break;
        default:
          break;
      }
      img.at(x, y) = premultiply(c);
    }
  }
  return img;
}

// Opaque letters back from pixels: '?' for anything else, '.' for clear.
inline char letter(std::uint32_t p) {
  switch (p) {
    case 0u:
      return '.';
    case 0xFF0000FFu:
      return 'R';
    case 0xFF00FF00u:
      return 'G';
    case 0xFFFF0000u:
      return 'B';
    case 0xFFFFFFFFu:
      return 'W';
    case 0xFF000000u:
      return 'K';
    default:
      return '?';
  }
}

inline std::vector<std::string> rows_of(const Image& img, int x0, int y0, int w, int h) {
  std::vector<std::string> out;
  for (int y = y0; y < y0 + h; ++y) {
    std::string r;
    for (int x = x0; x < x0 + w; ++x) r += letter(img.get(x, y));
    out.push_back(r);
  }
  return out;
}
inline std::vector<std::string> rows_of(const Image& img) {
  return rows_of(img, 0, 0, img.width(), img.height());
}

}  // namespace zint::test
