#include "engine/ComponentRegistry.h"

#include <map>
#include <mutex>
#include <shared_mutex>

#include "engine/Log.h"

// Built-in types are registered by name here so that a template naming them works even when
// no code references the class directly. Each is picked up once its header is in the tree
// (engine/ or engine/ui/).
#if __has_include("engine/SpriteRenderer.h")
#include "engine/SpriteRenderer.h"
#define DELVORA_HAS_SPRITE_RENDERER 1
#elif __has_include("engine/ui/SpriteRenderer.h")
#include "engine/ui/SpriteRenderer.h"
#define DELVORA_HAS_SPRITE_RENDERER 1
#endif
#if __has_include("engine/Camera.h")
#include "engine/Camera.h"
#define DELVORA_HAS_CAMERA 1
#elif __has_include("engine/ui/Camera.h")
#include "engine/ui/Camera.h"
#define DELVORA_HAS_CAMERA 1
#endif
#if __has_include("engine/SkeletonAnimation.h")
#include "engine/SkeletonAnimation.h"
#define DELVORA_HAS_SKELETON_ANIMATION 1
#elif __has_include("engine/ui/SkeletonAnimation.h")
#include "engine/ui/SkeletonAnimation.h"
#define DELVORA_HAS_SKELETON_ANIMATION 1
#endif
#if __has_include("engine/RectTransform.h")
#include "engine/RectTransform.h"
#define DELVORA_HAS_RECT_TRANSFORM 1
#elif __has_include("engine/ui/RectTransform.h")
#include "engine/ui/RectTransform.h"
#define DELVORA_HAS_RECT_TRANSFORM 1
#endif
#if __has_include("engine/Canvas.h")
#include "engine/Canvas.h"
#define DELVORA_HAS_CANVAS 1
#elif __has_include("engine/ui/Canvas.h")
#include "engine/ui/Canvas.h"
#define DELVORA_HAS_CANVAS 1
#endif
#if __has_include("engine/Image.h")
#include "engine/Image.h"
#define DELVORA_HAS_IMAGE 1
#elif __has_include("engine/ui/Image.h")
#include "engine/ui/Image.h"
#define DELVORA_HAS_IMAGE 1
#endif
#if __has_include("engine/Text.h")
#include "engine/Text.h"
#define DELVORA_HAS_TEXT 1
#elif __has_include("engine/ui/Text.h")
#include "engine/ui/Text.h"
#define DELVORA_HAS_TEXT 1
#endif
#if __has_include("engine/Button.h")
#include "engine/Button.h"
#define DELVORA_HAS_BUTTON 1
#elif __has_include("engine/ui/Button.h")
#include "engine/ui/Button.h"
#define DELVORA_HAS_BUTTON 1
#endif
#if __has_include("engine/CanvasGroup.h")
#include "engine/CanvasGroup.h"
#define DELVORA_HAS_CANVAS_GROUP 1
#elif __has_include("engine/ui/CanvasGroup.h")
#include "engine/ui/CanvasGroup.h"
#define DELVORA_HAS_CANVAS_GROUP 1
#endif

namespace engine {
namespace {

struct Entry {
  std::type_index type;
  ComponentRegistry::Factory make;
};

// Written at start-up on the main thread, read by the scene loader's thread as well.
struct Table {
  std::shared_mutex mutex;
  std::map<std::string, Entry, std::less<>> entries;
};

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
    lock.unlock();
    Log::Error("component type name {} is already taken by another class", name);
    return false;
  }
  t.entries.emplace(std::string(name), Entry{type, make});
  return true;
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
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

std::vector<std::string> ComponentRegistry::Names() {
  Table& t = Types();
  std::shared_lock lock(t.mutex);
  std::vector<std::string> out;
  for (const auto& [name, entry] : t.entries) out.push_back(name);
  return out;
}

void ComponentRegistry::Unregister(std::string_view name) {
  Table& t = Types();
  std::unique_lock lock(t.mutex);
  auto it = t.entries.find(name);
  if (it != t.entries.end()) t.entries.erase(it);
}

void ComponentRegistry::RegisterBuiltins() {
#ifdef DELVORA_HAS_SPRITE_RENDERER
  Register<SpriteRenderer>("SpriteRenderer");
#endif
#ifdef DELVORA_HAS_CAMERA
  Register<Camera>("Camera");
#endif
#ifdef DELVORA_HAS_SKELETON_ANIMATION
  Register<SkeletonAnimation>("SkeletonAnimation");
#endif
#ifdef DELVORA_HAS_RECT_TRANSFORM
  Register<RectTransform>("RectTransform");
#endif
#ifdef DELVORA_HAS_CANVAS
  Register<Canvas>("Canvas");
#endif
#ifdef DELVORA_HAS_IMAGE
  Register<Image>("Image");
#endif
#ifdef DELVORA_HAS_TEXT
  Register<Text>("Text");
#endif
#ifdef DELVORA_HAS_BUTTON
  Register<Button>("Button");
#endif
#ifdef DELVORA_HAS_CANVAS_GROUP
  Register<CanvasGroup>("CanvasGroup");
#endif
}

}  // namespace engine
