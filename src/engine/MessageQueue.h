#pragma once

#include <deque>
#include <mutex>
#include <string>

namespace engine {

class World;

// Host callbacks: "call method on the node named so" with one string argument, posted from any
// thread and delivered on the main thread at the start of the next frame, never re-entrantly.
class MessageQueue {
 public:
  void Post(std::string node_name, std::string method, std::string arg = "");
  // Delivers everything queued before the call; messages posted while draining wait a frame.
  // A message whose node is missing or whose method no component takes is logged and dropped.
  void Drain(World& world);
  size_t Pending() const;

 private:
  struct Message {
    std::string node, method, arg;
  };
  mutable std::mutex mutex_;
  std::deque<Message> queue_;
};

}  // namespace engine
