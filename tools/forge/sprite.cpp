/*
 * Reads a text description of pixel art into a sheet of palette indices, and turns sheets into
 * RGBA bytes and JSON tables of named points. SpriteReader handles one statement at a time and
 * draws into a single open canvas. When the next frame begins or the text ends, that canvas is
 * checked, copied into its place in the strip and kept for 'copy'. Points are gathered per frame
 * and joined into the sheet at the very end.
 */
#include "tools/forge/sprite.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "tools/forge/source_text.h"
#include "tools/forge/sprite_canvas.h"

namespace zint::forge {

std::vector<uint8_t> sheet_rgba(const Sheet& s, const Palette& p) {
  std::vector<uint8_t> out(s.px.size() * 4, 0);
  for (size_t i = 0; i < s.px.size(); ++i) {
    // A negative index is a clear pixel and keeps the zeros from the buffer, so it comes out fully
    // transparent. Other indices are not checked, so the palette must be the one the sheet was
    // drawn with.
    if (s.px[i] < 0) continue;
    const PaletteColour& c = p.colours[static_cast<size_t>(s.px[i])];
    out[i * 4 + 0] = c.r;
    out[i * 4 + 1] = c.g;
    out[i * 4 + 2] = c.b;
    out[i * 4 + 3] = c.a;
  }
  return out;
}

std::string points_json(const Sheet& s) {
  std::string out = fmt::format("{{\"frames\": {}, \"points\": {{", s.frames);
  bool first = true;
  for (const auto& [name, per_frame] : s.points) {
    out += fmt::format("{}\n  \"{}\": [", first ? "" : ",", name);
    for (size_t f = 0; f < per_frame.size(); ++f) {
      if (f) out += ", ";
      out += per_frame[f] ? fmt::format("[{}, {}]", per_frame[f]->first, per_frame[f]->second) : "null";
    }
    out += "]";
    first = false;
  }
  // This is a plain string and not a fmt pattern, so both braces are written: one closes "points",
  // the other the outer object.
  return out + "\n}}\n";
}

// Sheets that share a point name must agree on the frames they have in common, and "none" against
// a position counts as a difference. With sheets of 2 and 4 frames, frames 0 and 1 must match, and
// 2 and 3 come from the longer one.
std::string merged_points_json(const std::vector<std::pair<std::string, Sheet>>& sheets) {
  using Point = std::optional<std::pair<int, int>>;
  std::map<std::string, std::vector<Point>> table;
  std::map<std::string, std::vector<std::string>> from;  // the sheet that set each entry
  for (const auto& [file, sheet] : sheets)
    for (const auto& [name, per_frame] : sheet.points) {
      auto& t = table[name];
      auto& f = from[name];
      for (size_t i = 0; i < per_frame.size(); ++i) {
        // Both lists grow together, so f[i] names the sheet that supplied t[i] when a later one
        // disagrees.
        if (i >= t.size()) {
          t.push_back(per_frame[i]);
          f.push_back(file);
        } else if (t[i] != per_frame[i]) {
          auto say = [](const Point& p) { return p ? fmt::format("({}, {})", p->first, p->second) : std::string("none"); };
          throw SourceError(fmt::format("{}:1: point {} on frame {} is {} here but {} in {}", file, name, i,
                                        say(per_frame[i]), say(t[i]), f[i]));
        }
      }
    }
  std::string out = "{";
  bool first = true;
  for (const auto& [name, t] : table) {
    out += fmt::format("{}\n  \"{}\": [", first ? "" : ",", name);
    for (size_t i = 0; i < t.size(); ++i)
      out += (i ? ", " : "") + (t[i] ? fmt::format("[{}, {}]", t[i]->first, t[i]->second) : std::string("null"));
    out += "]";
    first = false;
  }
  return out + "\n}\n";
}

namespace {

constexpr int MAX_SIDE = 4096;

struct Part {
  int line = 0;
  std::vector<std::vector<int>> rows;  // palette index, -1 clear, -2 erase
};

// Good for one read(): the sheet is moved out at the end and the state is not reset. It refers to
// the file name and palette without copying them.
class SpriteReader {
 public:
  SpriteReader(std::string_view file, const Palette& p) : _file(file), _pal(p) {}

  Sheet read(std::string_view text) {
    for (const SourceLine& line : split_source(text)) statement(line);
    if (!_canvas) throw SourceError(fmt::format("{}:1: no 'size'", _file));
    // A frame is closed only by the next 'frame' line, so the last one still has to be closed
    // here.
    finish_frame();
    for (int f = 0; f < _sheet.frames; ++f)
      if (!_done.count(f)) throw SourceError(fmt::format("{}:{}: frame {} is never drawn", _file, _last_line, f));
    // Each name used in some frame gets a slot in all of them, left empty where it was not set.
    // Indexing _built relies on the loop above having proved that every frame was drawn.
    for (const std::string& name : _point_names) {
      auto& per_frame = _sheet.points[name];
      per_frame.resize(static_cast<size_t>(_sheet.frames));
      for (int f = 0; f < _sheet.frames; ++f) {
        auto it = _built[static_cast<size_t>(f)].points.find(name);
        if (it != _built[static_cast<size_t>(f)].points.end()) per_frame[static_cast<size_t>(f)] = it->second;
      }
    }
    return std::move(_sheet);
  }

