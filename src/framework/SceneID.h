#pragma once

#include <cstdint>

namespace Pebblekit {

// Index of a scene in the packaged scene list.
enum class SceneID : int32_t {
  GAMEGATE = 0,
  GAMESCENE = 1,
};

// Resource paths of the packaged scene list, by SceneID.
inline const char* ScenePath(SceneID id) { return id == SceneID::GAMEGATE ? "scenes/gate" : "scenes/game"; }

}  // namespace Pebblekit
