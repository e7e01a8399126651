#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/Component.h"

namespace engine {

// Component types by the name templates give them ({"type": "SpriteRenderer"}).
//
// Registration must be explicit somewhere the program is sure to run: the layers are static
// libraries, and the linker drops any object file nobody references, taking its static
// registrars with it. So the engine registers its own types in RegisterBuiltins(), and each
// layer above exposes a function (RegisterGameComponents(), ...) that main and the test
// harness call. DELVORA_COMPONENT is for code linked straight into a program (tests, tools).
class ComponentRegistry {
 public:
  using Factory = std::unique_ptr<Component> (*)();

  // Registering the same type under the same name again is harmless; another type under a
  // taken name is refused with an error line.
  template <typename T>
  static bool Register(std::string_view name) {
    static_assert(std::is_base_of_v<Component, T>, "only components can be registered");
    static_assert(std::is_default_constructible_v<T>, "a registered component needs a default constructor");
    return RegisterFactory(name, std::type_index(typeid(T)), [] { return std::unique_ptr<Component>(new T()); });
  }
  static bool RegisterFactory(std::string_view name, std::type_index type, Factory make);

  // nullptr when the name is unknown.
  static std::unique_ptr<Component> Create(std::string_view name);
  static bool Has(std::string_view name);
  static std::vector<std::string> Names();
  // Tests: forget a name registered for one case.
  static void Unregister(std::string_view name);

  // The engine's own component types (sprites, camera, skeleton, UI). Idempotent.
  static void RegisterBuiltins();
};

}  // namespace engine

#define DELVORA_COMPONENT_JOIN2(a, b) a##b
#define DELVORA_COMPONENT_JOIN(a, b) DELVORA_COMPONENT_JOIN2(a, b)
// At namespace scope in a .cpp: registers T under NAME when the program starts, provided the
// object file is linked (see ComponentRegistry for when it is not).
#define DELVORA_COMPONENT(T, NAME)                                                     \
  namespace {                                                                          \
  [[maybe_unused]] const bool DELVORA_COMPONENT_JOIN(delvora_component_registered_,   \
                                                     __COUNTER__) =                    \
      ::engine::ComponentRegistry::Register<T>(NAME);                                  \
  }
