/*
 * Encodes RGBA pixels as a PNG in memory: the stb writer passes its output to a callback that
 * appends it to the result, and an empty result means failure.
 */
#include "tools/forge/sprite_png.h"

#include <stb/stb_image_write.h>

namespace zint::forge {

namespace {
void append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* p = static_cast<const uint8_t*>(data);
  out->insert(out->end(), p, p + size);
}
}  // namespace

std::vector<uint8_t> png_bytes(const std::vector<uint8_t>& rgba, int w, int h) {
  std::vector<uint8_t> out;
  // A size mismatch is refused here, since the encoder trusts w and h when it reads.
  if (w <= 0 || h <= 0 || rgba.size() != static_cast<size_t>(w) * h * 4) return out;
  if (!stbi_write_png_to_func(append, &out, w, h, 4, rgba.data(), w * 4)) out.clear();
  return out;
}

}  // namespace zint::forge
