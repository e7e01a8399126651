/*
 * Delivers a button's clicks: a stream collects filters, Subscribe stores them with the listener
 * in the hub, and Fire runs the entries that pass.
 */
#include "engine/ui/ClickStream.h"

#include <algorithm>

namespace engine {

void ClickStream::Hub::Fire() {
  auto& v = entries;
  v.erase(std::remove_if(v.begin(), v.end(), [](const Entry& e) { return !*e.live; }), v.end());
  // A listener may subscribe or dispose others: run a snapshot, skipping the disposed.
  const std::vector<Entry> run = v;
  for (const Entry& e : run) {
    // Checked again because an earlier listener in this run may have disposed this one.
    if (!*e.live) continue;
    const bool pass = std::all_of(e.filters.begin(), e.filters.end(), [](const Filter& f) { return !f || f(); });
    if (pass && e.fn) e.fn();
  }
}

ClickStream ClickStream::Where(Filter filter) const {
  // Filters go on a copy, so this stream stays unchanged.
  ClickStream s = *this;
  s.filters_.push_back(std::move(filter));
  return s;
}

Subscription ClickStream::Subscribe(Listener fn) const {
  auto hub = hub_.lock();
  if (!hub) return {};
  auto live = std::make_shared<bool>(true);
  hub->entries.push_back({filters_, std::move(fn), live});
  return Subscription(live);
}

}  // namespace engine
