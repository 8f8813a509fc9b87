/*
 * Walks the 3D node tree: visibility and world transforms are worked out upward through the
 * parents on each call, with nothing cached, while entering a scene and processing go down, parent
 * before children. A node adopted into a live scene enters at once with its subtree.
 */
#include "engine/scene3d/node3d.h"

namespace zint::scene3d {

bool Node3D::visible_in_tree() const {
  for (const Node3D* n = this; n; n = n->_parent)
    if (!n->visible) return false;
  return true;
}

Transform3 Node3D::world_transform() const {
  Transform3 t = local_transform();
  // Parents multiply from the left, so a point passes through the nearest parent first and the
  // topmost last.
  for (const Node3D* p = _parent; p; p = p->_parent) t = p->local_transform() * t;
  return t;
}

Node3D* Node3D::find(std::string_view wanted) {
  if (name == wanted) return this;
  for (auto& c : _children)
    if (Node3D* hit = c->find(wanted)) return hit;
  return nullptr;
}

void Node3D::adopt(std::unique_ptr<Node3D> child) {
  if (!child) return;
  child->_parent = this;
  Node3D* raw = child.get();
  _children.push_back(std::move(child));
  if (_in_scene) raw->propagate_enter();
}

void Node3D::propagate_enter() {
  if (_in_scene) return;
  // Set before the hook, so that children added there enter through adopt; the loop below meets
  // them again and the check above turns them back.
  _in_scene = true;
  enter_scene();
  // Children added by enter_scene() have joined already; the index loop
  // also survives the list growing.
  for (std::size_t i = 0; i < _children.size(); ++i) _children[i]->propagate_enter();
}

void Node3D::propagate_process(double dt) {
  process(dt);
  for (std::size_t i = 0; i < _children.size(); ++i) _children[i]->propagate_process(dt);
}

const CollisionShape3D* CharacterBody3D::collision_shape() const {
  for (const auto& c : children())
    if (const auto* s = dynamic_cast<const CollisionShape3D*>(c.get())) return s;
  return nullptr;
}

}  // namespace zint::scene3d
