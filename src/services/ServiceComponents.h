#pragma once

// Registers the device services' component types for templates. Idempotent.
void RegisterServiceComponents();
