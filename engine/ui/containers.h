#pragma once
// Containers place their children: boxes in a row or column, margins around
// one area. A hidden child takes no room.
#include <vector>

#include "engine/ui/control.h"

namespace zint {

class BoxContainer : public Control {
 public:
  explicit BoxContainer(bool vertical) : Control(vertical ? "VBox" : "HBox"), vertical(vertical) {
    mouse_filter = MouseFilter::Ignore;
  }
  bool vertical;
  int separation = 0;
  // Where the children sit along the box when none expands.
  Align align = Align::Begin;
  // Across the box: stretched to its width (Begin/End/Center keep their least size).
  bool fill_across = true;
  Align across = Align::Center;

 protected:
  Vec2 content_min_size() const override;
  void place_children() override;

 private:
  std::vector<Control*> _kids;  // the shown children, kept so a layout allocates nothing
};

class VBox : public BoxContainer {
 public:
  VBox() : BoxContainer(true) {}
};
class HBox : public BoxContainer {
 public:
  HBox() : BoxContainer(false) {}
};

class MarginContainer : public Control {
 public:
  MarginContainer() : Control("Margin") { mouse_filter = MouseFilter::Ignore; }
  int left = 0, top = 0, right = 0, bottom = 0;

 protected:
  Vec2 content_min_size() const override;
  void place_children() override;
};

}  // namespace zint
