#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Node.h"

namespace engine {
class Template;
}

// Keeps every scene object that is no longer in use, inactive under its own node and grouped
// by name, and hands such an object out again before making a new one from a template.
class ObjectPool : public engine::Component {
 public:
  static inline ObjectPool* instance = nullptr;

  // Free objects by name, oldest first.
  std::map<std::string, std::deque<engine::Ref<engine::Node>>> pool;

  // The template at "Prefabs/" + key.
  engine::Node* CreateObject(const std::string& key, engine::Vec3 position, engine::Node* parent);
  engine::Node* CreateObject(const std::string& key, const std::shared_ptr<const engine::Template>& tpl,
                             engine::Vec3 position, engine::Node* parent);
  // Items sit low in their tile, a little off centre; null when no such item template exists.
  engine::Node* CreateNormalItem(const std::string& key, engine::Node* parent);
  engine::Node* CreateRareItem(const std::string& key, engine::Node* parent);
  engine::Node* ReturnObject(engine::Node* obj);

  // How many free objects of a name wait in the pool.
  int FreeCount(const std::string& key) const;

  static constexpr float kItemY = -0.85f;
  static constexpr float kItemSpread = 0.21f;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  using Maker = std::function<engine::Node*(engine::Node* parent)>;
  // make is only called (and may be empty) when no free object of the name waits.
  engine::Node* Take(const std::string& key, engine::Node* parent, engine::Vec3 position, const Maker& make);
  engine::Node* TakeItem(const std::string& key, engine::Node* parent,
                         const std::shared_ptr<const engine::Template>& tpl);
};
