#pragma once
// The description of every data table: the keys the game reads, with type
// and range. data/table_check.cpp applies it.
#include <vector>

namespace zint::table_rules {

enum class Want { Num, Int, Bool, Text, Object, Rows, List };

struct Rule {
  const char* table;
  // Key path: names joined by '/'; "*" is any member or list entry, "*_warn"
  // any member whose name ends in "_warn".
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
  // Numbers: leave values that are not numbers alone (a colour among tuning numbers).
  bool numbers_only = false;
  // Not checked in a row whose "kind" is this (a rooms stage has no legs).
  const char* unless_kind = nullptr;
};

// In the order they apply: a table's row lists before the keys inside them.
const std::vector<Rule>& all();

}  // namespace zint::table_rules
