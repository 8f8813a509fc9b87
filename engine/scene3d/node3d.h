#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene3d/math3d.h"
#include "engine/scene3d/mesh.h"

namespace zint::scene3d {

class Scene3D;

// A node of a 3D scene: data only (nothing here draws). Its local transform
// is T · R · S of `position`, `rotation` and `scale`, where the rotation is
// Euler angles in radians applied in the fixed order R = Ry · Rx · Rz (roll
// about z first, then pitch about x, then yaw about y; see Mat3::euler).
// Children are owned and inherit the parent's world transform.
class Node3D {
 public:
  explicit Node3D(std::string name = {}) : name(std::move(name)) {}
  virtual ~Node3D() = default;
  Node3D(const Node3D&) = delete;
  Node3D& operator=(const Node3D&) = delete;

  std::string name;
  Vec3 position;
  Vec3 rotation;
  Vec3 scale{1.0, 1.0, 1.0};
  bool visible = true;

  // Adds a child; it joins the scene at once when this node is in one.
  template <class T>
  T* add_child(std::unique_ptr<T> child) {
    T* raw = child.get();
    adopt(std::unique_ptr<Node3D>(std::move(child)));
    return raw;
  }

  Node3D* parent() const { return _parent; }
  const std::vector<std::unique_ptr<Node3D>>& children() const { return _children; }
  bool in_scene() const { return _in_scene; }
  // Visible itself and through every ancestor.
  bool visible_in_tree() const;

  Transform3 local_transform() const { return Transform3::trs(position, rotation, scale); }
  Transform3 world_transform() const;

  // The first descendant (depth first, this node included) of that name.
  Node3D* find(std::string_view name);

  // ---- hooks
  // Once, when the node joins a scene (before its children do).
  virtual void enter_scene() {}
  // Every step of the scene, in tree order; dt in seconds.
  virtual void process(double /*dt*/) {}

 private:
  friend class Scene3D;
  void adopt(std::unique_ptr<Node3D> child);
  void propagate_enter();
  void propagate_process(double dt);

  Node3D* _parent = nullptr;
  bool _in_scene = false;
  std::vector<std::unique_ptr<Node3D>> _children;
};

// A node showing a mesh with a material. The material is shared, so a
// change made to it (an emission that pulses) shows on the next picture.
class MeshInstance3D : public Node3D {
 public:
  MeshInstance3D(std::string name, std::shared_ptr<const Mesh> mesh, std::shared_ptr<Material> material)
      : Node3D(std::move(name)), mesh(std::move(mesh)), material(std::move(material)) {}
  std::shared_ptr<const Mesh> mesh;
  std::shared_ptr<Material> material;
};

// A sphere collision shape, centred on its node.
class CollisionShape3D : public Node3D {
 public:
  CollisionShape3D(std::string name, double radius) : Node3D(std::move(name)), radius(radius) {}
  double radius;
};

// The root of a character: a body that carries its collision shape as a
// child. Nothing moves it yet; a scene that does sets `position`.
class CharacterBody3D : public Node3D {
 public:
  using Node3D::Node3D;
  // The first collision shape among the children, or null.
  const CollisionShape3D* collision_shape() const;
};

// Owns a tree of nodes: adding one makes it (and its subtree) join the
// scene; `step` runs every node's process in tree order.
class Scene3D {
 public:
  Scene3D() : _root(std::make_unique<Node3D>("root")) { _root->_in_scene = true; }
  template <class T>
  T* add(std::unique_ptr<T> node) {
    return _root->add_child(std::move(node));
  }
  void step(double dt) { _root->propagate_process(dt); }
  Node3D& root() { return *_root; }
  const Node3D& root() const { return *_root; }

 private:
  std::unique_ptr<Node3D> _root;
};

}  // namespace zint::scene3d
