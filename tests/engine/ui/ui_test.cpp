/*
 * Checks the widget code by building small control trees and driving them with synthetic frames,
 * or by drawing them into an in-memory image. The tree tests share a fixture whose scene tree owns
 * the nodes, while the tests keep the raw pointers that add_child hands back. Input tests send one
 * event per frame and look at what was logged or counted. Layout tests draw first and read
 * rectangles afterwards. Key mapping, easing curves and the timeline are tested on plain values,
 * without a tree.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/gfx/canvas.h"
#include "engine/gfx/image.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/containers.h"
#include "engine/ui/control.h"
#include "engine/ui/tween.h"

namespace zint {
namespace {

// A control that records which pointer presses reached it.
class Probe : public Control {
 public:
  // The tag becomes the control's name, which is what gui_input logs. The log is borrowed, so it
  // has to outlive the last press sent to the probe.
  explicit Probe(std::vector<std::string>* log, std::string tag) : Control(tag), _log(log) {}
  bool gui_input(const InputEvent& e, Vec2) override {
    if (e.is_press()) _log->push_back(name);
    // Never claims the press, so how far it travels depends on mouse_filter alone.
    return false;
  }

 private:
  std::vector<std::string>* _log;
};

// Gives each test a fresh 100 x 200 view with a UiRoot below a plain node. The expected rectangles
// below are worked out from that view size, so changing it changes them.
struct UiFixture : ::testing::Test {
  UiFixture() {
    tree.set_view_size({100, 200});
    layer = tree.root().add_child(std::make_unique<Node>("layer"));
    root = layer->add_child(std::make_unique<UiRoot>());
  }
  // Runs a whole frame holding just this event, so a press and its release fall in separate
  // frames.
  void press(Vec2 p) {
    tree.frame(1.0 / 60, std::vector<InputEvent>{InputEvent::mouse(EventType::MouseDown, p)});
  }
  void release(Vec2 p) {
    tree.frame(1.0 / 60, std::vector<InputEvent>{InputEvent::mouse(EventType::MouseUp, p)});
  }
  // The rectangle tests call this before they read rect(), and once more after hiding a child, so
  // that they see the new layout.
  void draw() {
    img.resize(100, 200);
    Canvas c(img);
    tree.draw(c);
  }
  SceneTree tree;
  Node* layer;
  UiRoot* root;
  Image img;
};

// An edge lies at anchor x parent size + offset. For a, left is 0.5 x 100 + 4 = 54 and right is
// 100 - 6 = 94, hence 40 wide; it runs from 10 down to 200, hence 190 high. The global place of b
// adds its parent's corner: 54 + 2 and 10 + 3.
TEST_F(UiFixture, AnchorsOffsetsAndMinimumSizeGiveTheRectangles) {
  auto* a = root->add_child(std::make_unique<Control>());
  a->anchor_left = 0.5;
  a->anchor_right = 1;
  a->anchor_bottom = 1;
  a->offset_left = 4;
  a->offset_top = 10;
  a->offset_right = -6;
  auto* b = a->add_child(std::make_unique<Control>());
  b->set_rect({2, 3, 5, 5});
  b->custom_min_size = {8, 1};
  draw();
  EXPECT_EQ(a->rect(), (Rect{54, 10, 40, 190}));
  EXPECT_EQ(b->rect(), (Rect{2, 3, 8, 5}));  // grows rightwards to its least width
  EXPECT_EQ(b->global_rect(), (Rect{56, 13, 8, 5}));
}

// Spare room is what the least widths and the gaps leave over, and a child with expand 0 gets none
// of it. Exact shares of 54 at 1 : 3 would be 13.5 and 40.5; the test wants 13 and 41, so that the
// last child still ends at exactly 100.
TEST_F(UiFixture, BoxesShareSpareRoomByRatioAndSkipHiddenChildren) {
  auto* box = root->add_child(std::make_unique<HBox>());
  box->set_rect({0, 0, 100, 10});
  box->separation = 2;
  std::vector<Control*> kids;
  for (double ex : {0.0, 1.0, 3.0, 0.0}) {
    auto* k = box->add_child(std::make_unique<Control>());
    k->custom_min_size = {10, 4};
    k->expand = ex;
    kids.push_back(k);
  }
  draw();
  // 100 - 4 x 10 - 3 x 2 = 54 spare: 13 and 41 (whole pixels; the shares add up).
  EXPECT_EQ(kids[0]->rect(), (Rect{0, 0, 10, 10}));
  EXPECT_EQ(kids[1]->rect(), (Rect{12, 0, 23, 10}));
  EXPECT_EQ(kids[2]->rect(), (Rect{37, 0, 51, 10}));
  EXPECT_EQ(kids[3]->rect(), (Rect{90, 0, 10, 10}));
  kids[1]->set_visible(false);
  draw();
  // 100 - 30 - 2 x 2 = 66, all to the one expander left.
  EXPECT_EQ(kids[2]->rect(), (Rect{12, 0, 76, 10}));
  EXPECT_EQ(kids[3]->rect(), (Rect{90, 0, 10, 10}));
  // A hidden child counts neither for its width nor for a gap: 3 x 10 + 2 x 2 = 34.
  EXPECT_EQ(box->minimum_size(), (Vec2{34, 4}));
}

// The chain of controls breaks at a plain node: lone is below box in the tree, yet has no parent
// control, and its own rectangle is also its global one.
TEST_F(UiFixture, PlainNodesAmongControlsTakeNoRoomAndControlsUnderThemStandAlone) {
  auto* box = root->add_child(std::make_unique<HBox>());
  box->set_rect({0, 0, 100, 10});
  auto* a = box->add_child(std::make_unique<Control>());
  a->custom_min_size = {10, 4};
  Node* plain = box->add_child(std::make_unique<Node>("plain"));
  auto* b = box->add_child(std::make_unique<Label>());
  b->custom_min_size = {20, 4};
  // Under a plain node a control has no control above it and lays itself out.
  auto* lone = plain->add_child(std::make_unique<Control>());
  lone->set_rect({3, 4, 5, 6});
  draw();
  EXPECT_EQ(a->rect(), (Rect{0, 0, 10, 10}));
  EXPECT_EQ(b->rect(), (Rect{10, 0, 20, 10}));  // the plain node between them takes no room
  EXPECT_EQ(lone->parent_control(), nullptr);
  EXPECT_EQ(b->parent_control(), box);
  EXPECT_EQ(lone->global_rect(), (Rect{3, 4, 5, 6}));
  EXPECT_EQ(Control::of(plain), nullptr);
  EXPECT_EQ(Control::of(b), b);
  EXPECT_EQ(Control::of(nullptr), nullptr);
}

// The margins leave 100 - 5 - 5 = 90 by 200 - 7 = 193. Half of the 143 px left over is 71.5, cut
// to 71, so k1 starts at 78 and k2 right below it at 78 + 20 = 98.
TEST_F(UiFixture, VBoxInMarginStacksAndCentres) {
  auto* m = root->add_child(std::make_unique<MarginContainer>());
  m->set_full_rect();
  m->left = 5;
  m->top = 7;
  m->right = 5;
  auto* v = m->add_child(std::make_unique<VBox>());
  v->align = Align::Center;
  auto* k1 = v->add_child(std::make_unique<Control>());
  k1->custom_min_size = {0, 20};
  auto* k2 = v->add_child(std::make_unique<Control>());
  k2->custom_min_size = {0, 30};
  draw();
  EXPECT_EQ(v->rect(), (Rect{5, 7, 90, 193}));
  EXPECT_EQ(k1->global_rect(), (Rect{5, 7 + 71, 90, 20}));  // (193 - 50) / 2 = 71
  EXPECT_EQ(k2->global_rect(), (Rect{5, 98, 90, 30}));
}

// The sibling added last lies on top and hears the press first. Stop ends the press there, Pass
// lets the one below hear it too, and Ignore skips the control itself.
TEST_F(UiFixture, InputGoesTopMostFirstByFilter) {
  std::vector<std::string> log;
  struct Case {
    MouseFilter top;
    std::vector<std::string> heard;
  };
  for (const Case& c : {Case{MouseFilter::Stop, {"top"}}, Case{MouseFilter::Pass, {"top", "under"}},
                        Case{MouseFilter::Ignore, {"under"}}}) {
    log.clear();
    auto* under = root->add_child(std::make_unique<Probe>(&log, "under"));
    under->set_rect({0, 0, 50, 50});
    auto* top = root->add_child(std::make_unique<Probe>(&log, "top"));
    top->set_rect({10, 10, 20, 20});
    top->mouse_filter = c.top;
    press({15, 15});
    EXPECT_EQ(log, c.heard);
    // Both probes go before the next case, or the old ones would lie under the new pair and add to
    // its log.
    root->remove_child(top);
    root->remove_child(under);
  }
}

// The clip ignores the mouse itself, so the log shows only what its child heard. The first press
// is inside the 40 x 40 child but outside the 20 x 20 clip, which is enough to lose it.
TEST_F(UiFixture, HiddenParentsCustomHitsAndClipsStopInput) {
  std::vector<std::string> log;
  auto* clip = root->add_child(std::make_unique<Control>());
  clip->set_rect({0, 0, 20, 20});
  clip->clip_children = true;
  clip->mouse_filter = MouseFilter::Ignore;
  auto* p = clip->add_child(std::make_unique<Probe>(&log, "p"));
  p->set_rect({0, 0, 40, 40});
  press({30, 30});  // outside the clip
  EXPECT_TRUE(log.empty());
  press({5, 5});
  EXPECT_EQ(log.size(), 1u);
  // The custom test narrows the hit area within the rectangle: x = 5 now misses and x = 15 hits.
  p->hit_test = [](Vec2 l) { return l.x > 10; };
  press({5, 5});
  EXPECT_EQ(log.size(), 1u);
  press({15, 5});
  EXPECT_EQ(log.size(), 2u);
  clip->set_visible(false);
  press({15, 5});
  EXPECT_EQ(log.size(), 2u);
}

// Alphas multiply down the tree: 0.5 x 0.5 = 0.25, and 0.25 x 255 is about 64 in the pixel.
TEST_F(UiFixture, AlphaIsInheritedWhenDrawing) {
  auto* outer = root->add_child(std::make_unique<Control>());
  outer->set_full_rect();
  outer->alpha = 0.5;
  auto* r = outer->add_child(std::make_unique<ColorRect>(Color{255, 0, 0}));
  r->set_rect({0, 0, 4, 4});
  r->alpha = 0.5;
  draw();
  EXPECT_NEAR(r->effective_alpha(), 0.25, 1e-9);
  EXPECT_NEAR(img.color_at(1, 1).a, 64, 1);
  EXPECT_EQ(img.color_at(5, 5).a, 0);
}

// The child covers 0 to 40 in the view, so only the clip can blank the pixels beside it. The clip
// spans columns 10 to 14, which makes 9 and 15 the nearest ones outside.
TEST_F(UiFixture, ClipChildrenLimitsDrawing) {
  auto* clip = root->add_child(std::make_unique<Control>());
  clip->set_rect({10, 10, 5, 5});
  clip->clip_children = true;
  auto* r = clip->add_child(std::make_unique<ColorRect>(Color{0, 255, 0}));
  r->set_rect({-10, -10, 40, 40});
  draw();
  EXPECT_EQ(img.color_at(12, 12).a, 255);
  EXPECT_EQ(img.color_at(9, 12).a, 0);
  EXPECT_EQ(img.color_at(15, 12).a, 0);
}

// A tap needs both halves on the button. The press only marks it held; a release elsewhere clears
// that mark without calling on_pressed.
TEST_F(UiFixture, ButtonActsOnReleaseOverTheSameTarget) {
  int hits = 0;
  auto* b = root->add_child(std::make_unique<Button>());
  b->set_rect({10, 10, 30, 20});
  b->on_pressed = [&] { ++hits; };
  press({15, 15});
  EXPECT_EQ(hits, 0);
  EXPECT_TRUE(b->held());
  release({15, 15});
  EXPECT_EQ(hits, 1);
  press({15, 15});
  release({80, 80});  // dragged off: no tap, and the release is still taken
  EXPECT_EQ(hits, 1);
  EXPECT_FALSE(b->held());
  press({80, 80});  // a press elsewhere then a release on it: not a tap
  release({15, 15});
  EXPECT_EQ(hits, 1);
}

// Only main is made focusable, so clicking back runs its action and leaves the focus where it was.
// Enter then goes to main.
TEST_F(UiFixture, FocusedButtonTakesAcceptAndOnlyFocusableOnesTakeFocus) {
  int main_hits = 0, back_hits = 0;
  auto* main = root->add_child(std::make_unique<Button>());
  main->set_rect({0, 0, 30, 20});
  main->focusable = true;
  main->on_pressed = [&] { ++main_hits; };
  auto* back = root->add_child(std::make_unique<Button>());
  back->set_rect({40, 0, 30, 20});
  back->on_pressed = [&] { ++back_hits; };
  main->grab_focus();
  press({50, 5});
  release({50, 5});
  EXPECT_EQ(back_hits, 1);
  EXPECT_TRUE(main->has_focus());  // the back button never steals it
  tree.frame(1.0 / 60, std::vector<InputEvent>{InputEvent::key_down(Key::Enter)});
  EXPECT_EQ(main_hits, 1);
  // A key held down repeats, and must not press the button again.
  tree.frame(1.0 / 60, std::vector<InputEvent>{InputEvent::key_down(Key::Enter, /*repeat=*/true)});
  EXPECT_EQ(main_hits, 1);
  main->set_visible(false);
  // Hiding the focused button is enough to keep Enter from pressing it.
  tree.frame(1.0 / 60, std::vector<InputEvent>{InputEvent::key_down(Key::Enter)});
  EXPECT_EQ(main_hits, 1);
}

