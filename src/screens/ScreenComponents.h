#pragma once

// Registers the panels' component types for templates. Idempotent.
void RegisterScreenComponents();
