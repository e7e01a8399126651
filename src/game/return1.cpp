/*
 * Each enable starts a coroutine that shrinks the node to 0.3 of its size, waits while it swells
 * to 1.2 over duration seconds, and then calls Return2 on the player manager if there is one.
 */
#include "game/return1.h"

#include <nlohmann/json.hpp>

#include "engine/Time.h"
#include "game/Motion.h"
#include "game/PlayerManager.h"

void return1::PlayerCallReturn() {
  if (PlayerManager::instance) PlayerManager::instance->Return2();
}

void return1::OnEnable() { StartCoroutine(Play()); }

void return1::Load(const nlohmann::json& fields, engine::TemplateContext& ctx) {
  if (fields.contains("duration")) duration = fields["duration"].get<float>();
}

engine::Routine return1::Play() {
  // A burst that swells from small to a little past full size.
  node()->SetLocalScale({0.3f, 0.3f, 1});
  engine::Ref<engine::Node> self = node();
  engine::Routine swell = Motion::Scale(self, {1.2f, 1.2f, 1}, duration);
  co_await swell;
  PlayerCallReturn();
}
