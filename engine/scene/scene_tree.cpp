#include "engine/scene/scene_tree.h"

#include <algorithm>

namespace zint {
namespace {

template <class F>
bool route_reverse(Node& n, F&& f) {
  if (!n.visible()) return false;
  // Top-most first: the last child draws on top, so it hears input first.
  for (std::size_t i = n.children().size(); i-- > 0;)
    if (route_reverse(*n.children()[i], f)) return true;
  return f(n);
}

void broadcast_focus(Node& n, bool focused) {
  n.focus_changed(focused);
  for (std::size_t i = 0; i < n.children().size(); ++i) broadcast_focus(*n.children()[i], focused);
}

void process_tree(Node& n, double dt) {
  if (n.can_process()) n.process(dt);
  // Children may be added while we walk: re-read the size.
  for (std::size_t i = 0; i < n.children().size(); ++i) process_tree(*n.children()[i], dt);
}

void draw_tree(Node& n, Canvas& c) {
  if (!n.visible()) return;
  n.draw(c);
  for (std::size_t i = 0; i < n.children().size(); ++i) draw_tree(*n.children()[i], c);
  n.draw_end(c);
}

}  // namespace

SceneTree::SceneTree() : _root(std::make_unique<Node>("root")) { _root->propagate_enter(this); }

SceneTree::~SceneTree() {
  _deferred.clear();
  _free_queue.clear();
  if (_root) _root->propagate_exit();
}

void SceneTree::dispatch(const InputEvent& e) {
  _keys.apply(e);
  if (e.is_focus()) {
    broadcast_focus(*_root, e.type == EventType::FocusGained);
    return;
  }
  if (route_reverse(*_root, [&](Node& n) { return n.input(e); })) return;
  route_reverse(*_root, [&](Node& n) { return n.unhandled_input(e); });
}

void SceneTree::process(double dt) {
  process_tree(*_root, dt);
  flush_deferred();
  ++_frames;
}

void SceneTree::frame(double dt, std::span<const InputEvent> events) {
  for (const InputEvent& e : events) dispatch(e);
  process(dt);
}

void SceneTree::draw(Canvas& canvas) { draw_tree(*_root, canvas); }

void SceneTree::flush_deferred() {
  // Deferred calls may defer more; those run in the same flush.
  for (std::size_t i = 0; i < _deferred.size(); ++i) {
    auto fn = std::move(_deferred[i]);
    if (fn) fn();
  }
  _deferred.clear();
  // Removing a node drops its whole subtree from the queue (forget_free), so
  // take one entry at a time from the front.
  while (!_free_queue.empty()) {
    Node* n = _free_queue.front();
    _free_queue.erase(_free_queue.begin());
    if (Node* p = n->parent()) p->remove_child(n);  // the returned owner frees it
  }
}

void SceneTree::queue_free(Node* n) {
  if (!n || n == _root.get()) return;
  if (std::find(_free_queue.begin(), _free_queue.end(), n) == _free_queue.end()) _free_queue.push_back(n);
}

void SceneTree::forget_free(Node* n) {
  _free_queue.erase(std::remove(_free_queue.begin(), _free_queue.end(), n), _free_queue.end());
}

}  // namespace zint
