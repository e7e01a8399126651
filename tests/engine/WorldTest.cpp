/*
 * Runs a world frame by frame and compares what its components and hooks report with the expected
 * order. Components append their tags to an event log shared with the fixture, which empties it
 * before a frame and returns it afterwards. Around that order the tests fix what happens to
 * changes made in the middle of a frame: hooks, scene replacement and node destruction wait, a
 * nested step is refused, and a focus handler's hiding of a node counts at once.
 */
#include "engine/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "support/Harness.h"

namespace {

using engine::Node;
using engine::World;
using Events = std::vector<std::string>;

// The log belongs to the test and must outlive the component, which keeps a bare pointer to it.
struct Named : engine::Component {
  Named(Events* l, std::string t) : log(l), tag(std::move(t)) {}
  Events* log;
  std::string tag;
  void Update() override { log->push_back(tag); }
};

class WorldTest : public ::testing::Test {
 protected:
  // Returns a copy of one frame's events. The log is emptied first, so entries from earlier frames
  // can't mix in.
  Events Frame() {
    log.clear();
    h.Step();
    return log;
  }
  Events log;  // before the world: its teardown still reports OnDestroy here
  support::Harness h;
  World& w = h.world();
};

TEST_F(WorldTest, UpdateOrderFollowsTheHierarchyAsItChanges) {
  Node* a = w.CreateRoot("a");
  Node* b = w.CreateRoot("b");
  a->AddComponent<Named>(&log, "a");
  b->AddComponent<Named>(&log, "b");
  Node* a1 = a->CreateChild("a1");
  a1->AddComponent<Named>(&log, "a1");
  EXPECT_EQ(Frame(), (Events{"a", "a1", "b"}));
  EXPECT_EQ(Frame(), (Events{"a", "a1", "b"}));  // the same tree, the same order

  // A moved node goes behind its new parent, so a1 now runs after b although it was made before
  // b's later children.
  a1->SetParent(b);
  EXPECT_EQ(Frame(), (Events{"a", "b", "a1"}));
  Node* b0 = b->CreateChild("b0");
  b0->AddComponent<Named>(&log, "b0");
  b0->SetAsFirstSibling();
  EXPECT_EQ(Frame(), (Events{"a", "b", "b0", "a1"}));
  b0->GetComponent<Named>()->SetEnabled(false);
  EXPECT_EQ(Frame(), (Events{"a", "b", "a1"}));
  b->SetActive(false);
  EXPECT_EQ(Frame(), (Events{"a"}));
  b->SetActive(true);
  b0->GetComponent<Named>()->SetEnabled(true);
  // Components on one node run in the order they were added, and before the node's children: a,
  // a+, then b's tree.
  a->AddComponent<Named>(&log, "a+");
  EXPECT_EQ(Frame(), (Events{"a", "a+", "b", "b0", "a1"}));
  // Detach hands the node to the caller, so a1 is out of the update but still alive until reset.
  std::unique_ptr<Node> taken = a1->Detach();
  EXPECT_EQ(Frame(), (Events{"a", "a+", "b", "b0"}));
  taken.reset();
  Node::Destroy(b0);
  EXPECT_EQ(Frame(), (Events{"a", "a+", "b", "b0"}));  // gone at the end of that frame
  EXPECT_EQ(Frame(), (Events{"a", "a+", "b"}));
}

// Harness frames last 1/60 s, so three give 0.05 s. At scale 0.5 the fourth has a delta of 1/120
// while unscaled time goes on to 4/60. A negative scale is held at 0.
TEST_F(WorldTest, TimeAdvancesOncePerFrameAndHonoursTheScale) {
  h.Step(3);
  EXPECT_EQ(engine::Time::frameCount(), 3);
  EXPECT_NEAR(engine::Time::time(), 0.05, 1e-6);
  engine::Time::SetTimeScale(0.5f);
  h.Step();
  EXPECT_FLOAT_EQ(engine::Time::deltaTime(), 1.f / 120);
  EXPECT_FLOAT_EQ(engine::Time::unscaledDeltaTime(), 1.f / 60);
  EXPECT_NEAR(engine::Time::unscaledTime(), 4.0 / 60, 1e-6);
  engine::Time::SetTimeScale(-3);
  EXPECT_EQ(engine::Time::timeScale(), 0);
}

TEST_F(WorldTest, HooksAddedOrRemovedDuringAPhaseApplyFromTheNextRun) {
  int first = 0, second = 0, added = 0;
  // Filled in after the first hook is registered. The hook captures it by reference and so sees
  // the final id when it runs.
  int second_id = 0;
  w.AddHook(World::Phase::AFTER_UPDATE, [&](World& world) {
    ++first;
    if (first == 1) {
      world.RemoveHook(second_id);
      world.AddHook(World::Phase::AFTER_UPDATE, [&](World&) { ++added; });
    }
  });
  second_id = w.AddHook(World::Phase::AFTER_UPDATE, [&](World&) { ++second; });
  h.Step();
  EXPECT_EQ(second, 1);  // removed while the phase ran: still ran this once
  EXPECT_EQ(added, 0);
  // Two more frames: first goes from 1 to 3, the removed hook stays at 1, and the added hook runs
  // in both.
  h.Step(2);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(added, 2);
}

// A service is built on first use with its world and then reused, so the two increments land on
// the same object. A second world gets its own, starting at 0.
TEST_F(WorldTest, ServiceIsOnePerWorld) {
  struct Counter {
    explicit Counter(World& w) : world(&w) {}
    World* world;
    int n = 0;
  };
  ++w.Service<Counter>().n;
  ++w.Service<Counter>().n;
  EXPECT_EQ(w.Service<Counter>().n, 2);
  EXPECT_EQ(w.Service<Counter>().world, &w);
  World other;
  EXPECT_EQ(other.Service<Counter>().n, 0);
  // Leaves the harness's world current before the second world is destroyed at the end of the
  // scope.
  h.world().MakeCurrent();
}

TEST_F(WorldTest, StepInsideAFrameIsRefused) {
  // Drops earlier messages so that an old one can't satisfy the check below.
  engine::Log::ClearCaptured();
  w.AddHook(World::Phase::AFTER_UPDATE, [](World& world) { world.Step(1); });
  h.Step();
  EXPECT_EQ(engine::Time::frameCount(), 1);
  EXPECT_TRUE(engine::Log::HasCaptured("inside a frame", engine::Log::Level::ERROR));
}

TEST_F(WorldTest, ReplaceSceneInsideAFrameWaitsForItsEnd) {
  Node* old_scene = w.CreateRoot("Old");
  old_scene->AddComponent<Named>(&log, "old");
  // The request comes at the start of frame 2, yet the old scene still updates in that frame. It
  // is gone once the step returns, leaving New as the sole root.
  w.AddHook(World::Phase::BEGIN_FRAME, [&](World& world) {
    if (world.time().frameCount == 2) world.ReplaceScene(std::make_unique<Node>("New"));
  });
  EXPECT_EQ(Frame(), Events{"old"});
  EXPECT_EQ(Frame(), Events{"old"});
  EXPECT_EQ(w.Find("Old"), nullptr);
  ASSERT_NE(w.Find("New"), nullptr);
  EXPECT_EQ(w.roots().size(), 1u);
}

}  // namespace

