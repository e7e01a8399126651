#include "game/SelfDestroy.h"

#include "game/ObjectPool.h"

void SelfDestroy::OnEnable() {
  // The routine belongs to the node, so a node returned early takes its timer with it.
  Invoke(kLifetime, [this] {
    if (ObjectPool::instance) ObjectPool::instance->ReturnObject(node());
  });
}
