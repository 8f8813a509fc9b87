/*
 * Checks the order in which a scene tree calls its nodes. Probe nodes append one line per callback
 * to a string vector, and Fixture builds a small tree of them and then clears the lines that
 * building it wrote. A test drives the tree through process, draw or dispatch and usually compares
 * the whole vector, so an extra or missing call fails just as a misplaced one does. The key state
 * and signal tests at the end use no probes.
 */
#include "engine/scene/scene_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gfx/canvas.h"
#include "engine/gfx/image.h"
#include "engine/scene/signal.h"

namespace zint {
namespace {

// A node that writes what happens to it into a shared journal.
class Probe : public Node {
 public:
  Probe(std::string n, std::vector<std::string>& journal, bool takes_input = false,
        bool takes_unhandled = false)
      : Node(std::move(n)), _j(journal), _takes(takes_input), _takes_unhandled(takes_unhandled) {}
  // Runs before the base destructor, so name can still be read here and a parent writes its line
  // before the children it owns write theirs.
  ~Probe() override { _j.push_back("free " + name); }
  void enter_tree() override { _j.push_back("enter " + name); }
  void ready() override { _j.push_back("ready " + name); }
  void exit_tree() override { _j.push_back("exit " + name); }
  void process(double) override { _j.push_back("process " + name); }
  void draw(Canvas&) override { _j.push_back("draw " + name); }
  void draw_end(Canvas&) override { _j.push_back("end " + name); }
  // The returned flag decides whether the event travels on: true ends the walk at this node.
  bool input(const InputEvent&) override {
    _j.push_back("input " + name);
    return _takes;
  }
  bool unhandled_input(const InputEvent&) override {
    _j.push_back("unhandled " + name);
    return _takes_unhandled;
  }
  void focus_changed(bool focused) override { _j.push_back((focused ? "focus+ " : "focus- ") + name); }

