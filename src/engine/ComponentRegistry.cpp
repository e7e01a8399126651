/*
 * Maps component type names to factory functions in one process-wide table guarded by a
 * reader-writer lock. Registration and removal take the lock exclusively, while lookups share it.
 * Create only fetches the factory under the lock and runs it afterwards.
 */
#include "engine/ComponentRegistry.h"

#include <map>
#include <mutex>
#include <shared_mutex>

#include "engine/render/Camera.h"
#include "engine/Log.h"
#include "engine/render/SkeletonAnimation.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"


// Built-in types are registered by name here so that a template naming them works even when
// no code references the class directly.
namespace engine {
namespace {

struct Entry {
  // Lets RegisterFactory tell a harmless repeat from a clash between two classes.
  std::type_index type;
  ComponentRegistry::Factory make;
};

// Written at start-up on the main thread, read by the scene loader's thread as well.
struct Table {
  std::shared_mutex mutex;
  std::map<std::string, Entry, std::less<>> entries;
};

// A function-local static is built on first use, so registrars running during static
// initialisation in other source files find a ready table whatever their order.
Table& Types() {
  static Table table;
  return table;
}

}  // namespace

bool ComponentRegistry::RegisterFactory(std::string_view name, std::type_index type, Factory make) {
  Table& t = Types();
  std::unique_lock lock(t.mutex);
  auto it = t.entries.find(name);
  if (it != t.entries.end()) {
    if (it->second.type == type) return true;
    // Released first so that logging does not run while other threads wait for the table.
    lock.unlock();
    Log::Error("component type name {} is already taken by another class", name);
    return false;
  }
  t.entries.emplace(std::string(name), Entry{type, make});
  return true;
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
  // The pointer is copied out so the component's constructor runs unlocked: it may use the
  // registry itself, and a slow one does not hold up a registration.
  Factory make = nullptr;
  {
    Table& t = Types();
    std::shared_lock lock(t.mutex);
    auto it = t.entries.find(name);
    if (it == t.entries.end()) return nullptr;
    make = it->second.make;
  }
  return make();
}

bool ComponentRegistry::Has(std::string_view name) {
  Table& t = Types();
  std::shared_lock lock(t.mutex);
  return t.entries.find(name) != t.entries.end();
}

// Returns a copy in the map's order, sorted by name, which stays valid when the table changes
// later.
std::vector<std::string> ComponentRegistry::Names() {
  Table& t = Types();
  std::shared_lock lock(t.mutex);
  std::vector<std::string> out;
  for (const auto& [name, entry] : t.entries) out.push_back(name);
  return out;
}

// An unknown name is ignored. Components already created are unaffected, as the table holds only
// factories.
void ComponentRegistry::Unregister(std::string_view name) {
  Table& t = Types();
  std::unique_lock lock(t.mutex);
  auto it = t.entries.find(name);
  if (it != t.entries.end()) t.entries.erase(it);
}

// Repeated calls change nothing, because RegisterFactory accepts the same type under the same
// name.
void ComponentRegistry::RegisterBuiltins() {
  Register<SpriteRenderer>("SpriteRenderer");
  Register<Camera>("Camera");
  Register<SkeletonAnimation>("SkeletonAnimation");
  Register<RectTransform>("RectTransform");
  Register<Canvas>("Canvas");
  Register<Image>("Image");
  Register<Text>("Text");
  Register<Button>("Button");
  Register<CanvasGroup>("CanvasGroup");
}

}  // namespace engine