namespace {

// Logs its tag with + for focus gained and - for focus lost. It can also hide another node on
// loss, which changes the set of live components while the notice is being handed out.
struct FocusProbe : engine::Component {
  FocusProbe(Events* l, std::string t) : log(l), tag(std::move(t)) {}
  Events* log;
  std::string tag;
  engine::Node* hide_on_loss = nullptr;
  void OnApplicationFocus(bool has) override {
    log->push_back(tag + (has ? "+" : "-"));
    if (!has && hide_on_loss) hide_on_loss->SetActive(false);
  }
};

TEST_F(WorldTest, FocusChangesReachOnlyLiveComponentsEvenWhenAHandlerHidesOne) {
  auto* a = w.CreateRoot("a")->AddComponent<FocusProbe>(&log, "a");
  Node* b = w.CreateRoot("b");
  b->AddComponent<FocusProbe>(&log, "b");
  Node* off = w.CreateRoot("off");
  off->AddComponent<FocusProbe>(&log, "off");
  off->SetActive(false);
  a->hide_on_loss = b;  // a runs first and hides b before b's turn
  // Expected trace: a logs a- and hides b, b is skipped, and off was inactive from the start. When
  // focus returns b is still hidden, so a+ is the sole new entry.
  w.NotifyFocus(false);
  w.NotifyFocus(true);
  EXPECT_EQ(log, (Events{"a-", "a+"}));
}

}  // namespace