 private:
  std::string_view _file;
  const Palette& _pal;
  Sheet _sheet;
  std::optional<Canvas> _canvas;  // the frame being drawn
  int _frame = -1;
  std::set<int> _done;
  std::vector<Canvas> _built;  // finished frames, for 'copy'
  std::map<std::string, Part> _parts;
  std::string _part;  // the part that rows go to, or "" for the frame
  int _at_x = 0, _at_y = 0, _row = 0;
  int _last_line = 1;
  std::set<std::string> _point_names;
  std::map<std::string, int> _point_line;  // of the current frame, for faults

  std::vector<int> row_of(LineCursor& cur, const std::string& word) {
    std::vector<int> row;
    // Starts after the leading '|', so the column in the message, i - 1, counts from zero: in
    // "|ab" the 'b' is column 1.
    for (size_t i = 1; i < word.size(); ++i) {
      char c = word[i];
      if (c == Palette::CLEAR) {
        row.push_back(-1);
      } else if (c == Palette::ERASE) {
        row.push_back(-2);
      } else {
        int k = _pal.find(c);
        if (k < 0) cur.fail(fmt::format("colour key '{}' (column {}) is not in the palette", c, i - 1));
        row.push_back(k);
      }
    }
    return row;
  }

  void begin_frame(LineCursor& cur, int f) {
    if (!_canvas) cur.fail("'size' must come first");
    // Closing the open frame first puts it in _done, so two 'frame 0' lines in a row are caught as
    // a repeat below.
    finish_frame();
    if (f < 0 || f >= _sheet.frames) cur.fail(fmt::format("frame {} is outside 0..{}", f, _sheet.frames - 1));
    if (_done.count(f)) cur.fail(fmt::format("frame {} is drawn twice", f));
    _frame = f;
    _canvas.emplace(_sheet.fw, _sheet.fh);
    _at_x = _at_y = _row = 0;
    _part.clear();
  }

  void need_frame(LineCursor& cur) {
    if (!_canvas) cur.fail("'size' must come first");
    // A single-frame sheet may skip the 'frame' line: its first drawing statement opens frame 0.
    if (_frame < 0) {
      if (_sheet.frames != 1) cur.fail("a strip of several frames draws inside 'frame N' blocks");
      _frame = 0;
      _canvas.emplace(_sheet.fw, _sheet.fh);
    }
  }

  void finish_frame() {
    if (_frame < 0) return;
    _canvas->check_orphans(_file, _frame);
    // A point marks art: one that ends on a clear pixel would light nothing.
    for (const auto& [name, at] : _canvas->points)
      if (at && !_canvas->opaque(at->first, at->second)) {
        // A point with no 'point' line in this frame has no entry here and is reported at the last
        // line read.
        auto line = _point_line.find(name);
        throw SourceError(fmt::format("{}:{}: point {} at ({}, {}) of frame {} lies on a clear pixel", _file,
                                      line == _point_line.end() ? _last_line : line->second, name, at->first,
                                      at->second, _frame));
      }
    _point_line.clear();
    // Frames lie side by side in the strip. With four frames 16 wide, pixel (3, 1) of frame 2 goes
    // to 1 * 64 + 2 * 16 + 3 = 99.
    for (int y = 0; y < _sheet.fh; ++y)
      for (int x = 0; x < _sheet.fw; ++x)
        _sheet.px[static_cast<size_t>(y) * _sheet.width() + _frame * _sheet.fw + x] =
            static_cast<int16_t>(_canvas->get(x, y));
    _done.insert(_frame);
    // Frames may be drawn in any order. Drawing frame 2 first grows the list to three, with 0 by 0
    // canvases for 0 and 1, so _done and not the list's size tells which frames are real.
    if (_built.size() <= static_cast<size_t>(_frame)) _built.resize(_frame + 1, Canvas(0, 0));
    _built[_frame] = *_canvas;
    _frame = -1;
  }

