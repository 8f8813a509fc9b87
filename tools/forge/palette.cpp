/*
 * Reads the palette text into a list of colours and a table from key character to list index. Ramp
 * links are collected as characters while the lines are read and become indices in a second pass,
 * so a colour may link to one defined further down. Keys and names are both unique, and an empty
 * palette is an error.
 */
#include <algorithm>
#include "tools/forge/palette.h"

#include <fmt/format.h>

#include "tools/forge/source_text.h"

namespace zint::forge {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Leaves printable ASCII without the space, less the two grid marks that already have a meaning
// and the two characters barred by name.
bool usable_key(char c) {
  return c > ' ' && c < 127 && c != Palette::CLEAR && c != Palette::ERASE && c != '|' && c != '#';
}

}  // namespace

int Palette::find_name(std::string_view name) const {
  for (size_t i = 0; i < colours.size(); ++i)
    if (colours[i].name == name) return static_cast<int>(i);
  return -1;
}

Palette parse_palette(std::string_view text, std::string_view file) {
  Palette p;
  // The member starts as zeros, and 0 is a real colour index, so the table must hold -1 before the
  // first find.
  p._by_key.fill(-1);
  struct Link {
    // Points into the lines vector, which must stay alive and unchanged until the links are
    // resolved.
    const SourceLine* line;
    int colour;
    char up, down;
  };
  std::vector<SourceLine> lines = split_source(text);
  std::vector<Link> links;
  for (const SourceLine& line : lines) {
    LineCursor cur(file, line);
    const std::string& key = cur.keyword();
    if (key.size() != 1 || !usable_key(key[0]))
      cur.fail(fmt::format("a colour key is one character other than '.', '-', '|' and '#', got '{}'", key));
    if (p.find(key[0]) >= 0) cur.fail(fmt::format("key '{}' is given twice", key));
    PaletteColour c;
    c.key = key[0];
    c.name = cur.word("a name");
    if (p.find_name(c.name) >= 0) cur.fail(fmt::format("colour name '{}' is given twice", c.name));
    std::string hex = cur.word("a colour RRGGBB");
    int v[6];
    bool ok = hex.size() == 6;
    // Stops at the first bad digit, so v is complete only when ok holds. "FF8000" gives 255, 128,
    // 0.
    for (size_t i = 0; ok && i < 6; ++i) ok = (v[i] = hex_digit(hex[i])) >= 0;
    if (!ok) cur.fail(fmt::format("'{}' is not a colour RRGGBB", hex));
    c.r = static_cast<uint8_t>(v[0] * 16 + v[1]);
    c.g = static_cast<uint8_t>(v[2] * 16 + v[3]);
    c.b = static_cast<uint8_t>(v[4] * 16 + v[5]);
    Link link{&line, static_cast<int>(p.colours.size()), 0, 0};
    while (cur.more()) {
      std::string w = cur.word("a ramp link");
      // rfind at position 0 is a prefix test. For alpha, the length and digit checks run before
      // stoi, so it sees one to three digits and cannot throw; 0 and 256 fall through to the
      // error.
      if (w.size() == 4 && w.rfind("up=", 0) == 0)
        link.up = w[3];
      else if (w.size() == 6 && w.rfind("down=", 0) == 0)
        link.down = w[5];
      else if (w.rfind("alpha=", 0) == 0 && w.size() > 6 && w.size() <= 9 &&
               std::all_of(w.begin() + 6, w.end(), [](char ch) { return ch >= '0' && ch <= '9'; }) &&
               std::stoi(w.substr(6)) >= 1 && std::stoi(w.substr(6)) <= 255)
        c.a = static_cast<uint8_t>(std::stoi(w.substr(6)));
      else
        cur.fail(fmt::format("unexpected '{}' (ramp links read up=K and down=K, a see-through colour alpha=1..255)", w));
    }
    // The index is taken before the push, when the size still equals the new colour's place.
    p._by_key[static_cast<unsigned char>(c.key)] = static_cast<int>(p.colours.size());
    p.colours.push_back(std::move(c));
    links.push_back(link);
  }
  for (const Link& l : links) {
    LineCursor cur(file, *l.line);
    auto resolve = [&](char k) {
      // No link given becomes -1, which lighter and darker read as "stay on this colour".
      if (!k) return -1;
      int i = p.find(k);
      if (i < 0) cur.fail(fmt::format("ramp link to unknown key '{}'", k));
      return i;
    };
    p.colours[l.colour].up = resolve(l.up);
    p.colours[l.colour].down = resolve(l.down);
  }
  if (p.colours.empty()) throw SourceError(fmt::format("{}:1: the palette has no colour", file));
  return p;
}

}  // namespace zint::forge
