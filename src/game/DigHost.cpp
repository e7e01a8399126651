#include "game/DigHost.h"

namespace {
DigHost& Fallback() {
  static DigHost host;
  return host;
}
DigHost* g_host = nullptr;
}  // namespace

DigHost* DigHost::Get() { return g_host ? g_host : &Fallback(); }

void DigHost::Set(DigHost* host) { g_host = host; }
