#pragma once
// The state a rooms body carries (`Enemy::cs`): room foes, and room boss
// bodies and minions once they fight. Other systems read `kind`, `room`, `f`,
// `awake`, `boss` and `minion`; the rest belongs to the foes' behaviours.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/core/vec2.h"

namespace zint {

class Hasher;

enum class RoomKind : std::uint8_t {
  None, Imp, Moth, Shade, Urn, Rat, Ghost, RatMean, GhostMean,
  // The room bosses' bodies and minions (catacombs/boss.*).
  Widow, Hound, King, Mourner, Skull, Ling, Pup, Roller
};

// The data name of a kind ("imp", "rat_m"...); "" for None.
std::string_view kind_name(RoomKind k);
// None for a name that is no foe kind.
RoomKind kind_of(std::string_view name);

struct RoomFoe {
  // Stamps on the room clock: -1 is off, -9 long past (see `shifted`).
  static constexpr double OFF = -1.0;
  static constexpr double LONG_AGO = -9.0;

  RoomKind kind = RoomKind::None;
  int room = -1;
  Vec2 f;       // the feet point, world: the body's true position
  double awake = -1.0;  // room clock at waking, -1 asleep
  bool boss = false;
  bool minion = false;

  Vec2 home;    // anchor of idle motion
  int group = 0;
  int wave = -1;  // -1 for a "foes" group
  bool fixed = false;
  bool elite = false;
  double ph = 0.0;      // phase of idle motions
  double reload = 0.0;  // seconds until the next attack
  int face = -1;        // -1 facing left, 1 right
  double vis = 1.0;     // shade visibility 0..1
  int hops = 0;
  double air = 0.0;   // height above the floor, px (urn jumps)
  double rest = 0.0;  // urn rest left, s
  double max = 0.0;   // full health, for the bar
  double hit = LONG_AGO;
  bool moving = false;

  // Stamps a freeze holds still (every one is in `shifted`).
  double aim_at = OFF, wind_at = OFF, dash_at = OFF, blink_at = OFF, cast_at = OFF, jump_at = OFF;
  double throw_at = LONG_AGO, land_at = LONG_AGO, bite_at = LONG_AGO;
  double form_at = OFF;
  double step_until = OFF;

  // Behaviour state.
  std::optional<Vec2> to;  // rat roam target, shade blink spot
  double to_until = 0.0;
  Vec2 tgt;                // imp aim point
  Vec2 dir;                // moth dash direction
  double went = 0.0;
  bool struck = false;
  bool thrown = false;
  Vec2 f0, f1;             // urn jump ends
  double jt = 0.0, jh = 0.0;
  bool big = false;
  std::optional<Vec2> step;  // mean rat path step

  // Room boss bodies (catacombs/boss.*).
  int ring_i = 0;            // a skull's place in the choir ring
  double back_at = LONG_AGO;  // a skull's last answering note
  int copy = 0;              // mourner copy number; 0 is the real one
  std::optional<double> gone;  // a copy's last pop
  std::optional<Vec2> from, dest;  // mourner merge and scatter path
  double bend = 0.0;

  // The one list of stamps a freeze shifts: each moves later by the frozen
  // time when it is set (0 or more); off and long-past marks stay.
  static constexpr std::array<double RoomFoe::*, 11> shifted{
      &RoomFoe::aim_at,   &RoomFoe::wind_at,  &RoomFoe::dash_at, &RoomFoe::blink_at,
      &RoomFoe::cast_at,  &RoomFoe::jump_at,  &RoomFoe::throw_at, &RoomFoe::land_at,
      &RoomFoe::bite_at,  &RoomFoe::form_at,  &RoomFoe::step_until};
  void shift_stamps(double dt) {
    for (double RoomFoe::*s : shifted)
      if (this->*s >= 0) this->*s += dt;
  }
  bool asleep() const { return awake < 0; }
};

void hash_fields(Hasher& h, const RoomFoe& s);

}  // namespace zint
