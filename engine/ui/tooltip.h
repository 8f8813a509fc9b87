#pragma once
// The words of an icon-only button: a small box above the button whose
// tooltip is due (Button::tooltip_due), below it when the top of the view
// has no room, kept inside the view. Add it as the last child of a UI root,
// so it draws over every screen of that tree; it never takes input.
#include "engine/ui/control.h"

namespace zint {

class Tooltip : public Control {
 public:
  Tooltip();

  StyleBox box;  // the box behind the words
  Color font_color{235, 224, 201};
  int gap = 3;  // px between the button and the box

  // The button whose words show now (found among the root's controls at
  // this frame's draw), or none.
  const Button* shown() const { return _shown; }
  // Where the box goes for a button at `button` (global) in a view `view`
  // wide and tall, for words `w` x `h` px.
  Rect place(Rect button, Vec2 view, Vec2 words) const;

 protected:
  void paint(Canvas& c, double alpha) override;

 private:
  const Button* _shown = nullptr;
};

}  // namespace zint
