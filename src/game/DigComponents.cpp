/*
 * Ties each component class to the string it is registered under, so that components can be
 * created by name.
 */
#include "game/DigComponents.h"

#include "engine/ComponentRegistry.h"
#include "game/GroundManager.h"
#include "game/ObRotate.h"
#include "game/ObjectPool.h"
#include "game/PlayerManager.h"
#include "game/SceneDigHost.h"
#include "game/SelfDestroy.h"
#include "game/TileData.h"
#include "game/return1.h"

void RegisterDigComponents() {
  using engine::ComponentRegistry;
  // The string is a separate key from the class name: renaming a class leaves it unchanged, and
  // changing it breaks lookups by the old one.
  ComponentRegistry::Register<TileData>("TileData");
  ComponentRegistry::Register<SelfDestroy>("SelfDestroy");
  ComponentRegistry::Register<ObRotate>("ObRotate");
  ComponentRegistry::Register<return1>("return1");
  ComponentRegistry::Register<GroundManager>("GroundManager");
  ComponentRegistry::Register<ObjectPool>("ObjectPool");
  ComponentRegistry::Register<PlayerManager>("PlayerManager");
  ComponentRegistry::Register<SceneDigHost>("SceneDigHost");
}
