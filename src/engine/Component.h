#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <string>

#include "engine/Node.h"
#include "engine/Routine.h"

namespace engine {

class TemplateContext;

// Behaviour attached to a node. The hooks run in this order over a component's life:
// Awake, OnEnable, Start (before its first Update), Update / LateUpdate each frame,
// OnDisable, OnDestroy. Nodes made or activated during a frame get their Start next frame.
class Component {
 public:
  virtual ~Component();

  Node* node() const { return node_; }
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const { return enabled_ && node_ && node_->activeInHierarchy() && !destroyed_; }

  // Called once, when the node is first active in the hierarchy after the component is attached.
  virtual void Awake() {}
  // Called each time the component becomes active and enabled.
  virtual void OnEnable() {}
  // Called once, before the component's first Update.
  virtual void Start() {}
  // Called every frame while active and enabled.
  virtual void Update() {}
  // Called every frame after every Update, the routines and the tweens.
  virtual void LateUpdate() {}
  // Called each time the component stops being active and enabled.
  virtual void OnDisable() {}
  // Called once, when the component or its node is destroyed (end of frame).
  virtual void OnDestroy() {}

  // Called on every live component when the window gains (true) or loses (false) the focus,
  // between frames.
  virtual void OnApplicationFocus(bool hasFocus) {}

  // A host callback or a message sent by node name; true when this component handled it.
  virtual bool OnMessage(const std::string& method, const std::string& arg) { return false; }

  // Reads the component's fields from a template; ctx resolves sprites and node references.
  virtual void Load(const nlohmann::json& fields, TemplateContext& ctx) {}

  // Routines belong to the node: they stop when it is deactivated or destroyed.
  RoutineHandle StartCoroutine(Routine r);
  void StopCoroutine(RoutineHandle& h);
  void StopAllCoroutines();
  // Calls fn after the given seconds of game time, unless the node goes away first.
  RoutineHandle Invoke(float seconds, std::function<void()> fn);

  const std::shared_ptr<bool>& AliveToken() const { return alive_; }
  bool IsDestroyed() const { return destroyed_; }
  // Destroys just this component at the end of the frame.
  static void Destroy(Component* c);

 private:
  friend class Node;
  friend class World;

  Node* node_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;  // OnEnable has run without a matching OnDisable
  bool destroyed_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace engine
