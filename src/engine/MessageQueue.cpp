/*
 * Messages are queued under a mutex and later delivered by node name to every live component of
 * the node found. Drain takes the whole queue in one swap and releases the lock before it calls a
 * handler, so a handler can post without deadlocking and its message waits for the next drain.
 */
#include "engine/MessageQueue.h"

#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/World.h"

namespace engine {

void MessageQueue::Post(std::string node_name, std::string method, std::string arg) {
  std::lock_guard lock(mutex_);
  queue_.push_back({std::move(node_name), std::move(method), std::move(arg)});
}

size_t MessageQueue::Pending() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

void MessageQueue::Drain(World& world) {
  std::unique_lock lock(mutex_);
  if (queue_.empty()) return;  // the common frame: no allocation, no walk
  std::deque<Message> batch;
  batch.swap(queue_);
  lock.unlock();
  for (const Message& m : batch) {
    Node* node = world.FindNodeByName(m.node);
    if (node == nullptr) {
      Log::Error("message {} to missing node {} dropped", m.method, m.node);
      continue;
    }
    bool handled = false;
    // A handler may add components: index, do not iterate.
    for (size_t i = 0; i < node->components().size(); ++i) {
      Component* c = node->components()[i].get();
      // Delivery does not stop at the first taker: later components get the message too.
      if (!c->IsDestroyed() && c->OnMessage(m.method, m.arg)) handled = true;
    }
    if (!handled) Log::Error("message {} to node {}: no component takes it", m.method, m.node);
  }
}

}  // namespace engine