// Only key-down events map to an action. A repeat still does, as shown with Right, so holding an
// arrow can keep moving.
TEST(UiAction, KeysMapToActions) {
  EXPECT_EQ(ui_action(InputEvent::key_down(Key::Left)), UiAction::Left);
  EXPECT_EQ(ui_action(InputEvent::key_down(Key::Right, true)), UiAction::Right);
  EXPECT_EQ(ui_action(InputEvent::key_down(Key::Enter)), UiAction::Accept);
  EXPECT_EQ(ui_action(InputEvent::key_down(Key::Space)), UiAction::Accept);
  EXPECT_EQ(ui_action(InputEvent::key_down(Key::Escape)), UiAction::Cancel);
  EXPECT_EQ(ui_action(InputEvent::key_up(Key::Enter)), UiAction::None);
  EXPECT_EQ(ui_action(InputEvent::key_down(Key::W)), UiAction::None);
}

// GUI first, then the layer above it (a node's own input after its
// children's), then the game's unhandled input.
TEST_F(UiFixture, EventsRouteGuiThenLayerThenUnhandled) {
  std::vector<std::string> log;
  // Logs when the press reaches each stage. The log pointer has no default and must be set before
  // the first press; take decides whether input() claims the event.
  struct Layer : Node {
    std::vector<std::string>* log;
    bool take = false;
    bool input(const InputEvent& e) override {
      if (e.is_press()) log->push_back("layer");
      return take;
    }
    bool unhandled_input(const InputEvent& e) override {
      if (e.is_press()) log->push_back("unhandled");
      return false;
    }
  };
  auto* l = tree.root().add_child(std::make_unique<Layer>());
  l->log = &log;
  auto* under = l->add_child(std::make_unique<Probe>(&log, "gui"));
  under->set_rect({0, 0, 10, 10});
  // Pass lets the press go on to the layer after the probe has heard it.
  under->mouse_filter = MouseFilter::Pass;
  press({5, 5});
  EXPECT_EQ(log, (std::vector<std::string>{"gui", "layer", "unhandled"}));
  log.clear();
  // Once input() claims the press, unhandled_input() is no longer called.
  l->take = true;
  press({5, 5});
  EXPECT_EQ(log, (std::vector<std::string>{"gui", "layer"}));
}

