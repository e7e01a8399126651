/*
 * Holds two unowned pointers, so a host must be unset before it is destroyed; Get itself never
 * returns null.
 */
#include "game/DigHost.h"

namespace {
DigHost& Fallback() {
  static DigHost host;
  return host;
}
DigHost* g_host = nullptr;
DigHost* g_default = nullptr;
}  // namespace

DigHost* DigHost::Get() { return g_host ? g_host : g_default ? g_default : &Fallback(); }

void DigHost::Set(DigHost* host) { g_host = host; }

void DigHost::SetDefault(DigHost* host) { g_default = host; }

DigHost* DigHost::Default() { return g_default; }
