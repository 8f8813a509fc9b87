#pragma once
// What the game reads from each data table, with its type and a sensible
// range, and the check that holds a table to it. Every table passes here
// when it loads, and again whenever it changes from outside (remote tuning,
// boot patches): call `check_table` on the edited table before the run reads
// it. The ranges guard against nonsense, not taste: a tuned table stays as
// written, while a number no run can live with (a count in the billions, a
// health no weapon can wear down, a cooldown of 0) is held to the range.
#include <string_view>

#include "engine/core/json_read.h"

namespace zint {

// How a checked table was mended: every replacement is also one log line
// naming the source, the key path, the value found and the value used.
struct TableCheck {
  int held = 0;      // numbers outside their range, held to its nearer end
  int replaced = 0;  // values of the wrong type, replaced by the game's default
  int rows = 0;      // lists cut to their longest, or filled from the packaged table

  int total() const { return held + replaced + rows; }
};

// Holds `table`, the table called `name` ("weapons", "bosses", ...), to its
// description, in place. `source` names it in the log (its file, or
// "remote tuning"). A table that is not an object, or lacks a list the game
// cannot play without (heroes, weapons, foes, stages, a crypt stage's legs,
// bosses), takes that part from the packaged table built into the program.
// A name without a description is left alone.
TableCheck check_table(std::string_view name, Json& table, std::string_view source);

// The packaged table built into the program: the fallback for a table that
// cannot be used. An empty object for a name that is not a table.
const Json& builtin_table(std::string_view name);

}  // namespace zint
