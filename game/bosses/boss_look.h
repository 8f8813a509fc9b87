#pragma once
// How the field bosses look: their sheets' layouts and anchors, the glyphs
// and colours drawn in code, and the small rules the drawing shares (kept
// apart so tests can read them).
#include <array>
#include <string_view>

#include "engine/core/rect.h"
#include "engine/core/vec2.h"

namespace zint::boss_look {

// A sheet of frames: frame f sits at column f mod cols, row f div cols. The
// body's feet (its `pos`) are at the frame's middle column and row `foot`.
struct SheetLayout {
  int fw = 0, fh = 0;
  int frames = 1;
  int cols = 1;
  int foot = 0;
};

inline constexpr SheetLayout RAT_STAND{58, 48, 1, 1, 44};
inline constexpr SheetLayout RAT_WALK{72, 72, 8, 4, 60};
inline constexpr SheetLayout WISP_BODY{64, 64, 8, 4, 52};
inline constexpr SheetLayout IMP_WALK{64, 64, 8, 8, 58};
inline constexpr SheetLayout IMP_STAND{48, 48, 1, 1, 44};
inline constexpr SheetLayout BELL_BODY{72, 72, 8, 8, 58};
inline constexpr SheetLayout BELL_GHOST{32, 32, 8, 8, 0};
inline constexpr SheetLayout KEEPER_WALK{80, 80, 8, 8, 72};

// The candle imp lord's wick: its row in each walk frame (from the frame's
// top), its column in the walk frames, and its place in the standing frame,
// all as drawn facing right.
inline constexpr std::array<int, 8> IMP_WALK_CROWN = {19, 19, 20, 19, 18, 18, 19, 20};
inline constexpr int IMP_WICK_X = 33;
inline constexpr Vec2 IMP_STAND_WICK{25, 5};
// The ghost's top-left in a bell frame, and its sway with the bell's mouth.
inline constexpr Vec2 GHOST_AT{13, 29};
inline constexpr std::array<Vec2, 8> BELL_MOUTH = {Vec2{0, 0}, Vec2{0, 0},  Vec2{0, 0}, Vec2{-1, 0},
                                                   Vec2{0, 0}, Vec2{0, 0},  Vec2{-1, 0}, Vec2{0, 0}};

// The wisp mother's spirits: core, body and edge.
inline constexpr std::array<std::array<std::string_view, 3>, 3> SPIRITS = {{
    {"#fffbf2", "#f4e8d4", "#a89c86"},  // cream
    {"#ffd9cf", "#ef8a7f", "#d0504a"},  // coral
    {"#fff6dd", "#fde68a", "#d9a03a"},  // gold
}};
inline constexpr std::array<std::string_view, 7> SPIRIT_HEAD = {
    "..###..", ".#####.", "#######", "#######", "#######", ".#####.", "..###.."};
// A reaching hand, fingers first: a bursting grave shows its top rows.
inline constexpr std::array<std::string_view, 9> HAND = {
    ".#.#.#...", ".#.#.#.#.", ".#.#.#.#.", ".#######.", "########.",
    ".#######.", "..#####..", "...###...", "...###..."};

// What is laid over a body region: a hit's white flash always wins over a
// warning's tint.
enum class BodyLayer { Plain, Tint, Flash };
BodyLayer body_layer(double flash, bool has_tint);

double hash3(double a, double b, double c);
// +1 px while floor(st * 40) is odd, else -1.
int tremble(double st);
bool blink12(double st);
bool blink10(double st);
// floor(v) mod n, never negative; 0 for a value that is not a number.
int frame_at(double v, int n);
IRect frame_rect(const SheetLayout& s, int f);

double rain_ring_radius(double k);
double rain_shadow_radius(double k);
// The falling drop's height above its spot, or -1 before it shows.
double drop_height(double k);
double wave_alpha(double r);
// Rows of the hand a burst grave shows, `t` s into its countdown.
int hand_rows(double t, double warn);
double pack_disc_radius(double k);
double return_ring_radius(double k);

}  // namespace zint::boss_look
