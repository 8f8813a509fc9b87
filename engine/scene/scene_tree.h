#pragma once
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/vec2.h"
#include "engine/input/events.h"
#include "engine/scene/node.h"

namespace zint {

class Canvas;

// Owns the root node and runs the frame:
//   1. each event: held keys updated; focus events go to every node's
//      focus_changed; others go to input() top-most first, then to
//      unhandled_input() the same way, until one returns true;
//   2. process(dt) over the tree in tree order, honouring pause modes;
//   3. deferred calls and queued frees.
// draw() then walks visible nodes in tree order, each node's draw_end after
// its children.
class SceneTree {
 public:
  SceneTree();
  ~SceneTree();
  SceneTree(const SceneTree&) = delete;
  SceneTree& operator=(const SceneTree&) = delete;

  Node& root() { return *_root; }

  void frame(double dt, std::span<const InputEvent> events);
  void dispatch(const InputEvent& e);  // step 1 for one event (hosts may call it directly)
  void process(double dt);             // steps 2 and 3
  void draw(Canvas& canvas);

  bool paused() const { return _paused; }
  void set_paused(bool p) { _paused = p; }

  // The size of the view the tree draws into, in view pixels.
  Vec2 view_size() const { return _view_size; }
  void set_view_size(Vec2 s) { _view_size = s; }

  const KeyState& keys() const { return _keys; }
  std::uint64_t frame_count() const { return _frames; }

  void call_deferred(std::function<void()> fn) { _deferred.push_back(std::move(fn)); }
  void queue_free(Node* n);

 private:
  friend class Node;
  void flush_deferred();
  void forget_free(Node* n);

  std::unique_ptr<Node> _root;
  bool _paused = false;
  Vec2 _view_size{360, 780};
  KeyState _keys;
  std::vector<std::function<void()>> _deferred;
  std::vector<Node*> _free_queue;
  std::uint64_t _frames = 0;
};

}  // namespace zint
