#include "engine/Component.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/Log.h"
#include "engine/World.h"
#include "support/Harness.h"

namespace {

using engine::Component;
using engine::Node;
using engine::Ref;
using engine::Routine;

// Its routine and its delayed call write into the component itself: once it is gone,
// touching them would be a use after free (the sanitizer build catches that).
struct Pulse : Component {
  int beats = 0;
  int invoked = 0;
  void Start() override {
    StartCoroutine(Beat(this));
    Invoke(0.5f, [this] { ++invoked; });
  }
  static Routine Beat(Pulse* self) {
    for (;;) {
      co_await engine::NextFrame();
      ++self->beats;
    }
  }
};

class ComponentTest : public ::testing::Test {
 protected:
  support::Harness h;
  engine::World& w = h.world();
  Node* node = w.CreateRoot("n");
};

TEST_F(ComponentTest, RoutinesAndInvokesEndWithTheirComponent) {
  Pulse* pulse = node->AddComponent<Pulse>();
  Pulse* other = node->AddComponent<Pulse>();
  h.Step(3);
  EXPECT_EQ(pulse->beats, 2);
  Component::Destroy(pulse);
  h.Step(60);
  // The node's other component keeps its own routines.
  EXPECT_EQ(other->beats, 62);
  EXPECT_EQ(other->invoked, 1);
  EXPECT_EQ(node->components().size(), 1u);
}

TEST_F(ComponentTest, RoutinesKeepRunningWhileTheComponentIsDisabled) {
  Pulse* pulse = node->AddComponent<Pulse>();
  h.Step(2);
  pulse->SetEnabled(false);
  EXPECT_FALSE(pulse->isActiveAndEnabled());
  h.Step(3);
  EXPECT_EQ(pulse->beats, 4);
}

TEST_F(ComponentTest, RefEmptiesWhenTheComponentIsFreed) {
  struct Plain : Component {};
  Plain* c = node->AddComponent<Plain>();
  Ref<Component> ref = c;
  Component::Destroy(c);
  EXPECT_TRUE(ref);  // until the end of the frame
  EXPECT_TRUE(c->IsDestroyed());
  h.Step();
  EXPECT_FALSE(ref);
  EXPECT_EQ(node->GetComponent<Plain>(), nullptr);
}

TEST_F(ComponentTest, StartCoroutineOutsideAWorldIsRefused) {
  engine::Log::ClearCaptured();
  Node loose("loose");
  struct Plain : Component {};
  Plain* c = loose.AddComponent<Plain>();
  auto handle = c->StartCoroutine([]() -> Routine { co_await engine::NextFrame(); }());
  EXPECT_FALSE(handle.running());
  EXPECT_TRUE(engine::Log::HasCaptured("not in a world", engine::Log::Level::ERROR));
}

}  // namespace
