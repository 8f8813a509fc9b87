#pragma once
#include "engine/gfx/image.h"
#include "engine/scene3d/node3d.h"

namespace zint::scene3d {

// A small CPU renderer for looking at models as pictures (developer tools,
// tests). It is no part of the game's frame: nothing in a frame calls it.
// Orthographic, a z-buffer, Lambert light plus emission, unlit lines, sRGB
// in and out, a transparent background. Triangles facing away are skipped.
// An optional dark outline, as the game's sprites have, rings each part's
// silhouette where it stands in front of the background or of another part.

// The default view: three-quarter, from the front left (the model faces -z,
// its left is -x) and above.
constexpr Vec3 THREE_QUARTER{-0.85, 0.7, -1.25};

struct Camera {
  Vec3 center;                      // the world point at the picture's centre
  Vec3 toward_eye = THREE_QUARTER;  // from the scene toward the viewer
  Vec3 up{0.0, 1.0, 0.0};
  double view_height = 4.0;  // world units across the picture's height
};

struct PreviewLight {
  // Toward the light in view space (x right, y up, z toward the viewer):
  // from the top left, as everywhere in the game's art.
  Vec3 toward_light{-0.55, 0.7, 0.45};
  Rgb ambient{0.30, 0.27, 0.36};  // linear; cool, so shade leans violet
  double diffuse = 0.85;
};

struct PreviewOptions {
  int width = 256;
  int height = 256;
  Camera camera;
  PreviewLight light;
  double line_width = 1.0;  // pixels
  // Outline width in pixels; 0 draws none. A pixel of a part is outline when
  // within that distance lies the background or a different part that stands
  // nearer by more than `outline_depth` (world units), so a part's edge shows
  // against whatever lies behind it, while parts that grow out of each other
  // (a head sunk into a body) join without a seam. Lines neither make nor
  // take an outline.
  int outline_width = 0;
  Rgb outline_color{0.0, 0.0, 0.0};  // sRGB
  double outline_depth = 0.15;
};

// A camera looking along `toward_eye` that fits every visible mesh of the tree
// into a width x height picture with `margin` (a fraction of the size) free
// on each side.
Camera fit_camera(const Node3D& root, Vec3 toward_eye, int width, int height, double margin = 0.06);

// Draws the tree's visible meshes. Sizes are clamped to 1..Image::MAX_SIDE.
Image render_preview(const Node3D& root, const PreviewOptions& options);

// sRGB transfer, exact to the byte on a round trip.
double srgb_to_linear(double c);
double linear_to_srgb(double c);

}  // namespace zint::scene3d
