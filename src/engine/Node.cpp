/*
 * Nodes form a tree in which each parent owns its children, and a root in a world is owned by that
 * world. Moving, attaching or switching a node on or off leads to UpdateActiveInHierarchy, which
 * works out whether the node is really active and runs the component hooks on a change, then goes
 * down to the children. Transforms are stored locally, and world values are computed by walking up
 * the parents at each call. Changes to the tree's shape or activity call World::TreeChanged.
 */
#include "engine/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/World.h"

namespace engine {

Node::Node(std::string name) : name_(std::move(name)) {}

Node::~Node() {
  *alive_ = false;
  World::TreeChanged();
  // Children are destroyed first, while this node's components still exist.
  children_.clear();
  for (auto& c : components_) *c->alive_ = false;
}

World* Node::world() const { return world_; }

Node* Node::GetChild(int i) const {
  if (i < 0 || i >= ChildCount()) return nullptr;
  return children_[i].get();
}

// Each path part matches a direct child, and the first of several with the same name wins without
// backtracking. An empty path returns this node, and a trailing slash is ignored: "a/" finds the
// same node as "a".
Node* Node::Find(std::string_view path) const {
  const Node* cur = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Node* next = nullptr;
    for (const auto& ch : cur->children_)
      if (ch->name_ == part) {
        next = ch.get();
        break;
      }
    if (next == nullptr) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Node*>(cur);
}

// Depth first: a match deep under the first child beats a direct child further along. The node
// itself is not tested.
Node* Node::FindDeep(std::string_view name) const {
  for (const auto& ch : children_) {
    if (ch->name_ == name) return ch.get();
    if (Node* n = ch->FindDeep(name)) return n;
  }
  return nullptr;
}

int Node::SiblingIndex() const {
  if (parent_ == nullptr) return 0;
  const auto& v = parent_->children_;
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i].get() == this) return static_cast<int>(i);
  return 0;
}

void Node::SetSiblingIndex(int i) {
  if (parent_ == nullptr) return;
  auto& v = parent_->children_;
  const int from = SiblingIndex();
  i = std::clamp(i, 0, static_cast<int>(v.size()) - 1);
  if (from == i) return;
  auto self = std::move(v[from]);
  v.erase(v.begin() + from);
  // i is the final index, counted after the removal: moving A to 2 in A B C D gives B C A D.
  v.insert(v.begin() + i, std::move(self));
  World::TreeChanged();
}

void Node::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(parent_->ChildCount() - 1);
}
void Node::SetAsFirstSibling() { SetSiblingIndex(0); }

Node* Node::AddChild(std::unique_ptr<Node> child, bool keep_world) {
  Node* raw = child.get();
  // World values must be read before parent_ changes, since they are computed through it.
  const Vec3 wp = raw->position();
  const float wr = raw->worldRotationZ();
  const Vec2 ws = raw->lossyScale();
  raw->parent_ = this;
  children_.push_back(std::move(child));
  World::TreeChanged();
  if (keep_world) {
    raw->SetPosition(wp);
    raw->local_rotation_.z = wr - worldRotationZ();
    const Vec2 ps = lossyScale();
    // Dividing by the new parent's scale keeps the size: world scale 1 under a parent of scale 2
    // becomes local 0.5. A zero parent scale cannot be divided out, so the world scale is stored
    // as is.
    raw->local_scale_.x = ps.x != 0 ? ws.x / ps.x : ws.x;
    raw->local_scale_.y = ps.y != 0 ? ws.y / ps.y : ws.y;
  }
  // The world has to be set before the active update, which treats a node without a world as
  // inactive.
  raw->SetWorldRecursive(world_);
  raw->UpdateActiveInHierarchy(active_in_hierarchy_, true);
  return raw;
}

Node* Node::CreateChild(std::string name) { return AddChild(std::make_unique<Node>(std::move(name))); }

