/*
 * Keeps the one installed store in a function-local static.
 */
#include "engine/PrefStore.h"

namespace engine {
namespace {
std::shared_ptr<PrefStore>& Installed() {
  static std::shared_ptr<PrefStore> store = std::make_shared<MemoryPrefStore>();
  return store;
}
}  // namespace

PrefStore& PrefStore::Current() { return *Installed(); }
void PrefStore::Install(std::shared_ptr<PrefStore> store) {
  // Null installs a fresh in-memory store, so Current() has one to dereference.
  Installed() = store ? std::move(store) : std::make_shared<MemoryPrefStore>();
}

}  // namespace engine