 private:
  // Held by reference and written to even by the destructor, so the vector must outlive every
  // probe that uses it.
  std::vector<std::string>& _j;
  bool _takes, _takes_unhandled;
};

InputEvent key(Key k) {
  InputEvent e;
  e.type = EventType::KeyDown;
  e.key = k;
  return e;
}

struct Fixture {
  // Declared before the tree so that it is destroyed after it; nodes still alive at the end write
  // their free lines during the tree's teardown.
  std::vector<std::string> j;
  SceneTree tree;
  // The tree owns the nodes. These pointers dangle once a test has let a queued free run.
  Probe* a = nullptr;
  Probe* a1 = nullptr;
  Probe* b = nullptr;
  // root ── a ── a1
  //      └─ b
  explicit Fixture(bool a1_takes = false, bool b_takes = false, bool a_unhandled = false) {
    a = tree.root().add_child(std::make_unique<Probe>("a", j, false, a_unhandled));
    a1 = a->add_child(std::make_unique<Probe>("a1", j, a1_takes));
    b = tree.root().add_child(std::make_unique<Probe>("b", j, b_takes));
    // Drops the enter and ready lines, so a test sees just what it causes itself.
    j.clear();
  }
};

TEST(SceneTree, EnterAndReadyRunParentFirstThenReadyChildrenFirst) {
  std::vector<std::string> j;
  auto a = std::make_unique<Probe>("a", j);
  a->add_child(std::make_unique<Probe>("a1", j));  // outside a tree: nothing yet
  EXPECT_TRUE(j.empty());
  SceneTree tree;
  // The whole subtree joins here: enter goes down from a to a1, then ready comes back up from a1
  // to a.
  tree.root().add_child(std::move(a));
  EXPECT_EQ(j, (std::vector<std::string>{"enter a", "enter a1", "ready a1", "ready a"}));
}

TEST(SceneTree, ProcessAndDrawWalkInTreeOrder) {
  Fixture f;
  f.tree.process(0.016);
  EXPECT_EQ(f.j, (std::vector<std::string>{"process a", "process a1", "process b"}));
}

TEST(SceneTree, DrawWalksInTreeOrderEndingEachNodeAfterItsChildren) {
  Image image(4, 4);
  Canvas canvas(image);
  Fixture f;
  f.tree.draw(canvas);
  EXPECT_EQ(f.j, (std::vector<std::string>{"draw a", "draw a1", "end a1", "end a", "draw b", "end b"}));
  Fixture hidden;
  hidden.a->set_visible(false);
  // Hiding a also skips a1 and both of their end calls, so no end appears without its draw.
  hidden.tree.draw(canvas);
  EXPECT_EQ(hidden.j, (std::vector<std::string>{"draw b", "end b"}));
}

TEST(SceneTree, InputGoesTopMostFirstThenUnhandledTheSameWay) {
  struct Case {
    const char* what;
    bool a1_takes, b_takes, a_unhandled;
    std::vector<std::string> want;
  } cases[] = {
      {"nobody takes it",
       false,
       false,
       false,
       {"input b", "input a1", "input a", "unhandled b", "unhandled a1", "unhandled a"}},
      {"the top-most control takes it", false, true, false, {"input b"}},
      {"a lower control takes it", true, false, false, {"input b", "input a1"}},
      {"a node takes the unhandled event",
       false,
       false,
       true,
       {"input b", "input a1", "input a", "unhandled b", "unhandled a1", "unhandled a"}},
  };
  // Input runs against the drawing order: b is drawn last and asked first, and a1 is asked before
  // its parent a. Once a node takes the event the walk stops and the unhandled round is skipped,
  // so with b taking it the journal holds one line.
  for (const Case& c : cases) {
    Fixture f(c.a1_takes, c.b_takes, c.a_unhandled);
    f.tree.dispatch(key(Key::Space));
    // The root (a plain node) hears it last and takes nothing.
    EXPECT_EQ(f.j, c.want) << c.what;
  }
}

TEST(SceneTree, HiddenNodesNeitherDrawNorHearInput) {
  Fixture f;
  f.a->set_visible(false);
  // The flag of a1 itself was never changed; the answer comes from its hidden parent.
  EXPECT_FALSE(f.a1->visible_in_tree());
  f.tree.dispatch(key(Key::Space));
  EXPECT_EQ(f.j, (std::vector<std::string>{"input b", "unhandled b"}));
}

TEST(SceneTree, FocusReachesEveryNodeAndNoInputHandler) {
  Fixture f;
  f.a->set_visible(false);  // hidden nodes still hear focus
  InputEvent e;
  e.type = EventType::FocusLost;
  f.tree.dispatch(e);
  // Focus goes parent first, the reverse of input, and the missing input lines show that the two
  // walks are separate.
  EXPECT_EQ(f.j, (std::vector<std::string>{"focus- a", "focus- a1", "focus- b"}));
}

TEST(SceneTree, PauseModesDecideWhoProcesses) {
  struct Case {
    PauseMode a, a1;
    bool paused;
    std::vector<std::string> want;
  } cases[] = {
      {PauseMode::Inherit, PauseMode::Inherit, false, {"process a", "process a1", "process b"}},
      {PauseMode::Inherit, PauseMode::Inherit, true, {}},
      {PauseMode::Always, PauseMode::Inherit, true, {"process a", "process a1"}},
      {PauseMode::Always, PauseMode::Pausable, true, {"process a"}},
      {PauseMode::Pausable, PauseMode::Always, true, {"process a1"}},
  };
  // While paused, Inherit follows the parent, so a1 runs under an Always a, but Pausable stops it
  // there. A stopped parent does not end the walk: a1 set to Always still runs under a Pausable a.
  for (const Case& c : cases) {
    Fixture f;
    f.a->pause_mode = c.a;
    f.a1->pause_mode = c.a1;
    f.tree.set_paused(c.paused);
    f.tree.process(0.016);
    EXPECT_EQ(f.j, c.want);
  }
}

TEST(SceneTree, DeferredCallsRunAfterProcessingIncludingOnesTheyDefer) {
  Fixture f;
  f.a->call_deferred([&] {
    f.j.push_back("deferred 1");
    // Queued while the queue is being run, and still expected within the same process call.
    f.tree.call_deferred([&] { f.j.push_back("deferred 2"); });
  });
  f.tree.process(0.016);
  EXPECT_EQ(f.j,
            (std::vector<std::string>{"process a", "process a1", "process b", "deferred 1", "deferred 2"}));
  f.j.clear();
  f.tree.process(0.016);
  EXPECT_EQ(f.j.size(), 3u);  // they ran once
}

TEST(SceneTree, QueuedFreesHappenAtTheEndOfTheFrame) {
  Fixture f;
  f.a->queue_free();
  EXPECT_EQ(f.j, std::vector<std::string>{});
  f.tree.process(0.016);
  // A queued node is still processed in its last frame. Exits run children first while both nodes
  // are alive, then the destructors run parent first.
  EXPECT_EQ(f.j, (std::vector<std::string>{"process a", "process a1", "process b", "exit a1", "exit a",
                                           "free a", "free a1"}));
  EXPECT_EQ(f.tree.root().children().size(), 1u);
}

TEST(SceneTree, FreeingAParentAndItsChildInOneFrameFreesEachOnce) {
  // Freeing a also destroys a1, which has its own place in the queue, so both queueing orders are
  // tried.
  for (bool parent_first : {true, false}) {
    Fixture f;
    if (parent_first) {
      f.a->queue_free();
      f.a1->queue_free();
    } else {
      f.a1->queue_free();
      f.a->queue_free();
    }
    f.a->queue_free();  // twice is once
    f.tree.process(0.016);
    int frees = 0;
    // The search from position 0 matches just the prefix, and each match adds 1.
    for (const auto& line : f.j) frees += line.rfind("free ", 0) == 0;
    EXPECT_EQ(frees, 2) << (parent_first ? "parent first" : "child first");
    EXPECT_EQ(f.tree.root().children().size(), 1u);
  }
}

TEST(SceneTree, ARemovedNodeLeavesTheFreeQueue) {
  Fixture f;
  f.b->queue_free();
  // Ownership passes to the caller. Being declared after the fixture, kept is destroyed first,
  // while the journal its destructor writes to still exists.
  std::unique_ptr<Node> kept = f.tree.root().remove_child(f.b);
  ASSERT_NE(kept, nullptr);
  f.tree.process(0.016);  // must not touch b again
  EXPECT_FALSE(kept->inside_tree());
  EXPECT_EQ(f.tree.root().remove_child(kept.get()), nullptr);  // not a child any more
}

TEST(SceneTree, KeyStateFollowsPressAndRelease) {
  SceneTree tree;
  InputEvent down = key(Key::W);
  tree.dispatch(down);
  EXPECT_TRUE(tree.keys().held(Key::W));
  InputEvent up = down;
  up.type = EventType::KeyUp;
  tree.dispatch(up);
  EXPECT_FALSE(tree.keys().held(Key::W));
}

TEST(Signal, EmitsInOrderAndSurvivesChangesWhileEmitting) {
  Signal<int> s;
  std::vector<std::string> got;
  // Declared ahead of the slot, which captures it by reference and reads it during emit, after
  // connect has filled it in.
  int second = 0;
  s.connect([&](int v) { got.push_back("one " + std::to_string(v)); });
  second = s.connect([&](int v) {
    got.push_back("two " + std::to_string(v));
    s.disconnect(second);  // a slot may drop itself
    // Still uses the captures after the slot has disconnected itself, so its callable must live
    // until it returns. The new slot already hears the current value, hence "three 1"; the second
    // emit adds no further slot because this one is gone.
    s.connect([&](int w) { got.push_back("three " + std::to_string(w)); });
  });
  s.emit(1);
  EXPECT_EQ(got, (std::vector<std::string>{"one 1", "two 1", "three 1"}));
  got.clear();
  s.emit(2);
  EXPECT_EQ(got, (std::vector<std::string>{"one 2", "three 2"}));
  s.disconnect_all();
  EXPECT_FALSE(s.connected());
}

}  // namespace
}  // namespace zint
