#pragma once
// The menu hall's small drawing and timing vocabulary: bold pixel text,
// whole-pixel discs, raised slabs, local clips and the clocks' caps.
#include <cmath>
#include <string_view>

#include "engine/core/color.h"
#include "engine/core/rect.h"
#include "engine/core/rng.h"
#include "engine/gfx/bitmap_font.h"
#include "engine/input/events.h"
#include "engine/ui/tween.h"
#include "hud/mission_draw.h"

namespace zint {

class Canvas;

namespace menu {

// The palette's colours the hall's controls draw with.
inline constexpr Color DARK{0x0b, 0x08, 0x10};
inline constexpr Color MORTAR{0x17, 0x12, 0x1e};
inline constexpr Color STONE_DEEP{0x23, 0x1d, 0x2a};
inline constexpr Color STONE_D{0x2a, 0x23, 0x33};
inline constexpr Color STONE{0x2e, 0x27, 0x38};
inline constexpr Color STONE_LIP{0x3a, 0x32, 0x46};
inline constexpr Color STONE_EDGE{0x4a, 0x40, 0x5a};
inline constexpr Color STONE_L{0x5d, 0x54, 0x68};
inline constexpr Color STONE_PALE{0x7d, 0x73, 0x90};
inline constexpr Color LILAC{0xb9, 0xa8, 0xd8};
inline constexpr Color EMBER{0x5a, 0x34, 0x14};
inline constexpr Color GOLD_DEEP{0xa9, 0x72, 0x1b};
inline constexpr Color GOLD{0xd9, 0xa0, 0x3a};
inline constexpr Color CANDLE{0xf4, 0xb6, 0x3a};
inline constexpr Color GOLD_LIGHT{0xfd, 0xe6, 0x8a};
inline constexpr Color WHITE{0xff, 0xfb, 0xf2};
inline constexpr Color CREAM{0xf4, 0xe8, 0xd4};
inline constexpr Color BONE{0xeb, 0xe0, 0xc9};
inline constexpr Color DIM{0xa8, 0x9c, 0x86};
inline constexpr Color INK{0x2b, 0x1e, 0x1b};
inline constexpr Color BLOOD{0xd0, 0x50, 0x4a};
inline constexpr Color CORAL{0xef, 0x8a, 0x7f};
inline constexpr Color WINE{0x3b, 0x1f, 0x2b};
inline constexpr Color ECTO{0x8f, 0xd3, 0xc7};
inline constexpr Color ECTO_PALE{0xd8, 0xf4, 0xee};
inline constexpr Color ECTO_D{0x3f, 0x7d, 0x80};
inline constexpr Color LEAF{0x8f, 0xd1, 0x6f};
inline constexpr Color VIOLET{0x7a, 0x4a, 0x9a};
inline constexpr Color PLUM{0x3d, 0x28, 0x50};
inline constexpr Color WOOD_D{0x4a, 0x33, 0x28};
inline constexpr Color WOOD{0x6e, 0x4a, 0x32};

// The capped frame step of the entry clocks.
inline double capped(double dt) { return std::isfinite(dt) ? (dt < 0 ? 0 : (dt > 1.0 / 30 ? 1.0 / 30 : dt)) : 0.0; }
inline double raw(double dt) { return std::isfinite(dt) && dt > 0 ? dt : 0.0; }
double back_out(double k);
// away = 1 - back_out((t - cue) / 0.32): 1 before the cue, 0 once in place.
inline double away(double t, double cue) { return 1.0 - back_out((t - cue) / 0.32); }

// The left button, or a touch (the host's touches reach the UI as the primary pointer).
bool primary(const InputEvent& e);

// Bold text: each glyph twice, the copy 1 px right, the pen advancing 1 px more.
int bold_width(const BitmapFont& f, std::string_view s, int size);
void bold_text(Canvas& c, const BitmapFont& f, std::string_view s, Vec2 baseline, int size, Color col);
int text_width(const BitmapFont& f, std::string_view s, int size);
// How centred text is set: bold or plain, over a copy in `shadow` `dy` px
// lower (none when dy is 0 or the shadow clear).
struct CenteredText {
  bool bold = false;
  int dy = 1;
  Color shadow = DARK;
};
// Text centred on column cx at baseline y.
void text_centered(Canvas& c, const BitmapFont& f, std::string_view s, double cx, double y, int size,
                   Color col, const CenteredText& o = {});

// A disc of radius r: rows -r..r, each floor(sqrt(r^2 - y^2)) px to either side.
void disc(Canvas& c, Vec2 centre, int r, Color col);
// A glow of two discs (outer and inner) at strength k.
void glow(Canvas& c, Vec2 centre, int r, Color col, double k);

// A clip given in the canvas's current local coordinates (translations only).
void push_local_clip(Canvas& c, Rect r);

// A raised slab: a face `face_h` tall over a lip; `sink` lowers the face
// onto the lip (0 raised, lip fully sunk).
struct SlabLook {
  Color face, face_light, lip, outline;
};
void slab(Canvas& c, Rect r, int lip, int sink, const SlabLook& look, double alpha);

// Glyph rows drawn at 1 px a pixel.
void glyph(Canvas& c, GlyphRows rows, Vec2 at, Color col);

// The menus' random numbers: looks only, never the gameplay generator.
Rng& looks_rng();

}  // namespace menu
}  // namespace zint
