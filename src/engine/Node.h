#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Math.h"

namespace engine {

class Component;
class Node;
class World;

// A weak handle: empty once the node (or component) it names has been destroyed.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(T* p);  // NOLINT: handles are made freely from pointers
  T* get() const { return alive_ && *alive_ ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }

 private:
  std::shared_ptr<bool> alive_;
  T* ptr_ = nullptr;
};

// A node of the scene tree: name, parent, ordered children, active flag, local transform
// (position, Euler rotation in degrees, scale) and components.
class Node {
 public:
  explicit Node(std::string name = "Node");
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  Node* parent() const { return parent_; }
  World* world() const;

  // Children.
  int ChildCount() const { return static_cast<int>(children_.size()); }
  Node* GetChild(int i) const;
  // Slash-separated path of child names below this node ("a/b/c"); first match at each level.
  Node* Find(std::string_view path) const;
  // Depth-first search of the whole subtree by name.
  Node* FindDeep(std::string_view name) const;
  int SiblingIndex() const;
  void SetSiblingIndex(int i);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  // Takes ownership of a detached node and appends it.
  Node* AddChild(std::unique_ptr<Node> child, bool keep_world = false);
  // Creates an empty child.
  Node* CreateChild(std::string name);
  // Moves this node under p (nullptr is not allowed: roots belong to a World).
  void SetParent(Node* p, bool keep_world = false);
  // Detaches the node from its parent and hands ownership to the caller.
  std::unique_ptr<Node> Detach();
  // Full path from the root, for log lines.
  std::string Path() const;

  // Activation.
  bool activeSelf() const { return active_self_; }
  bool activeInHierarchy() const { return active_in_hierarchy_; }
  void SetActive(bool on);

  // Transform, local.
  Vec3 localPosition() const { return local_position_; }
  Vec3 localEulerAngles() const { return local_rotation_; }
  Vec3 localScale() const { return local_scale_; }
  void SetLocalPosition(Vec3 p) { local_position_ = p; }
  void SetLocalEulerAngles(Vec3 r) { local_rotation_ = r; }
  void SetLocalScale(Vec3 s) { local_scale_ = s; }
  // Transform, world (2D: rotation about z, scale in x and y).
  Vec3 position() const;
  void SetPosition(Vec3 p);
  float worldRotationZ() const;
  Vec2 lossyScale() const;
  // Maps a point from this node's local space into world space and back.
  Vec2 TransformPoint(Vec2 local) const;
  Vec2 InverseTransformPoint(Vec2 world) const;

  // Components.
  template <typename T, typename... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AttachComponent(std::move(c));
    return raw;
  }
  Component* AttachComponent(std::unique_ptr<Component> c);
  template <typename T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <typename T>
  T* GetComponentInChildren() const {
    if (auto* t = GetComponent<T>()) return t;
    for (const auto& ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>()) return t;
    return nullptr;
  }
  template <typename T>
  T* GetComponentInParent() const {
    for (const Node* n = this; n; n = n->parent_)
      if (auto* t = n->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Destruction happens at the end of the frame; until then the node keeps working but is
  // marked. Destroying a root or a node outside any world deletes it at once when safe.
  static void Destroy(Node* node);
  bool IsDestroyed() const { return destroyed_; }

  // Survives World::ReplaceScene (only meaningful for roots; a child is first made a root).
  void DontDestroyOnLoad();
  bool persistent() const { return persistent_; }

  const std::shared_ptr<bool>& AliveToken() const { return alive_; }

  // Routines owned by this node (kept as a count so deactivation skips the scan when 0).
  int routine_count = 0;

 private:
  friend class World;
  friend class Component;

  void UpdateActiveInHierarchy(bool parent_active, bool notify);
  void RunAwakeAndEnable();
  void RunDisable();
  void SetWorldRecursive(World* w);
  void MarkDestroyed();

  std::string name_;
  Node* parent_ = nullptr;
  World* world_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool active_self_ = true;
  bool active_in_hierarchy_ = false;
  bool destroyed_ = false;
  bool persistent_ = false;
  Vec3 local_position_{};
  Vec3 local_rotation_{};
  Vec3 local_scale_ = Vec3::One();
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

template <typename T>
Ref<T>::Ref(T* p) : ptr_(p) {
  if (p) alive_ = p->AliveToken();
}

}  // namespace engine
