#pragma once
// The description of every data table: the keys the game reads, with type
// and range. data/table_check.cpp applies it.
#include <vector>

namespace zint::table_rules {

enum class Want { Num, Int, Bool, Text, Object, Rows, List };

struct Rule {
  const char* table;
  // Key path: names joined by '/'; "*" is any member or list entry, "*_warn"
  // any member whose name ends in "_warn", a number one entry of a list.
  const char* path;
  Want want;
  // Numbers: the range. Rows (a list of objects) and List (a list of
  // numbers): the fewest and the most entries.
  double lo = 0;
  double hi = 0;
  // What a value of the wrong type becomes (numbers, flags).
  double def = 0;
  const char* text = "";  // the same for texts
  // Rows and List: fewer than `lo` entries (or none) take the packaged list.
  bool need_rows = false;
  // Numbers among texts (a colour among tuning numbers): a value of the other
  // kind than the packaged table's at that place takes the packaged value;
  // a text the packaged table lacks is left alone.
  bool numbers_only = false;
  // Not checked in a row whose "kind" is this (a rooms stage has no legs).
  const char* unless_kind = nullptr;
  // Numbers whose reader keeps its own default: a value of the wrong type is
  // removed (the reader then uses that default) instead of replaced.
  bool drop_wrong = false;
};

// In the order they apply: a table's row lists before the keys inside them.
const std::vector<Rule>& all();

}  // namespace zint::table_rules
