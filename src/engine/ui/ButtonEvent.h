#pragma once

#include <functional>
#include <vector>

namespace engine {

// An ordered list of listeners fired together. A listener added or removed while the list
// fires takes effect from the next time.
class ButtonEvent {
 public:
  using Listener = std::function<void()>;

  void AddListener(Listener fn) { listeners_.push_back(std::move(fn)); }
  void RemoveAllListeners() { listeners_.clear(); }
  int listenerCount() const { return static_cast<int>(listeners_.size()); }
  void Invoke() {
    if (listeners_.empty()) return;
    const std::vector<Listener> run = listeners_;
    for (const auto& fn : run)
      if (fn) fn();
  }

 private:
  std::vector<Listener> listeners_;
};

}  // namespace engine
