#include "screen/pixel_screen.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "catacombs/catacombs.h"
#include "engine/core/banned.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/scene/scene_tree.h"
#include "game/autopilot.h"
#include "game/game.h"
#include "game/loadout.h"
#include "game/save_data.h"
#include "hud/hud.h"
#include "online/account.h"

namespace zint {
namespace {

bool usable_window(Vec2 w) { return std::isfinite(w.x) && std::isfinite(w.y) && w.x >= 1.0 && w.y >= 1.0; }

double clamp_side(double v) { return std::clamp(v, 1.0, static_cast<double>(PixelScreen::MAX_VIEW_SIDE)); }

}  // namespace

PixelScreen::PixelScreen(Vec2 window, std::uint64_t seed)
    : Node("pixel_screen"), _seed(seed), _window(window), _save_failures_before(SaveData::write_failures) {}

PixelScreen::~PixelScreen() = default;

Vec2 PixelScreen::min_view_from_text(std::string_view text) {
  Json table;
  if (!jr::parse_object(text, table)) {
    log::warn("{}: not a JSON object; the view keeps its smallest size {}x{}", PROGRESSION_FILE,
              DEFAULT_MIN_VIEW.x, DEFAULT_MIN_VIEW.y);
    return DEFAULT_MIN_VIEW;
  }
  if (!jr::has(table, "view_width")) return DEFAULT_MIN_VIEW;
  const int w = jr::integer(table, "view_width", 0);
  if (w < MIN_VIEW_WIDTH || w > MAX_VIEW_WIDTH) {
    log::warn("{}: view_width must be a number from {} to {}; using {}x{}", PROGRESSION_FILE, MIN_VIEW_WIDTH,
              MAX_VIEW_WIDTH, DEFAULT_MIN_VIEW.x, DEFAULT_MIN_VIEW.y);
    return DEFAULT_MIN_VIEW;
  }
  return {static_cast<double>(w), std::round(w * 780.0 / 360.0)};
}

Vec2 PixelScreen::read_min_view() {
  const io::ReadResult r = io::read_package(PROGRESSION_FILE);
  if (!r.ok()) {
    log::warn("{} could not be read; the view keeps its smallest size {}x{}",
              io::package_path(PROGRESSION_FILE).string(), DEFAULT_MIN_VIEW.x, DEFAULT_MIN_VIEW.y);
    return DEFAULT_MIN_VIEW;
  }
  return min_view_from_text(r.bytes);
}

void PixelScreen::ready() {
  _min_view = read_min_view();
  auto view = std::make_unique<View>();
  sub = add_child(std::move(view));
  fit(_window);
  // Last, so the game starts up with the fitted view size.
  game = sub->add_child(std::make_unique<Game>(_seed));
}

void PixelScreen::fit(Vec2 window) {
  _window = window;
  if (!usable_window(window)) {
    // A minimised or not yet shown window: keep a 1 x 1 view rather than
    // dividing by zero.
    _base = {1, 1};
    _scale = 1.0;
    _display = {1, 1};
    _origin = {0, 0};
    apply_view_size();
    return;
  }
  const Vec2 min = _min_view;
  // The axis that limits f keeps the minimum size exactly; the other follows
  // the window's shape. Cross-multiplying avoids 640 / (640 / 520) landing a
  // hair under 520.
  const bool x_limits = window.x * min.y <= window.y * min.x;
  Vec2 base;
  if (x_limits)
    base = {min.x, std::floor(window.y * min.x / window.x)};
  else
    base = {std::floor(window.x * min.y / window.y), min.y};
  base = {clamp_side(base.x), clamp_side(base.y)};
  _base = base;

  // Cover the whole window: the axis with the larger ratio fills it exactly,
  // the other overflows by a fraction of a view pixel.
  const double sx = window.x / base.x, sy = window.y / base.y;
  if (sx >= sy) {
    _scale = sx;
    _display = {window.x, base.y * sx};
  } else {
    _scale = sy;
    _display = {base.x * sy, window.y};
  }
  // Centred, rounded down; but never so far up or left that the far edge
  // falls short of the window (an overflow under a pixel would otherwise
  // leave a sliver uncovered at the bottom or right).
  // (A hair of float error on the exactly-filled axis is no overflow.)
  constexpr double EPS = 1e-6;
  const Vec2 spare = window - _display;
  const Vec2 centred = (spare / 2.0).floor();
  _origin = {std::max(centred.x, std::ceil(spare.x - EPS)), std::max(centred.y, std::ceil(spare.y - EPS))};
  apply_view_size();
}

void PixelScreen::apply_view_size() {
  if (SceneTree* t = tree()) t->set_view_size(_base);
  if (!sub) return;
  const int w = static_cast<int>(_base.x), h = static_cast<int>(_base.y);
  if (sub->image.width() != w || sub->image.height() != h || !_canvas) {
    sub->image.resize(w, h);
    _canvas = std::make_unique<Canvas>(sub->image);
  }
}

InputEvent PixelScreen::forward(const InputEvent& e) const {
  InputEvent out = e;
  if (!e.has_position()) return out;
  out.pos = (e.pos - _origin) / _scale;
  out.rel = e.rel / _scale;
  return out;
}

void PixelScreen::render(Color background) {
  if (!_canvas || !tree()) return;
  _canvas->reset_transform();
  _canvas->clear(background);
  tree()->draw(*_canvas);
}

void PixelScreen::push_event(const InputEvent& window_event) { _events.push_back(forward(window_event)); }

void PixelScreen::step(double dt, bool draw) {
  if (_loadout && game && game->state == Game::State::PLAY) {
    _loadout->apply(*game);
    _loadout.reset();
  }
  if (_pilot && game) {
    _pilot->stand_in(*game);
    for (const InputEvent& e : _pilot->input(*game)) _events.push_back(e);
  }
  if (SceneTree* t = tree()) t->frame(dt, _events);
  _events.clear();
  if (draw) render();
}

void PixelScreen::start_runs_at_once(bool on) {
  if (game && game->hud) game->hud->autostart = on;
}

std::uint64_t PixelScreen::run_checksum() const { return game ? game->checksum() : 0; }
std::string PixelScreen::run_state() const { return game ? state_name(game->state) : ""; }
std::string PixelScreen::run_stage() const { return game ? game->stage.id : ""; }
double PixelScreen::run_elapsed() const { return game ? game->elapsed : 0.0; }
bool PixelScreen::account_signed_in() const { return game && game->account && game->account->signed_in(); }
void PixelScreen::open_account_sheet() {
  if (game && game->account) game->account->open_sheet();
}
Vec2 PixelScreen::run_move_input() const { return game ? game->move_input() : Vec2{}; }

bool PixelScreen::set_autopilot(std::string_view mode) {
  const auto m = Autopilot::parse(mode);
  if (!m) return false;
  _pilot = std::make_unique<Autopilot>(*m);
  return true;
}
bool PixelScreen::set_loadout(std::string_view text, std::string& error) {
  auto l = Loadout::parse(text, error);
  if (!l || !game || !l->fits(*game, error)) return false;
  _loadout = std::make_unique<Loadout>(std::move(*l));
  return true;
}

std::string PixelScreen::run_loadout() const { return game && game->rooms() ? Loadout::of(*game) : ""; }

bool PixelScreen::run_over() const {
  return game && (game->state == Game::State::OVER || (_pilot && Autopilot::rooms_wait(*game)));
}
std::string PixelScreen::run_summary() const {
  if (!game) return "";
  std::string s = zint::run_summary(*game);
  if (_pilot) s += fmt::format(" bosses stood in {}", _pilot->stood_in());
  if (const char* what = _pilot ? Autopilot::rooms_wait(*game) : nullptr)
    s += fmt::format(" waiting at the {} of room {}", what, game->cat->shown(game->cat->room));
  // The save total above is then the one in memory, not the one on disk.
  if (save_failures() > 0) s += " save failed";
  return s;
}

int PixelScreen::save_failures() const { return SaveData::write_failures - _save_failures_before; }

std::string PixelScreen::run_tally() const { return game ? zint::run_tally(*game) : ""; }

const Image& PixelScreen::view_image() const { return sub ? sub->image : _no_view; }

}  // namespace zint
