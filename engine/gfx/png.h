#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/gfx/image.h"

namespace zint {

// PNG bytes -> premultiplied image. Corrupt, truncated or oversized input gives
// nullopt and one log line naming `name`.
std::optional<Image> decode_png(std::string_view bytes, std::string_view name);

// Image -> PNG bytes of straight (un-premultiplied) RGBA. Empty string for an
// empty image.
std::string encode_png(const Image& image);

// Encodes and writes atomically (io::write_atomic). False, with a log line, on failure.
bool save_png(const Image& image, const std::filesystem::path& path);

// A package-relative PNG ("assets/sprites/zintwold/gem.png"); missing or bad
// files give nullopt and a log line.
std::optional<Image> load_png_package(std::string_view rel);

// Width and height from a PNG's header alone (nothing decoded); nullopt when
// the bytes do not start like a PNG or claim an empty or huge size.
std::optional<std::pair<int, int>> png_size(std::string_view bytes);

}  // namespace zint
