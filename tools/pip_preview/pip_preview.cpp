/*
 * Turns command line words into a Request and draws that Request as one image. parse_args checks
 * each value as it reads it, then the rules that join two options, and returns either a full
 * Request or nothing with the reason in error. render builds the model, runs the idle up to the
 * time asked, fits one camera and draws the frames side by side. It clamps size, strip and time
 * again, so a Request filled in by hand also stays in range there.
 */
#include "tools/pip_preview/pip_preview.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <numbers>

#include "characters/pip.h"
#include "characters/pip_biped.h"
#include "engine/scene3d/preview_renderer.h"

namespace zint::preview {

namespace {

bool parse_double(std::string_view s, double& out) {
  // std::from_chars for doubles is in g++ 12; the tool is native only.
  const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  // Both tests are needed: "1.5x" parses as 1.5 without an error, and only the end pointer shows
  // the x left over. By then out has already been written.
  return r.ec == std::errc{} && r.ptr == s.data() + s.size();
}

// "12.5" stops at the dot and fails, and a number too big for an int comes back as an error, not
// wrapped.
bool parse_int(std::string_view s, int& out) {
  const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc{} && r.ptr == s.data() + s.size();
}

scene3d::Vec3 view_direction(std::string_view view) {
  if (view == "front") return {0.0, 0.3, -1.0};
  if (view == "side") return {-1.0, 0.25, 0.0};
  return scene3d::THREE_QUARTER;
}

// Each variant comes back as a Pip, so render can pose them all through one pointer.
std::unique_ptr<Pip> make_model(std::string_view model) {
  if (model == "biped") return std::make_unique<PipBiped>(BipedStyle::Chubby);
  if (model == "biped-boots") return std::make_unique<PipBiped>(BipedStyle::Boots);
  return std::make_unique<Pip>();
}

}  // namespace

const char* usage() {
  return "usage: zint_pip_preview --out FILE [--model pip|biped|biped-boots] [--pose idle|walk]\n"
         "                        [--phase R] [--time S] [--size N] [--strip K] [--view three-quarter|front|side]\n"
         "  writes the 3D hero as a PNG (a developer tool; the game never draws it)\n"
         "  --phase  walk phase in radians (one stride per 2 pi)   --time  seconds of idle first (0..3600)\n"
         "  --size   pixels per frame (16..2048)                    --strip K walk phases side by side (1..16)\n";
}

std::optional<Request> parse_args(std::span<const std::string_view> args, std::string& error) {
  Request r;
  // Options come in pairs, name then value; when one is given twice the last wins.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view opt = args[i];
    if (i + 1 >= args.size()) {
      error = "option " + std::string(opt) + " needs a value";
      return std::nullopt;
    }
    const std::string_view v = args[++i];
    // Returning nullopt lets each branch set the error and leave in one statement.
    const auto bad = [&](const char* why) {
      error = std::string(opt) + " " + std::string(v) + ": " + why;
      return std::nullopt;
    };
    if (opt == "--model") {
      if (v != "pip" && v != "biped" && v != "biped-boots") return bad("expected pip, biped or biped-boots");
      r.model = v;
    } else if (opt == "--pose") {
      if (v != "idle" && v != "walk") return bad("expected idle or walk");
      r.pose = v;
    } else if (opt == "--view") {
      if (v != "three-quarter" && v != "front" && v != "side") return bad("expected three-quarter, front or side");
      r.view = v;
    } else if (opt == "--phase") {
      // from_chars also reads "inf" and "nan", hence the finite test.
      if (!parse_double(v, r.phase) || !std::isfinite(r.phase) || std::fabs(r.phase) > 1e6)
        return bad("expected a finite number of radians");
    } else if (opt == "--time") {
      // Written as a negated range so that NaN, which fails every comparison, is rejected too.
      if (!parse_double(v, r.time) || !(r.time >= 0.0 && r.time <= MAX_TIME)) return bad("expected 0 to 3600 seconds");
    } else if (opt == "--size") {
      if (!parse_int(v, r.size) || r.size < MIN_SIZE || r.size > MAX_SIZE) return bad("expected 16 to 2048 pixels");
    } else if (opt == "--strip") {
      if (!parse_int(v, r.strip) || r.strip < 1 || r.strip > MAX_STRIP) return bad("expected 1 to 16 frames");
    } else if (opt == "--out") {
      if (v.empty()) return bad("expected a file name");
      r.out = v;
    } else {
      error = "unknown option " + std::string(opt);
      return std::nullopt;
    }
  }
  if (r.out.empty()) {
    error = "--out FILE is required";
    return std::nullopt;
  }
  // Checked after the loop so the options may come in any order. An idle strip would only repeat
  // one picture, as render changes nothing but the walk phase between frames.
  if (r.strip > 1 && r.pose != "walk") {
    error = "--strip shows walk phases: it needs --pose walk";
    return std::nullopt;
  }
  // Each value can be in range and the pair still too wide: 8 x 2048 = 16384 passes, 16 x 2048 =
  // 32768 doesn't.
  if (static_cast<long long>(r.strip) * r.size > Image::MAX_SIDE) {
    error = "--strip times --size is over 16384 pixels";
    return std::nullopt;
  }
  return r;
}

Image render(const Request& req) {
  const int size = std::clamp(req.size, MIN_SIZE, MAX_SIZE);
  const int strip = std::clamp(req.strip, 1, MAX_STRIP);
  scene3d::Scene3D scene;
  Pip* pip = scene.add(make_model(req.model));
  // The idle runs at 60 steps a second up to the time asked, as a scene would.
  constexpr double STEP = 1.0 / 60.0;
  const double time = std::clamp(req.time, 0.0, MAX_TIME);
  // For 1.01 seconds this gives 60 whole steps, and the 0.01 left over is stepped below.
  const long steps = static_cast<long>(std::floor(time / STEP));
  for (long i = 0; i < steps; ++i) scene.step(STEP);
  if (const double rest = time - static_cast<double>(steps) * STEP; rest > 0) scene.step(rest);

  // One framing for every frame of a strip, so the body's bob shows.
  const scene3d::Vec3 dir = view_direction(req.view);
  scene3d::PreviewOptions opt;
  opt.width = size;
  opt.height = size;
  // Fitted to the pose the idle ended in, before any walk pose is set.
  opt.camera = scene3d::fit_camera(scene.root(), dir, size, size, 0.1);
  // One pixel of line per 256 of size: 512 gives 2, and 16 rounds to 0 and is raised to 1.
  opt.line_width = std::max(1.0, std::round(size / 256.0));
  // Inked like the game's sprites, so the cream parts read against each other.
  opt.outline_width = static_cast<int>(std::max(1.0, std::round(size / 256.0)));
  opt.outline_color = scene3d::Rgb::from(pip_palette::INK);

  Image out(size * strip, size);
  for (int k = 0; k < strip; ++k) {
    // Four frames from phase 0 show 0, a half, one and one and a half pi; the full turn is left
    // out because it would repeat the first.
    if (req.pose == "walk") pip->pose_walk(req.phase + 2.0 * std::numbers::pi * k / strip);
    const Image frame = scene3d::render_preview(scene.root(), opt);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) out.at(k * size + x, y) = frame.at(x, y);
  }
  return out;
}

}  // namespace zint::preview