  void statement(const SourceLine& line) {
    _last_line = line.number;
    LineCursor cur(_file, line);
    const std::string& k = cur.keyword();
    if (k[0] == '|') {
      std::vector<int> row = row_of(cur, k);
      cur.done();
      if (!_part.empty()) {
        Part& p = _parts[_part];
        // stamp() takes the part's width from its first row and indexes the others by it, so all
        // rows must be equally wide.
        if (!p.rows.empty() && p.rows[0].size() != row.size())
          cur.fail(fmt::format("row is {} wide, the part's first row {}", row.size(), p.rows[0].size()));
        p.rows.push_back(std::move(row));
        return;
      }
      need_frame(cur);
      for (size_t x = 0; x < row.size(); ++x) _canvas->paint(cur, line.number, _at_x + static_cast<int>(x), _at_y + _row, row[x]);
      ++_row;
      return;
    }
    if (k == "size") {
      if (_canvas) cur.fail("'size' is given twice");
      _sheet.fw = cur.integer("a width", 1, MAX_SIDE);
      _sheet.fh = cur.integer("a height", 1, MAX_SIDE);
      if (cur.accept("frames")) _sheet.frames = cur.integer("a frame count", 1, 64);
      cur.done();
      if (static_cast<long>(_sheet.fw) * _sheet.frames > MAX_SIDE) cur.fail("the strip is wider than 4096 px");
      _sheet.px.assign(static_cast<size_t>(_sheet.width()) * _sheet.fh, -1);
      // From here on, a filled _canvas also means that 'size' was seen, while _frame stays -1
      // until a frame is opened.
      _canvas.emplace(_sheet.fw, _sheet.fh);
      _frame = -1;
      return;
    }
    if (k == "part") {
      std::string name = cur.word("a name");
      cur.done();
      if (_parts.count(name)) cur.fail(fmt::format("part '{}' is given twice", name));
      _parts[name].line = line.number;
      _part = name;
      return;
    }
    if (k == "frame") {
      int f = cur.integer("a frame number", 0, 63);
      cur.done();
      begin_frame(cur, f);
      return;
    }
    // Any statement that gets this far ends the current part, so later rows are painted on the
    // frame again.
    _part.clear();
    need_frame(cur);
    if (k == "point") {
      std::string name = cur.word("a point name");
      if (name.empty() || !std::all_of(name.begin(), name.end(), [](char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_'; }))
        cur.fail(fmt::format("point name '{}' must be capitals, digits and _", name));
      if (cur.accept("none")) {
        // An explicit "none" replaces a position set earlier in this frame, and the name is still
        // listed, as null here.
        _canvas->points[name] = std::nullopt;
      } else {
        int x = cur.integer("x", 0, _sheet.fw - 1), y = cur.integer("y", 0, _sheet.fh - 1);
        _canvas->points[name] = std::pair{x, y};
      }
      cur.done();
      _point_names.insert(name);
      _point_line[name] = line.number;
    } else if (k == "at") {
      _at_x = cur.integer("x", -MAX_SIDE, MAX_SIDE);
      _at_y = cur.integer("y", -MAX_SIDE, MAX_SIDE);
      // Restarts the row count, so after "at 4 10" the next rows land on y 10, 11 and so on.
      _row = 0;
      cur.done();
    } else if (k == "stamp") {
      stamp(cur, line.number);
    } else if (k == "copy") {
      int f = cur.integer("a frame number", 0, 63);
      cur.done();
      // The order in the text decides, not the frame number: the open frame is not in _done yet,
      // so it can't copy itself.
      if (!_done.count(f)) cur.fail(fmt::format("frame {} is not drawn yet", f));
      _canvas->copy_from(_built[f], line.number);
    } else {
      run_step(cur, *_canvas, _pal, line.number);
    }
  }

  void stamp(LineCursor& cur, int line_no) {
    std::string name = cur.word("a part name");
    auto it = _parts.find(name);
    if (it == _parts.end()) cur.fail(fmt::format("no part '{}' above", name));
    int x0 = cur.integer("x", -MAX_SIDE, MAX_SIDE), y0 = cur.integer("y", -MAX_SIDE, MAX_SIDE);
    bool flip = false, flipv = false;
    std::map<int, int> recolour;
    while (cur.more()) {
      std::string w = cur.word("an option");
      if (w == "flip") {
        flip = true;
      } else if (w == "flipv") {
        flipv = true;
      } else if (w.size() == 6 && w.rfind("map=", 0) == 0) {
        // In "map=AB" the letters at 4 and 5 are the old and new key. The new one may be the erase
        // key, held as -2, which stays distinct from the -1 of a failed lookup.
        int a = _pal.find(w[4]), b = w[5] == Palette::ERASE ? -2 : _pal.find(w[5]);
        if (a < 0 || b == -1) cur.fail(fmt::format("'{}': unknown colour key", w));
        recolour[a] = b;
      } else {
        cur.fail(fmt::format("unexpected '{}' (options: flip, flipv, map=AB)", w));
      }
    }
    const Part& p = it->second;
    if (p.rows.empty()) cur.fail(fmt::format("part '{}' has no rows", name));
    const int h = static_cast<int>(p.rows.size()), w = static_cast<int>(p.rows[0].size());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Flips mirror the part in place: at width 4, x 0 reads column 3, while the corner stays
        // at x0, y0.
        int v = p.rows[flipv ? h - 1 - y : y][flip ? w - 1 - x : x];
        // Each pixel is looked up once by its original colour, so map=AB with map=BA swaps two
        // colours instead of chaining.
        auto r = recolour.find(v);
        if (r != recolour.end()) v = r->second;
        _canvas->paint(cur, line_no, x0 + x, y0 + y, v);
      }
  }
};

}  // namespace

Sheet forge_sprite(std::string_view text, std::string_view file, const Palette& palette) {
  return SpriteReader(file, palette).read(text);
}

}  // namespace zint::forge
