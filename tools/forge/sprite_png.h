#pragma once
#include <cstdint>
#include <vector>

namespace zint::forge {

// PNG bytes of straight RGBA pixels; the encoder is deterministic, so the same
// pixels always give the same file.
std::vector<uint8_t> png_bytes(const std::vector<uint8_t>& rgba, int w, int h);

}  // namespace zint::forge
