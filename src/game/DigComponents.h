#pragma once

// Registers the ground's and the driller's component types (TileData, SelfDestroy, ObRotate,
// return1, GroundManager, ObjectPool, PlayerManager, SceneDigHost) for templates. Idempotent.
void RegisterDigComponents();
