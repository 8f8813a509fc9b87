/*
 * Converts between UTF-8 bytes and code points. decode walks the bytes once and drops what is
 * malformed, and count relies on it, so both agree on what a character is. encode builds its
 * string through append.
 */
#include "engine/core/utf8.h"

namespace zint::utf8 {

std::vector<char32_t> decode(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    int len = 0;
    // least is the smallest code point that needs this length; anything lower is an overlong form.
    // C0 80 yields 0, below 0x80, and is dropped.
    char32_t cp = 0, least = 0;
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    if ((b & 0xE0) == 0xC0) {
      len = 2, cp = b & 0x1F, least = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      len = 3, cp = b & 0x0F, least = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      len = 4, cp = b & 0x07, least = 0x10000;
    } else {
      ++i;  // a stray continuation byte or 0xF8..0xFF
      continue;
    }
    int got = 1;
    // Stops at the first byte that is not a continuation, leaving it for the next round: E2 41
    // loses the E2 but still reads the 'A'.
    while (got < len && i + static_cast<std::size_t>(got) < s.size() &&
           (static_cast<unsigned char>(s[i + static_cast<std::size_t>(got)]) & 0xC0) == 0x80) {
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(got)]) & 0x3F);
      ++got;
    }
    i += static_cast<std::size_t>(got);
    if (got == len && cp >= least && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) out.push_back(cp);
  }
  return out;
}

// Does not validate: the caller must pass a code point UTF-8 allows. U+20AC takes the three-byte
// branch and becomes E2 82 AC.
void append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string encode(const std::vector<char32_t>& points) {
  std::string out;
  out.reserve(points.size());
  for (char32_t cp : points) append(out, cp);
  return out;
}

std::size_t count(std::string_view s) { return decode(s).size(); }

}  // namespace zint::utf8
