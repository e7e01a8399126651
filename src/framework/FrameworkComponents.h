#pragma once

namespace Pebblekit {

// Registers the framework's component types for templates (the navigator and the plain
// panel). Idempotent.
void RegisterFrameworkComponents();

}  // namespace Pebblekit
