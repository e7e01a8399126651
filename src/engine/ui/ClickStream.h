#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/ui/Subscription.h"

namespace engine {

// The clicks of one button as a stream: Where adds a filter (every filter must pass, checked
// at each click), Subscribe adds the listener. Subscribers run after the button's onClick
// listeners, in the order they subscribed.
class ClickStream {
 public:
  using Filter = std::function<bool()>;
  using Listener = std::function<void()>;

  // The subscribers of one button.
  struct Hub {
    struct Entry {
      std::vector<Filter> filters;
      Listener fn;
      std::shared_ptr<bool> live;
    };
    std::vector<Entry> entries;
    void Fire();
  };

  explicit ClickStream(std::weak_ptr<Hub> hub) : hub_(std::move(hub)) {}

  ClickStream Where(Filter filter) const;
  // An empty (disposed) subscription when the button is gone.
  Subscription Subscribe(Listener fn) const;

 private:
  std::weak_ptr<Hub> hub_;
  std::vector<Filter> filters_;
};

}  // namespace engine
