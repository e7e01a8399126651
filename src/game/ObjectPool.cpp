/*
 * Recycles scene nodes by name. ReturnObject parks a node, switched off, under the pool and queues
 * it under its name; the Create functions all end in Take, which revives the oldest live node of
 * that queue or else calls a maker that instantiates a template. The name is the key in both
 * directions, so a node renamed while in use goes back to a different queue.
 */
#include "game/ObjectPool.h"

#include <algorithm>
#include <vector>

#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "engine/Tween.h"
#include "game/DigHost.h"

void ObjectPool::Awake() { instance = this; }

void ObjectPool::Start() {
  // Objects placed under the pool in the scene are handed out before any new one is made.
  Invoke(0.5f, [this] {
    // Walks a copy of the child list, since ReturnObject calls SetParent on each node and could
    // change the order being indexed.
    std::vector<engine::Node*> placed;
    for (int i = 0; i < node()->ChildCount(); ++i) placed.push_back(node()->GetChild(i));
    for (engine::Node* n : placed) ReturnObject(n);
  });
}

void ObjectPool::OnDestroy() {
  // Another pool may have put itself here in its Awake; its pointer must survive.
  if (instance == this) instance = nullptr;
}

engine::Node* ObjectPool::Take(const std::string& key, engine::Node* parent, engine::Vec3 position, const Maker& make) {
  auto it = pool.find(key);
  if (it != pool.end()) {
    auto& free = it->second;
    while (!free.empty()) {
      engine::Node* obj = free.front().get();
      free.pop_front();
      // Nodes destroyed while they waited are dropped here, and the search goes on to the next
      // entry.
      if (obj == nullptr || obj->IsDestroyed()) continue;
      obj->SetParent(parent ? parent : node());
      obj->SetLocalPosition(position);
      obj->SetLocalEulerAngles({0, 0, 0});  // the parent's own rotation
      // Scale and component state are left as the last user set them, so callers that change those
      // must set them again.
      obj->SetActive(true);
      return obj;
    }
  }
  if (!make) return nullptr;
  engine::Node* obj = make(parent ? parent : node());
  if (obj == nullptr) return nullptr;
  obj->SetLocalPosition(position);
  // ReturnObject files a node by its name, so a new node has to carry the key to be found again.
  obj->SetName(key);
  return obj;
}

engine::Node* ObjectPool::CreateObject(const std::string& key, engine::Vec3 position, engine::Node* parent) {
  return Take(key, parent, position, [&key](engine::Node* p) -> engine::Node* {
    auto tpl = engine::Resources::LoadTemplate("Prefabs/" + key);
    return tpl ? tpl->Instantiate(p) : nullptr;
  });
}

engine::Node* ObjectPool::CreateObject(const std::string& key, const std::shared_ptr<const engine::Template>& tpl,
                                       engine::Vec3 position, engine::Node* parent) {
  return Take(key, parent, position, [&tpl, &key](engine::Node* p) -> engine::Node* {
    if (!tpl) {
      engine::Log::Error("ObjectPool: no template for {}", key);
      return nullptr;
    }
    return tpl->Instantiate(p);
  });
}

engine::Node* ObjectPool::TakeItem(const std::string& key, engine::Node* parent,
                                   const std::shared_ptr<const engine::Template>& tpl) {
  // Drawn before the pool is searched, so the random sequence does not depend on whether a node is
  // reused.
  const engine::Vec3 at(engine::Random::Range(-kItemSpread, kItemSpread), kItemY, 0);
  return Take(key, parent, at, [&tpl](engine::Node* p) { return tpl ? tpl->Instantiate(p) : nullptr; });
}

engine::Node* ObjectPool::CreateNormalItem(const std::string& key, engine::Node* parent) {
  return TakeItem(key, parent, DigHost::Get()->NormalItemTemplate(key));
}

engine::Node* ObjectPool::CreateRareItem(const std::string& key, engine::Node* parent) {
  return TakeItem(key, parent, DigHost::Get()->RareItemTemplate(key));
}

engine::Node* ObjectPool::ReturnObject(engine::Node* obj) {
  if (obj == nullptr) return nullptr;
  auto& free = pool[obj->name()];
  // A second return of the same object would hand it out twice later.
  const bool listed = std::any_of(free.begin(), free.end(), [obj](const auto& r) { return r.get() == obj; });
  obj->SetParent(node());
  // Tweens from the last use must not carry on into the next one.
  engine::tw::Kill(obj);
  if (!listed) free.emplace_back(obj);
  obj->SetActive(false);
  return obj;
}

int ObjectPool::FreeCount(const std::string& key) const {
  auto it = pool.find(key);
  if (it == pool.end()) return 0;
  // Entries whose node was destroyed stay queued until Take reaches them, so only live ones count.
  return static_cast<int>(std::count_if(it->second.begin(), it->second.end(), [](const auto& r) { return r.get(); }));
}
