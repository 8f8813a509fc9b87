#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/events.h"

namespace zint {

class Canvas;
class SceneTree;

// Whether a node's process() runs while the tree is paused.
enum class PauseMode { Inherit, Pausable, Always };

// A node of the scene tree. Children are owned; a node knows its parent.
// The tree calls, in tree order: process(dt) every frame (when allowed by
// pause), draw(canvas) for visible nodes, and input routing (see SceneTree).
class Node {
 public:
  Node() = default;
  explicit Node(std::string name) : name(std::move(name)) {}
  virtual ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  std::string name;
  PauseMode pause_mode = PauseMode::Inherit;

  // Adds a child (enter_tree/ready run at once when this node is in a tree).
  template <class T>
  T* add_child(std::unique_ptr<T> child) {
    T* raw = child.get();
    adopt(std::unique_ptr<Node>(std::move(child)));
    return raw;
  }
  // Detaches and returns the child (exit_tree runs first); null if not a child.
  std::unique_ptr<Node> remove_child(Node* child);
  // Puts a child at `index` among its siblings (the end when past it): the
  // order children draw and are processed in. Nothing leaves or enters the tree.
  void move_child(Node* child, std::size_t index);
  // Removes the node from its parent at the end of the frame and frees it.
  void queue_free();

  Node* parent() const { return _parent; }
  const std::vector<std::unique_ptr<Node>>& children() const { return _children; }
  SceneTree* tree() const { return _tree; }
  bool inside_tree() const { return _tree != nullptr; }

  // Visibility applies to drawing and to input of the node and its children.
  bool visible() const { return _visible; }
  void set_visible(bool v) { _visible = v; }
  bool visible_in_tree() const;

  // Whether this node is a Control (ui): the layout and drawing of controls
  // pick them out of every child list every frame, cheaper this way than by
  // a dynamic_cast each.
  bool is_control() const { return _is_control; }

  // Whether process() runs now, given the tree's pause and the pause modes.
  bool can_process() const;

  // Runs `fn` after this frame's processing (on the same thread).
  void call_deferred(std::function<void()> fn);

  // ---- hooks
  virtual void enter_tree() {}
  virtual void ready() {}  // once, the first time the node enters a tree (children first)
  virtual void exit_tree() {}
  virtual void process(double /*dt*/) {}  // dt: the host's raw frame time
  virtual void draw(Canvas& /*canvas*/) {}
  // After this node's children drew (only when the node itself drew).
  virtual void draw_end(Canvas& /*canvas*/) {}
  // Controls take input first, top-most (last in tree order) first; return
  // true when handled. What none takes goes to unhandled_input the same way.
  virtual bool input(const InputEvent& /*e*/) { return false; }
  virtual bool unhandled_input(const InputEvent& /*e*/) { return false; }
  // Every node hears focus changes of the window or application.
  virtual void focus_changed(bool /*focused*/) {}

 private:
  friend class SceneTree;
  friend class Control;  // the one that sets _is_control
  void adopt(std::unique_ptr<Node> child);
  void propagate_enter(SceneTree* tree);
  void propagate_exit();

  Node* _parent = nullptr;
  SceneTree* _tree = nullptr;
  std::vector<std::unique_ptr<Node>> _children;
  bool _visible = true;
  bool _was_ready = false;
  bool _is_control = false;
};

}  // namespace zint
