#pragma once

#include <memory>

namespace engine {

// A handle on a listener of a click stream. Dropping the handle keeps the listener (it lives
// as long as its button); Dispose removes it.
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::shared_ptr<bool> live) : live_(std::move(live)) {}

  void Dispose() {
    if (live_) *live_ = false;
    live_.reset();
  }
  bool disposed() const { return !live_ || !*live_; }

 private:
  std::shared_ptr<bool> live_;
};

}  // namespace engine