void Node::SetParent(Node* p, bool keep_world) {
  if (p == nullptr || p == parent_) return;
  // The walk starts at p itself, so making a node its own parent is refused too. A cycle would
  // make the upward walks endless.
  for (Node* a = p; a; a = a->parent_)
    if (a == this) {
      Log::Error("SetParent: {} cannot become a child of its own descendant", Path());
      return;
    }
  std::unique_ptr<Node> self;
  if (parent_) {
    auto& v = parent_->children_;
    auto it = std::find_if(v.begin(), v.end(), [this](auto& c) { return c.get() == this; });
    self = std::move(*it);
    v.erase(it);
  } else if (world_) {
    auto& v = world_->roots_;
    auto it = std::find_if(v.begin(), v.end(), [this](auto& c) { return c.get() == this; });
    if (it == v.end()) return;
    self = std::move(*it);
    v.erase(it);
  } else {
    Log::Error("SetParent: {} has no owner to move from", name_);
    return;
  }
  // parent_ still names the old parent here, so AddChild reads the true world transform.
  p->AddChild(std::move(self), keep_world);
}

// Ownership passes to the caller; the result is null if no owner held the node.
std::unique_ptr<Node> Node::Detach() {
  std::unique_ptr<Node> self;
  if (parent_) {
    auto& v = parent_->children_;
    auto it = std::find_if(v.begin(), v.end(), [this](auto& c) { return c.get() == this; });
    self = std::move(*it);
    v.erase(it);
  } else if (world_) {
    auto& v = world_->roots_;
    auto it = std::find_if(v.begin(), v.end(), [this](auto& c) { return c.get() == this; });
    if (it != v.end()) {
      self = std::move(*it);
      v.erase(it);
    }
  }
  parent_ = nullptr;
  World::TreeChanged();
  // Deactivation runs while world_ is still set, so OnDisable hooks can use the world and running
  // routines are stopped in it.
  UpdateActiveInHierarchy(false, true);
  SetWorldRecursive(nullptr);
  return self;
}

std::string Node::Path() const {
  return parent_ ? parent_->Path() + "/" + name_ : name_;
}

void Node::SetActive(bool on) {
  if (active_self_ == on) return;
  active_self_ = on;
  // A root has no parent to ask, so being in a world counts as an active parent.
  const bool parent_active = parent_ ? parent_->active_in_hierarchy_ : world_ != nullptr;
  UpdateActiveInHierarchy(parent_active, true);
}

void Node::UpdateActiveInHierarchy(bool parent_active, bool notify) {
  const bool now = parent_active && active_self_ && world_ != nullptr;
  // Stopping here also skips the subtree, whose state depends on this node only through this flag.
  if (now == active_in_hierarchy_) return;
  active_in_hierarchy_ = now;
  World::TreeChanged();
  if (now) {
    if (notify) RunAwakeAndEnable();
  } else {
    if (notify) RunDisable();
    if (world_ && routine_count > 0) world_->StopRoutines(this);
  }
  // Hooks above may add or remove children: walk a snapshot, skipping any that left.
  std::vector<Node*> kids;
  kids.reserve(children_.size());
  for (auto& c : children_) kids.push_back(c.get());
  for (Node* k : kids) {
    if (k->parent_ != this) continue;
    // Passes the current flag rather than now, because a hook may have switched this node again.
    k->UpdateActiveInHierarchy(active_in_hierarchy_, notify);
  }
}

// Awake and OnEnable run back to back for each component, so the first is enabled before the
// second awakes. Each flag is set before its hook, which keeps a nested activation from running
// the hook twice. The index loop also reaches components added by a hook.
void Node::RunAwakeAndEnable() {
  World::TreeChanged();
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->destroyed_) continue;
    if (!c->awoken_) {
      c->awoken_ = true;
      c->Awake();
    }
    // Awake may have deactivated the node.
    if (!active_in_hierarchy_) return;
    if (c->enabled_ && !c->live_ && !c->destroyed_) {
      c->live_ = true;
      c->OnEnable();
    }
  }
}

void Node::RunDisable() {
  World::TreeChanged();
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    // Only components that got OnEnable get OnDisable, which keeps the two paired.
    if (c->live_) {
      c->live_ = false;
      c->OnDisable();
    }
  }
}

void Node::SetWorldRecursive(World* w) {
  world_ = w;
  for (auto& c : children_) c->SetWorldRecursive(w);
}

