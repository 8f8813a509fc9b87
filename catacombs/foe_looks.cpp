/*
 * Finds or builds the pictures and light points of the room foes by name and caches the results,
 * so drawing can ask for them every frame. A name goes to sheet(), which tries the loader and then
 * the texture store; elite() and mean() run such a picture through ramped(), and forming() reduces
 * one to a list of solid pixels. Failed sheet loads are cached too, as empty entries, so they are
 * neither retried nor logged again. Light points take their own path through point(), which reads
 * a sheet's file once and otherwise uses the built-in tables.
 */
#include "catacombs/foe_looks.h"

#include <algorithm>
#include <cmath>

#include "engine/core/banned.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "game/pixel_art.h"

namespace zint {

namespace {

// Ramps run from dark to light, because ramped() picks the entry by luminance.
constexpr Color ELITE_RAMP[] = {{26, 8, 16}, {70, 14, 30}, {128, 26, 44}, {196, 58, 60}, {236, 120, 96}};
constexpr Color ELITE_HOT{255, 214, 110};
constexpr Color MEAN_MOUSE[] = {{38, 10, 16}, {92, 22, 30}, {150, 40, 44}, {214, 120, 110}};
constexpr Color MEAN_WISP[] = {{60, 12, 24}, {140, 30, 50}, {210, 70, 80}, {255, 170, 160}};
constexpr Color MEAN_HOT{255, 60, 40};

// The order must match the Points enum: set_points() fills tables by this index and point() reads
// them by the enum's value.
constexpr std::array<std::string_view, 4> POINT_KEYS = {"MOTH_LIGHT", "SHADE_ORB", "SHADE_EYES", "URN_EYES"};

// Where the stand-in pictures carry their lights: the lantern under the
// moth, the orb at the shade's hand (gone after the throw), its eyes (shut
// on one frame), the urn's eyes.
std::array<std::vector<std::optional<Vec2>>, 4> built_in_points() {
  using P = std::optional<Vec2>;
  // One row per light in the order of POINT_KEYS, one entry per frame; nullopt marks a frame that
  // shows no light.
  return {{{P{{10, 24}}, P{{10, 25}}, P{{10, 24}}, P{{10, 23}}, P{{8, 25}}, P{{7, 25}}, P{{8, 24}}},
           {P{{9, 20}}, P{{9, 20}}, P{{8, 19}}, P{{7, 17}}, std::nullopt, std::nullopt},
           {P{{13, 10}}, P{{13, 10}}, std::nullopt, P{{13, 10}}},
           {P{{13, 17}}}}};
}

}  // namespace

const FoeLooks::Death* FoeLooks::death(RoomKind k) {
  for (const Death& d : DEATH)
    if (d.kind == k) return &d;
  return nullptr;
}

FoeLooks::FoeLooks(const PixelArt* store, Loader load) : _store(store), _load(std::move(load)) {
  // With no loader given, pictures come from the package, and an absent file yields none so that
  // sheet() can turn to the store.
  if (!_load)
    _load = [](std::string_view rel) -> std::optional<Texture> {
      if (!io::package_exists(rel)) return std::nullopt;
      return Texture::load_package(rel);
    };
  _built_in = built_in_points();
}

void FoeLooks::set_points(std::string_view sheet, const Json& j, std::string_view where) {
  std::array<Table, 4> tables;
  const Json& points = jr::object(j, "points");
  for (std::size_t i = 0; i < POINT_KEYS.size(); ++i) {
    // The table stays empty, so point() answers none for this light and does not fall back to the
    // built-in points.
    if (!points.contains(POINT_KEYS[i])) continue;  // this sheet carries no such light
    const Json& list = jr::array(points, POINT_KEYS[i]);
    Table pts;
    for (const Json& e : list) {
      if (e.is_array() && e.size() == 2 && e[0].is_number() && e[1].is_number()) {
        const double x = e[0].get<double>(), y = e[1].get<double>();
        // The upper bound is exclusive and the point is floored afterwards: 31.9 is kept as 31,
        // while 32 is refused.
        if (x >= 0 && x < FRAME && y >= 0 && y < FRAME) {
          pts.push_back(Vec2{std::floor(x), std::floor(y)});
          continue;
        }
      }
      if (!e.is_null()) log::warn("{}: {} holds a point outside the frame; that frame has no light", where, POINT_KEYS[i]);
      // A null or refused entry still takes its place in the list, or the points of later frames
      // would slide onto earlier ones.
      pts.push_back(std::nullopt);
    }
    tables[i] = std::move(pts);
  }
  _points.insert_or_assign(std::string(sheet), std::move(tables));
}

std::optional<Vec2> FoeLooks::point(std::string_view sheet, Points which, int frame) {
  auto it = _points.find(sheet);
  if (it == _points.end()) {
    // The forged points beside the sheet; the built-in ones for a stand-in.
    const std::string rel = std::string(DIR) + std::string(sheet) + ".points.json";
    // The empty entry goes in before the file is looked for, so a missing or broken file is not
    // tried again on the next call; set_points() overwrites it on success.
    it = _points.emplace(std::string(sheet), std::nullopt).first;
    if (io::package_exists(rel)) {
      const io::ReadResult r = io::read_package(rel);
      const Json j = r.ok() ? Json::parse(r.bytes, nullptr, false) : Json();
      if (j.is_object())
        set_points(sheet, j, rel);
      else
        log::warn("{}: not a JSON object; the built-in light points are used", rel);
      it = _points.find(sheet);
    }
  }
  const auto& list = it->second ? (*it->second)[static_cast<std::size_t>(which)] : _built_in[static_cast<std::size_t>(which)];
  if (list.empty()) return std::nullopt;
  // Frames past the end hold the last entry and negative ones take the first: with 4 entries,
  // frame 7 reads entry 3. The empty list has returned above, so size() - 1 cannot wrap.
  const std::size_t i = frame < 0 ? 0 : std::min(static_cast<std::size_t>(frame), list.size() - 1);
  return list[i];
}

const Texture* FoeLooks::sheet(std::string_view name) {
  auto it = _sheets.find(name);
  if (it == _sheets.end()) {
    std::optional<Texture> t = _load(std::string(DIR) + std::string(name) + ".png");
    if (!t && _store)
      if (auto s = _store->spr.find(name); s != _store->spr.end()) t = s->second;
    if (t && t->empty()) t.reset();
    if (!t) log::warn("rooms foes: no sheet \"{}\"; that foe is not drawn", name);
    it = _sheets.emplace(std::string(name), std::move(t)).first;
  }
  // The pointer leads into a std::map node, which stays put while other sheets are added.
  return it->second ? &*it->second : nullptr;
}

const Texture* FoeLooks::elite(std::string_view name) {
  if (auto it = _elite.find(name); it != _elite.end()) return &it->second;
  const Texture* plain = sheet(name);
  if (!plain) return nullptr;
  Texture t(ramped(plain->image(), ELITE_RAMP, ELITE_HOT, 70, 170));
  return &_elite.emplace(std::string(name), std::move(t)).first->second;
}

const Texture* FoeLooks::store(std::string_view name) const {
  if (!_store) return nullptr;
  auto it = _store->spr.find(name);
  return it == _store->spr.end() || it->second.empty() ? nullptr : &it->second;
}

const Texture* FoeLooks::store_white(std::string_view name) const {
  if (!_store) return nullptr;
  auto it = _store->white.find(name);
  return it == _store->white.end() ? nullptr : &it->second;
}

const Texture* FoeLooks::mean(std::string_view name) {
  if (auto it = _mean.find(name); it != _mean.end()) return &it->second;
  const Texture* plain = store(name);
  if (!plain) return nullptr;
  const std::span<const Color> ramp = name == "mouse" ? std::span<const Color>(MEAN_MOUSE) : std::span<const Color>(MEAN_WISP);
  // With `bright` at 0 the saturation alone decides what turns hot, since a spread above 60
  // already means a channel above 0.
  Texture t(ramped(plain->image(), ramp, MEAN_HOT, 60, 0));
  return &_mean.emplace(std::string(name), std::move(t)).first->second;
}

void FoeLooks::missing_frame(std::string_view sheet, int frame) {
  // Keyed by sheet alone, so a second missing frame of the same sheet stays silent.
  if (_logged.find(sheet) != _logged.end()) return;
  log::warn("rooms foes: sheet \"{}\" has no frame {}; that pose is left out", sheet, frame);
  _logged.emplace(sheet);
}

const FoeLooks::Cloud* FoeLooks::forming(RoomKind kind) {
  const std::string_view key = kind == RoomKind::Imp ? "imp" : kind == RoomKind::RatMean ? "mouse" : "wisp";
  // An empty stored cloud stands for a picture that could not be had, and is not built again.
  if (auto it = _clouds.find(key); it != _clouds.end()) return it->second.px.empty() ? nullptr : &it->second;
  const Texture* src = kind == RoomKind::Imp ? sheet("candle_imp_idle") : mean(key);
  Cloud cl;
  if (src) {
    const Image& img = src->image();
    cl.w = kind == RoomKind::Imp ? std::min(FRAME, img.width()) : img.width();
    cl.h = kind == RoomKind::Imp ? std::min(FRAME, img.height()) : img.height();
    for (int y = 0; y < cl.h; ++y)
      for (int x = 0; x < cl.w; ++x) {
        const Color c = img.color_at(x, y);
        // The threshold is 40.8, so alpha 41 and up counts, and is then made fully opaque.
        if (c.a > 0.16 * 255) cl.px.push_back({x, y, Color{c.r, c.g, c.b, 255}});
      }
  }
  auto& stored = _clouds.emplace(std::string(key), std::move(cl)).first->second;
  return stored.px.empty() ? nullptr : &stored;
}

Image FoeLooks::ramped(const Image& src, std::span<const Color> ramp, Color hot, int sat, int bright) {
  Image out = src;
  if (ramp.empty()) return out;
  const int n = static_cast<int>(ramp.size());
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) {
      const Color c = out.color_at(x, y);
      if (c.a == 0) continue;
      const int mx = std::max({c.r, c.g, c.b});
      const int s = mx - std::min({c.r, c.g, c.b});
      const double l = (0.3 * c.r + 0.59 * c.g + 0.11 * c.b) / 255.0;
      // With 5 ramp colours a grey of 128 gives 0.502 * 5 = 2.51, entry 2. White reaches 5, which
      // the min brings back to entry 4.
      Color to = s > sat && mx > bright ? hot : ramp[std::min(n - 1, static_cast<int>(std::floor(l * n)))];
      to.a = c.a;
      out.set_color(x, y, to);
    }
  return out;
}

}  // namespace zint