// The test font makes widths easy to add up: A advances 4 px and a space 2, so "AA AA" is 8 + 2 +
// 8 = 18 and just fits the first limit.
TEST_F(UiFixture, LabelWrapsAtWordsAndAligns) {
  BitmapFont f = BitmapFont::parse(
      "zintfont 1\nsize 5\nline 6\nbaseline 5\nglyph 32 2 sp\nend\nglyph 65 4 A\n###\n###\nend\n", "t");
  Label l("AA AA AAA");
  l.font = &f;
  l.font_size = 5;
  l.wrap = true;
  // "AA" is 8 px, a space 2: two words need 18 px.
  auto lines = l.lines_for(18);
  EXPECT_EQ(lines, (std::vector<std::string>{"AA AA", "AAA"}));
  // "AAA" is 12 px, wider than the limit of 10, and still stays whole on a line of its own.
  lines = l.lines_for(10);
  EXPECT_EQ(lines, (std::vector<std::string>{"AA", "AA", "AAA"}));
  auto* lab = root->add_child(std::make_unique<Label>("A"));
  lab->font = &f;
  lab->font_size = 5;
  lab->h_align = Align::End;
  lab->set_rect({0, 0, 20, 6});
  draw();
  EXPECT_GT(img.color_at(16, 0).a, 0);  // right-aligned: the glyph's 3 columns end at 19
  EXPECT_EQ(img.color_at(0, 0).a, 0);
  // Setting the same text again must not cause a redraw.
  const int before = lab->redraw_count;
  lab->set_text("A");
  EXPECT_EQ(lab->redraw_count, before);
}

