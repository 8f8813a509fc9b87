#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/forge/palette.h"

namespace zint::forge {

class LineCursor;

// One frame being painted: a palette index per pixel (-1 clear) and the source
// line that last painted it, so a fault found later still names its line.
class Canvas {
 public:
  Canvas(int w, int h) : _w(w), _h(h), _px(static_cast<size_t>(w) * h, -1), _line(_px.size(), 0) {}

  int w() const { return _w; }
  int h() const { return _h; }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < _w && y < _h; }
  int get(int x, int y) const {
    wrapped(x, y);
    return inside(x, y) ? _px[idx(x, y)] : -1;
  }
  bool opaque(int x, int y) const { return get(x, y) >= 0; }
  // v: a palette index, -1 paints nothing, -2 clears. Off the frame only
  // clear pixels are allowed.
  void paint(const LineCursor& cur, int line, int x, int y, int v);
  void set(int x, int y, int v, int line) {  // clipped, for recipe steps
    wrapped(x, y);
    if (!inside(x, y) || v == -1) return;
    if (!_kept.empty() && _kept[idx(x, y)]) return;
    _px[idx(x, y)] = v < 0 ? -1 : v;
    _line[idx(x, y)] = line;
  }
  void copy_from(const Canvas& c, int line);  // its pixels and its points
  // Named points of the frame (where a light sits in the art), moved with the
  // pixels by shift and mirror; an empty value: the frame has none of that name.
  std::map<std::string, std::optional<std::pair<int, int>>> points;
  void intend(int x, int y) { _intended.insert({x, y}); }
  // Wrap: every step paints around the edges onto the far side, so a floor
  // or fill tile repeats without a seam (and its outlines and lights cross it).
  // A rectangle wraps only that part (one tile of a sheet); all painting
  // then lands inside it until the wrap is turned off.
  void set_wrap(bool on, int x = 0, int y = 0, int w = 0, int h = 0) {
    _wrap = on;
    _wx = x, _wy = y, _ww = w > 0 ? w : _w, _wh = h > 0 ? h : _h;
  }
  bool wraps() const { return _wrap; }
  // Behind: the pixels painted so far are kept as they are and later steps
  // (light and shade too) paint around them, so a ground goes in under a
  // figure drawn and outlined first. Front ends it.
  void set_behind(bool on) {
    _kept.assign(on ? _px.size() : 0, false);
    for (size_t i = 0; i < _kept.size(); ++i) _kept[i] = _px[i] >= 0;
  }
  // A lone opaque pixel with no opaque 4-neighbour is refused unless intended.
  void check_orphans(std::string_view file, int frame) const;

 private:
  int _w, _h;
  std::vector<int> _px, _line;
  std::vector<bool> _kept;
  std::set<std::pair<int, int>> _intended;
  bool _wrap = false;
  int _wx = 0, _wy = 0, _ww = 0, _wh = 0;
  void wrapped(int& x, int& y) const {
    if (!_wrap || _ww <= 0 || _wh <= 0) return;
    x = _wx + (((x - _wx) % _ww) + _ww) % _ww;
    y = _wy + (((y - _wy) % _wh) + _wh) % _wh;
  }
  size_t idx(int x, int y) const { return static_cast<size_t>(y) * _w + x; }
};

// The drawing and recipe steps of a frame (fill, rect, disc, outline, light,
// stones, arch, candle, cloth...), by the cursor's keyword.
void run_step(LineCursor& cur, Canvas& c, const Palette& p, int line);

}  // namespace zint::forge
