#pragma once

// Registers the game controller's component type for templates. Idempotent.
void RegisterGameComponents();
