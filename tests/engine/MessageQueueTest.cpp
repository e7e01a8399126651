/*
 * Checks that messages posted to a world's queue reach a component on the named node when the next
 * frame runs. Post may be called from another thread or from inside a handler, and h.Step() drains
 * the queue on the calling thread. Host records what it receives, and Pending shows what is still
 * waiting.
 */
#include "engine/MessageQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "support/Harness.h"

namespace {

using engine::Node;

struct Host : engine::Component {
  std::vector<std::string> got;
  std::thread::id thread;
  engine::MessageQueue* queue = nullptr;
  // Returns true only for the two methods it takes; for others the queue logs an error and drops
  // the message.
  bool OnMessage(const std::string& method, const std::string& arg) override {
    if (method != "RewardVideoFinish" && method != "Echo") return false;
    got.push_back(method + ":" + arg);
    thread = std::this_thread::get_id();
    // Posts while the queue is being drained, which must not be delivered in the same frame.
    if (method == "Echo" && queue) queue->Post("SDKManager", "RewardVideoFinish", "from handler");
    return true;
  }
};

class MessageQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::ClearCaptured();
    host = w.CreateRoot("Scene")->CreateChild("SDKManager")->AddComponent<Host>();
  }
  support::Harness h;
  engine::World& w = h.world();
  Host* host = nullptr;
};

TEST_F(MessageQueueTest, PostedFromAnotherThreadArrivesOnTheMainThreadNextFrame) {
  std::thread poster([&] {
    for (int i = 0; i < 3; ++i) w.messages().Post("SDKManager", "RewardVideoFinish", std::to_string(i));
  });
  // After the join all three messages are queued, so the count of 3 and the order do not depend on
  // timing.
  poster.join();
  EXPECT_TRUE(host->got.empty());
  EXPECT_EQ(w.messages().Pending(), 3u);
  h.Step();
  EXPECT_EQ(host->got, (std::vector<std::string>{"RewardVideoFinish:0", "RewardVideoFinish:1", "RewardVideoFinish:2"}));
  EXPECT_EQ(host->thread, std::this_thread::get_id());
  EXPECT_EQ(w.messages().Pending(), 0u);
}

TEST_F(MessageQueueTest, MessagePostedWhileDrainingWaitsForTheNextFrame) {
  host->queue = &w.messages();
  w.messages().Post("SDKManager", "Echo", "x");
  h.Step();
  EXPECT_EQ(host->got, std::vector<std::string>{"Echo:x"});
  h.Step();
  EXPECT_EQ(host->got, (std::vector<std::string>{"Echo:x", "RewardVideoFinish:from handler"}));
}

TEST_F(MessageQueueTest, MissingNodeOrUnknownMethodIsLoggedAndDropped) {
  struct Case {
    const char* node;
    const char* method;
    const char* logged;
  };
  const Case cases[] = {{"Nobody", "RewardVideoFinish", "missing node Nobody"},
                        {"SDKManager", "NoSuchMethod", "no component takes it"}};
  for (const Case& c : cases) {
    // Cleared so that each case has to log its own error.
    engine::Log::ClearCaptured();
    w.messages().Post(c.node, c.method);
    h.Step();
    EXPECT_TRUE(engine::Log::HasCaptured(c.logged, engine::Log::Level::ERROR)) << c.node << " " << c.method;
    EXPECT_EQ(w.messages().Pending(), 0u);
  }
  EXPECT_TRUE(host->got.empty());
}

}  // namespace