// Inputs outside 0 to 1 give the end values, so a late frame can't overshoot. The back curve does
// pass 1 on its way, about 1.088 at the midpoint, then settles on 1; code fed by it must accept
// values outside 0 to 1.
TEST(Easing, BackOutAndCubicTables) {
  struct Case {
    double k, back, cubic;
  };
  for (const Case& c : {Case{-0.5, 0, 0}, Case{0, 0, 0}, Case{0.5, 1.0876975, 0.875}, Case{1, 1, 1},
                        Case{1.5, 1, 1}}) {
    EXPECT_NEAR(ease::back_out(c.k), c.back, 1e-6) << c.k;
    EXPECT_NEAR(ease::out_cubic(c.k), c.cubic, 1e-9) << c.k;
  }
  EXPECT_NEAR(ease::in_out_cubic(0.25), 0.0625, 1e-9);
  EXPECT_NEAR(ease::in_out_cubic(0.75), 0.9375, 1e-9);
  EXPECT_NEAR(ease::back_in(1), 1, 1e-9);
  EXPECT_LT(ease::back_in(0.3), 0);  // pulls back first
}

// The tween takes a start and a duration, so it runs from 0.1 to 0.3. At 0.15 it is (0.15 - 0.1) /
// 0.2 = 0.25 of the way, and the callback due at that very moment fires too.
TEST(TimelineTest, StepsEaseAndCallbacksFireOnceEvenOverLongFrames) {
  Timeline tl;
  std::vector<double> seen;
  int calls = 0;
  tl.tween(0.1, 0.2, [&](double k) { seen.push_back(k); }).call(0.15, [&] { ++calls; });
  tl.play();
  EXPECT_TRUE(seen.empty());
  tl.step(0.15);  // inside the tween, at the call
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NEAR(seen[0], 0.25, 1e-9);
  EXPECT_EQ(calls, 1);
  tl.step(1.0);  // far past: the tween ends at exactly 1, the call does not repeat
  EXPECT_EQ(seen.back(), 1.0);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(tl.running());
  // A finished timeline stays quiet: stepping it adds no third value.
  tl.step(1.0);
  EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
}  // namespace zint
