// Where things may stand in a room, how they slide along obstacles, and the
// path step ground foes take toward the hero.
#include <algorithm>
#include <cmath>

#include "catacombs/room_collision.h"
#include "engine/core/banned.h"
#include "engine/core/log.h"
#include "engine/gfx/png.h"
#include "engine/io/files.h"

namespace zint {

PieceSizes package_piece_sizes() {
  return [](std::string_view name) -> std::optional<std::pair<int, int>> {
    // The name becomes part of a path, so it is checked before the path is built.
    if (!CatacombData::good_name(name)) return std::nullopt;
    const std::string rel = fmt::format("assets/sprites/catacombs_auto/{}.png", name);
    const io::ReadResult r = io::read_package(rel);
    if (!r.ok()) return std::nullopt;
    return png_size(r.bytes);
  };
}

// An empty `sizes` keeps the present function. Both caches go together because the path grids are
// worked out from the room grids; references obtained earlier from grid or walkable dangle after
// this.
void RoomCollision::reset(PieceSizes sizes) {
  if (sizes) _sizes = std::move(sizes);
  _grids.clear();
  _paths.clear();
}

const RoomGrid& RoomCollision::grid(int n) {
  auto it = _grids.find(n);
  if (it != _grids.end()) return it->second;
  RoomGrid g;
  const RoomLayout& l = _d.layout(n);
  // Water entries are two inclusive corners while pit entries are a corner and a size. The numbers
  // 2, 3, 4, 3 mean columns 2 to 4 of row 3 as water, but columns 2 to 5 of rows 3 to 5 as pit.
  for (const auto& [c0, r0, c1, r1] : l.water)
    for (int c = c0; c <= c1; ++c)
      for (int r = r0; r <= r1; ++r) g.water.insert(RoomGrid::cell_key(c, r));
  for (const auto& [c, r, w, h] : l.pit)
    for (int i = c; i < c + w; ++i)
      for (int j = r; j < r + h; ++j) g.pit.insert(RoomGrid::cell_key(i, j));
  for (const RoomPiece& pc : l.pieces) {
    auto kind = _d.piece.find(pc.name);
    if (kind == _d.piece.end() || kind->second == PieceCollide::None) continue;
    const auto size = _sizes ? _sizes(pc.name) : std::nullopt;
    if (!size) {
      log::warn_once("piece:" + pc.name, "catacombs: piece \"{}\" collides but has no picture; it stands nowhere",
                     pc.name);
      continue;
    }
    // Only the foot of a piece blocks: its lowest 12 px, or its full height if smaller. A 40 x 50
    // picture at (100, 200) gives a box at (100, 188) of 40 x 12.
    const double fh = std::min(12, size->second);
    g.boxes.push_back({{pc.at.x, pc.at.y - fh, static_cast<double>(size->first), fh}, kind->second == PieceCollide::Low});
  }
  // Blocks are never low, so they stop flying bodies too.
  for (const Rect& b : l.blocks) g.boxes.push_back({b, false});
  return _grids.emplace(n, std::move(g)).first->second;
}

const RoomCollision::PathGrid& RoomCollision::walkable(int n, int open_gate) {
  auto it = _paths.find(n);
  if (it != _paths.end()) return it->second;
  // Built with the gate as it stands now, and kept so.
  PathGrid pg;
  pg.cols = static_cast<int>(_d.ROOM_W / CELL);
  pg.rows = static_cast<int>(_d.height_of(_d.layout(n)) / CELL);
  pg.open.resize(static_cast<std::size_t>(pg.cols) * static_cast<std::size_t>(pg.rows));
  // A cell is open when a ground body of radius 7 can stand at its centre, which just fits the 15
  // px cell.
  for (int r = 0; r < pg.rows; ++r)
    for (int c = 0; c < pg.cols; ++c)
      pg.open[static_cast<std::size_t>(r * pg.cols + c)] = !blocked(n, {c * CELL + 7.5, r * CELL + 7.5}, 7, false, open_gate);
  return _paths.emplace(n, std::move(pg)).first->second;
}

bool RoomCollision::blocked(int n, Vec2 lp, double r, bool flying, int open_gate) {
  const CatacombData& data = _d;
  const RoomLayout& l = data.layout(n);
  // In a narrow room the wall stands in the second column, so the free floor begins two tiles in.
  const double side = l.narrow ? 2.0 * data.TS : data.WALL_SIDE;
  const double top = l.open_top ? 0.0 : data.WALL_TOP;
  const bool outside = lp.x < side + r || lp.x > data.ROOM_W - side - r || lp.y < top + r ||
                       lp.y > data.height_of(l) - data.WALL_BOT - r;
  if (outside) {
    // The open gate lets a body into the top wall within 20 px of the door's x. This answer is
    // final: water, pits and boxes are not looked at there.
    const bool passage = std::fabs(lp.x - data.DOOR.x) < 20 && lp.y > 0 && lp.y < data.WALL_TOP + r && n == open_gate;
    return !passage;
  }
  const RoomGrid& g = grid(n);
  if (!flying && (!g.water.empty() || !g.pit.empty())) {
    const double ts = data.TS;
    // The centre and the four points at distance r stand for the whole body.
    const Vec2 probes[5] = {lp, lp + Vec2{r, 0}, lp - Vec2{r, 0}, lp + Vec2{0, r}, lp - Vec2{0, r}};
    for (const Vec2& q : probes) {
      // Water cells are centred on multiples of TS and pit cells start at them, hence round here
      // and floor below. With a TS of 32, x = 50 is in water column 2 but pit column 1.
      if (g.water.contains(RoomGrid::cell_key(static_cast<std::int64_t>(std::round(q.x / ts)),
                                              static_cast<std::int64_t>(std::round(q.y / ts)))))
        return true;
      if (g.pit.contains(RoomGrid::cell_key(static_cast<std::int64_t>(std::floor(q.x / ts)),
                                            static_cast<std::int64_t>(std::floor(q.y / ts)))))
        return true;
    }
  }
  for (const RoomGrid::Box& b : g.boxes) {
    if (flying && b.low) continue;
    const Rect& x = b.box;
    // The box is grown by r on each side, so the body counts as a square; exactly touching an edge
    // is not blocked.
    if (lp.x > x.x - r && lp.x < x.x + x.w + r && lp.y > x.y - r && lp.y < x.y + x.h + r) return true;
  }
  return false;
}

// A breadth-first search over the open cells, so the path found has the fewest steps. The result
// is a point to head for now, not the whole path.
Vec2 RoomCollision::next_step(int n, Vec2 from, Vec2 to, int open_gate) {
  const PathGrid& pg = walkable(n, open_gate);
  if (pg.cols <= 0 || pg.rows <= 0) return to;
  auto cell = [&](Vec2 p) {
    // The inner clamp bounds the value before the cast to int, which is undefined for numbers out
    // of range; the outer one moves outside points to the nearest edge cell.
    const int r = std::clamp(static_cast<int>(std::clamp(std::floor(p.y / CELL), -1.0, 1e6)), 0, pg.rows - 1);
    const int c = std::clamp(static_cast<int>(std::clamp(std::floor(p.x / CELL), -1.0, 1e6)), 0, pg.cols - 1);
    return r * pg.cols + c;
  };
  const int start = cell(from), goal = cell(to);
  const std::size_t cells = pg.open.size();
  _pred.assign(cells, -1);
  _queue.clear();
  _queue.reserve(cells);
  // _pred also marks visited cells, so the start is its own predecessor. It is not tested for
  // being open, which lets a foe in a closed cell still find a way out.
  _pred[static_cast<std::size_t>(start)] = start;
  _queue.push_back(start);
  int best = start;
  double best_d = 1e9;
  bool reached = false;
  for (std::size_t head = 0; head < _queue.size(); ++head) {
    const int at = _queue[head];
    const int r = at / pg.cols, c = at % pg.cols;
    const double d = Vec2{c * CELL, r * CELL}.distance_to(to);
    // The nearest cell seen is kept in case the goal is closed or cut off. On a tie the earlier
    // one stays, which is no farther from the start.
    if (d < best_d) {
      best_d = d;
      best = at;
    }
    if (at == goal) {
      reached = true;
      break;
    }
    const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};  // right, left, down, up
    for (const auto& s : steps) {
      const int nc = c + s[0], nr = r + s[1];
      if (nc < 0 || nr < 0 || nc >= pg.cols || nr >= pg.rows) continue;
      const int ni = nr * pg.cols + nc;
      if (_pred[static_cast<std::size_t>(ni)] >= 0 || !pg.open[static_cast<std::size_t>(ni)]) continue;
      _pred[static_cast<std::size_t>(ni)] = at;
      _queue.push_back(ni);
    }
  }
  const int end = reached ? goal : best;
  // Either the target is in the same cell or no reachable cell is nearer, so head straight for it.
  if (end == start) return to;
  // Walk back to the first cell after the start, remembering the third.
  int count = 0;
  for (int at = end; at != start; at = _pred[static_cast<std::size_t>(at)]) ++count;
  // With a path of 8 cells the walk back takes 5 steps and stops at the third; a path of 2 ends at
  // its last cell.
  const int want = std::min(3, count);  // cells after the start
  int at = end;
  for (int i = count; i > want; --i) at = _pred[static_cast<std::size_t>(at)];
  return {(at % pg.cols) * CELL + 7.5, (at / pg.cols) * CELL + 7.5};
}

}  // namespace zint
