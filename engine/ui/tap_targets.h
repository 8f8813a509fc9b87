#pragma once
// The tap model of the drawn panels: targets are registered while drawing, in
// drawing order; a press and a release on the same target tap it; a release
// on nothing after a press on nothing, outside the panel, closes the panel.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/rect.h"
#include "engine/input/events.h"

namespace zint {

class TapTargets {
 public:
  enum class Kind { None, Tap, Outside };
  struct Outcome {
    Kind kind = Kind::None;
    std::string id;  // the target tapped
  };

  void clear() { _hits.clear(); }
  void add(std::string id, Rect r) { _hits.emplace_back(std::move(id), r); }
  // The target under `p`: the last registered that holds it (drawn on top).
  std::string_view at(Vec2 p) const;

  // Motion sets the hover; a left press or a touch sets the pressed target;
  // a release decides. `panel` is the panel's rectangle.
  Outcome pointer(const InputEvent& e, Rect panel);
  // Whether `e` is a pointer event the model reads (every one is consumed).
  static bool is_pointer(const InputEvent& e);

  const std::string& hover() const { return _hover; }
  const std::string& down() const { return _down; }
  bool pressed(std::string_view id) const { return !_down.empty() && _down == id && _hover == id; }
  const std::vector<std::pair<std::string, Rect>>& hits() const { return _hits; }
  void reset() {
    _hover.clear();
    _down.clear();
  }

 private:
  std::vector<std::pair<std::string, Rect>> _hits;
  std::string _hover, _down;
};

}  // namespace zint
