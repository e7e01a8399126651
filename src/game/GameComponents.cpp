/*
 * Ties the template name "GameManager" to the GameManager component type.
 */
#include "game/GameComponents.h"

#include "engine/ComponentRegistry.h"
#include "game/GameManager.h"

void RegisterGameComponents() { engine::ComponentRegistry::Register<GameManager>("GameManager"); }
