#pragma once

// Registers the gate's loading controller and the game controller for templates. Idempotent.
void RegisterGameComponents();
