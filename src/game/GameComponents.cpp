/*
 * Binds the names templates use to the two controller classes, LoadingScene without its namespace.
 */
#include "game/GameComponents.h"

#include "engine/ComponentRegistry.h"
#include "game/GameManager.h"
#include "game/LoadingScene.h"

void RegisterGameComponents() {
  engine::ComponentRegistry::Register<Pebblekit::LoadingScene>("LoadingScene");
  engine::ComponentRegistry::Register<GameManager>("GameManager");
}
