#include "engine/scene/node.h"

#include <algorithm>

#include "engine/scene/scene_tree.h"

namespace zint {

Node::~Node() {
  // Children go first, in reverse order, while the parent is still whole.
  while (!_children.empty()) _children.pop_back();
}

void Node::adopt(std::unique_ptr<Node> child) {
  if (!child) return;
  if (child->_parent) {
    // Moving a node between parents is not needed by the game; refuse quietly.
    return;
  }
  child->_parent = this;
  Node* raw = child.get();
  _children.push_back(std::move(child));
  if (_tree) raw->propagate_enter(_tree);
}

std::unique_ptr<Node> Node::remove_child(Node* child) {
  auto it = std::find_if(_children.begin(), _children.end(), [&](const auto& c) { return c.get() == child; });
  if (it == _children.end()) return nullptr;
  if (child->_tree) child->propagate_exit();
  std::unique_ptr<Node> out = std::move(*it);
  _children.erase(it);
  out->_parent = nullptr;
  return out;
}

void Node::move_child(Node* child, std::size_t index) {
  auto it = std::find_if(_children.begin(), _children.end(), [&](const auto& c) { return c.get() == child; });
  if (it == _children.end()) return;
  std::unique_ptr<Node> held = std::move(*it);
  _children.erase(it);
  _children.insert(_children.begin() + static_cast<std::ptrdiff_t>(std::min(index, _children.size())),
                   std::move(held));
}

void Node::queue_free() {
  if (_tree) _tree->queue_free(this);
}

void Node::propagate_enter(SceneTree* tree) {
  _tree = tree;
  enter_tree();
  for (std::size_t i = 0; i < _children.size(); ++i) _children[i]->propagate_enter(tree);
  if (!_was_ready) {
    _was_ready = true;
    ready();
  }
}

void Node::propagate_exit() {
  for (std::size_t i = _children.size(); i-- > 0;) _children[i]->propagate_exit();
  exit_tree();
  // A node leaving the tree (perhaps to be destroyed with its parent) must not
  // stay in the free queue as a dangling entry.
  _tree->forget_free(this);
  _tree = nullptr;
}

bool Node::visible_in_tree() const {
  for (const Node* n = this; n; n = n->_parent)
    if (!n->_visible) return false;
  return true;
}

bool Node::can_process() const {
  if (!_tree || !_tree->paused()) return true;
  for (const Node* n = this; n; n = n->_parent) {
    if (n->pause_mode == PauseMode::Always) return true;
    if (n->pause_mode == PauseMode::Pausable) return false;
  }
  return false;
}

void Node::call_deferred(std::function<void()> fn) {
  if (_tree) _tree->call_deferred(std::move(fn));
}

}  // namespace zint