Component* Node::AttachComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->node_ = this;
  components_.push_back(std::move(c));
  World::TreeChanged();
  // On an inactive node nothing runs yet: Awake waits for the first activation. The conditions are
  // tested again after Awake, which may have changed them.
  if (active_in_hierarchy_) {
    raw->awoken_ = true;
    raw->Awake();
    if (active_in_hierarchy_ && raw->enabled_ && !raw->destroyed_ && !raw->live_) {
      raw->live_ = true;
      raw->OnEnable();
    }
  }
  return raw;
}

void Node::MarkDestroyed() {
  destroyed_ = true;
  for (auto& c : children_) c->MarkDestroyed();
}

void Node::Destroy(Node* node) {
  if (node == nullptr || node->destroyed_) return;
  if (node->world_) {
    // Marking the whole subtree makes a later Destroy on any descendant return early, so it is not
    // scheduled separately.
    node->MarkDestroyed();
    node->world_->ScheduleDestroy(node);
    return;
  }
  // Outside any world nothing can be traversing it: delete now. A detached root belongs
  // to whoever holds it.
  if (node->parent_) {
    auto& v = node->parent_->children_;
    v.erase(std::remove_if(v.begin(), v.end(), [node](auto& c) { return c.get() == node; }), v.end());
  }
}

void Node::DontDestroyOnLoad() {
  if (parent_ && world_) {
    // Detach clears world_, so the pointer is kept for AddRoot. The local transform is carried
    // over unchanged, so the former parent's transform no longer applies.
    World* w = world_;
    auto self = Detach();
    Node* raw = w->AddRoot(std::move(self));
    raw->persistent_ = true;
    return;
  }
  persistent_ = true;
}

// Scales, rotates, then moves, and repeats in the parent. With scale 2, rotation 90 and position
// (10, 0), the point (1, 0) becomes (2, 0), (0, 2), then (10, 2).
Vec2 Node::TransformPoint(Vec2 p) const {
  const float r = local_rotation_.z * kDegToRad;
  const float c = std::cos(r), s = std::sin(r);
  Vec2 q{p.x * local_scale_.x, p.y * local_scale_.y};
  q = {q.x * c - q.y * s, q.x * s + q.y * c};
  q = q + local_position_.xy();
  return parent_ ? parent_->TransformPoint(q) : q;
}

// Undoes TransformPoint in reverse order, starting from the topmost ancestor. An axis with zero
// scale has no inverse and yields 0.
Vec2 Node::InverseTransformPoint(Vec2 w) const {
  Vec2 q = parent_ ? parent_->InverseTransformPoint(w) : w;
  q = q - local_position_.xy();
  const float r = -local_rotation_.z * kDegToRad;
  const float c = std::cos(r), s = std::sin(r);
  q = {q.x * c - q.y * s, q.x * s + q.y * c};
  q.x = local_scale_.x != 0 ? q.x / local_scale_.x : 0;
  q.y = local_scale_.y != 0 ? q.y / local_scale_.y : 0;
  return q;
}

Vec3 Node::position() const {
  if (!parent_) return local_position_;
  const Vec2 p = parent_->TransformPoint(local_position_.xy());
  // Depth simply adds up along the parents; scale and rotation do not affect it.
  return {p.x, p.y, parent_->position().z + local_position_.z};
}

void Node::SetPosition(Vec3 p) {
  if (!parent_) {
    local_position_ = p;
    return;
  }
  const Vec2 q = parent_->InverseTransformPoint(p.xy());
  local_position_ = {q.x, q.y, p.z - parent_->position().z};
}

float Node::worldRotationZ() const {
  // A plain sum that is not wrapped: 270 under 180 gives 450.
  return local_rotation_.z + (parent_ ? parent_->worldRotationZ() : 0.f);
}

// Multiplies axis by axis and ignores rotation, so it is only approximate for a rotated child
// under a parent with unequal x and y scale.
Vec2 Node::lossyScale() const {
  Vec2 s{local_scale_.x, local_scale_.y};
  if (parent_) {
    const Vec2 p = parent_->lossyScale();
    s = {s.x * p.x, s.y * p.y};
  }
  return s;
}

}  // namespace engine
