/*
 * Turns PNG bytes into premultiplied images and back, using stb for the compression. Decoding runs
 * from cheap checks to costly ones: signature, byte count, chunk layout, header size, and only
 * then the pixels. Each failed check logs one line and returns nullopt. Loading from the package
 * and saving to disk are thin wrappers that leave file access to the io functions, and reading a
 * size alone bypasses stb.
 */
#include "engine/gfx/png.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstdint>
#include <cstring>

#include "engine/core/log.h"
#include "engine/io/files.h"

namespace zint {

namespace {
constexpr unsigned char PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// What the decoder would misuse, checked before it runs; null when none.
// Every chunk must lie inside the file: the decoder grows its buffers from the
// lengths a chunk claims before reading it, so a forged length would make it
// ask for gigabytes. An empty image-data chunk before any data has it copy
// nothing into a buffer it has not made yet (a null pointer).
const char* chunk_fault(std::string_view bytes) {
  // Chunks start right after the 8 signature bytes. Each is a 4-byte length, a 4-byte type, the
  // data and a 4-byte checksum, hence the 12 bytes of overhead. A header chunk with 13 data bytes
  // moves `at` from 8 to 8 + 12 + 13 = 33.
  std::size_t at = sizeof PNG_SIGNATURE;
  bool have_data = false;
  while (at + 12 <= bytes.size()) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    const std::size_t length =
        (std::size_t{p[0]} << 24) | (std::size_t{p[1]} << 16) | (std::size_t{p[2]} << 8) | p[3];
    // The loop condition guarantees that this subtraction cannot wrap below zero. Comparing with
    // the bytes left also avoids adding an untested length to `at`.
    if (length > bytes.size() - at - 12) return "truncated or damaged chunks";
    // Bytes after the end chunk are not looked at. Checksums are not compared in this walk either.
    if (std::memcmp(p + 4, "IEND", 4) == 0) return nullptr;
    if (std::memcmp(p + 4, "IDAT", 4) == 0) {
      if (length == 0 && !have_data) return "empty image data chunk";
      have_data = true;
    }
    at += 12 + length;
  }
  return "truncated or damaged chunks";  // no end chunk
}

// Callback for stb's writer, which may deliver the file in several pieces; `context` is the output
// string that encode_png passes in.
void append_bytes(void* context, void* data, int size) {
  if (size > 0)
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}
}  // namespace

std::optional<Image> decode_png(std::string_view bytes, std::string_view name) {
  if (bytes.size() < sizeof PNG_SIGNATURE ||
      std::memcmp(bytes.data(), PNG_SIGNATURE, sizeof PNG_SIGNATURE) != 0) {
    log::error("png {}: not a PNG file", name);
    return std::nullopt;
  }
  // stb takes the length as an int, so anything above 2^31 - 1 has to be turned away before the
  // cast below.
  if (bytes.size() > 0x7FFFFFFFu) {
    log::error("png {}: file too large", name);
    return std::nullopt;
  }
  if (const char* fault = chunk_fault(bytes)) {
    log::error("png {}: {}", name, fault);
    return std::nullopt;
  }
  const auto* buf = reinterpret_cast<const unsigned char*>(bytes.data());
  const int len = static_cast<int>(bytes.size());
  int w = 0, h = 0, comp = 0;
  // Reads only the dimensions, so that an oversized image is refused before memory for its pixels
  // is allocated.
  if (!stbi_info_from_memory(buf, len, &w, &h, &comp)) {
    log::error("png {}: unreadable header ({})", name, stbi_failure_reason());
    return std::nullopt;
  }
  // The sides are tested first, and the product is formed in size_t, so it is not subject to int
  // overflow.
  if (w <= 0 || h <= 0 || w > Image::MAX_SIDE || h > Image::MAX_SIDE ||
      static_cast<std::size_t>(w) * static_cast<std::size_t>(h) > Image::MAX_PIXELS) {
    log::error("png {}: size {} x {} out of range", name, w, h);
    return std::nullopt;
  }
  // The final 4 asks for RGBA whatever the file holds; `comp` still reports the file's own channel
  // count and must not be used to step through `px`.
  unsigned char* px = stbi_load_from_memory(buf, len, &w, &h, &comp, 4);
  if (!px) {
    log::error("png {}: corrupt ({})", name, stbi_failure_reason());
    return std::nullopt;
  }
  Image img(w, h);
  std::uint32_t* out = img.data();
  const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char* p = px + i * 4;
    // PNG stores straight alpha while Image holds premultiplied pixels, so each one is converted
    // on the way in; encode_png does the reverse.
    out[i] = premultiply(Color{p[0], p[1], p[2], p[3]});
  }
  stbi_image_free(px);
  return img;
}

// Returns an empty string both for an empty image and for a failed encode; only the failure is
// logged here.
std::string encode_png(const Image& image) {
  if (image.empty()) return {};
  const std::size_t n = image.pixel_count();
  std::string straight(n * 4, '\0');
  const std::uint32_t* in = image.data();
  for (std::size_t i = 0; i < n; ++i) {
    const Color c = unpremultiply(in[i]);
    straight[i * 4 + 0] = static_cast<char>(c.r);
    straight[i * 4 + 1] = static_cast<char>(c.g);
    straight[i * 4 + 2] = static_cast<char>(c.b);
    straight[i * 4 + 3] = static_cast<char>(c.a);
  }
  std::string out;
  // The last argument is the row stride in bytes. Rows are packed without gaps, so it is 4 bytes
  // times the width.
  if (!stbi_write_png_to_func(append_bytes, &out, image.width(), image.height(), 4, straight.data(),
                              image.width() * 4)) {
    log::error("png: encoding a {} x {} image failed", image.width(), image.height());
    return {};
  }
  return out;
}

bool save_png(const Image& image, const std::filesystem::path& path) {
  const std::string bytes = encode_png(image);
  // Stopping here keeps an existing file at `path` from being replaced by an empty one.
  if (bytes.empty()) {
    log::error("png {}: nothing to save (empty image)", path.string());
    return false;
  }
  return io::write_atomic(path, bytes);
}

std::optional<Image> load_png_package(std::string_view rel) {
  io::ReadResult r = io::read_package(rel);
  if (!r.ok()) {
    log::error("png {}: cannot read packaged file", rel);
    return std::nullopt;
  }
  return decode_png(r.bytes, rel);
}

std::optional<std::pair<int, int>> png_size(std::string_view bytes) {
  // The signature, then the header chunk: length, "IHDR", width, height.
  if (bytes.size() < 24 || std::memcmp(bytes.data(), PNG_SIGNATURE, 8) != 0 ||
      std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
    return std::nullopt;
  // Reads a big-endian number: bytes 0, 0, 1, 64 give 1 * 256 + 64 = 320. The cast to unsigned
  // char matters where char is signed, since a byte of 0x80 or more would otherwise extend its
  // sign over the higher bits.
  auto be32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  const std::uint32_t w = be32(16), h = be32(20);
  // This bound is separate from decode_png's limits, so getting a size here does not promise that
  // the image will decode.
  if (w == 0 || h == 0 || w > 65535 || h > 65535) return std::nullopt;
  return std::pair<int, int>{static_cast<int>(w), static_cast<int>(h)};
}

}  // namespace zint
