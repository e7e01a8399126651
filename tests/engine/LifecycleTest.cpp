/*
 * Checks which component hooks the engine runs, and in what order, by comparing logs of hook
 * names. Recorder components append to the fixture's log, h.Step() runs one frame, and Take
 * returns the entries since the last Take and empties the log. Changes such as activation act at
 * once, while destruction waits for the end of a frame, so where Take stands relative to Step is
 * part of each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Node.h"
#include "engine/World.h"
#include "support/Harness.h"

namespace {

using engine::Node;
using Events = std::vector<std::string>;

// Writes "<tag>.<hook>" for each hook; optional actions run inside a hook.
struct Recorder : engine::Component {
  Recorder(Events* l, std::string t) : log(l), tag(std::move(t)) {}
  Events* log;
  std::string tag;
  // Each runs after its hook is logged, so whatever it triggers appears after that entry.
  std::function<void(Recorder&)> on_awake, on_start, on_update;

  void Put(const char* hook) { log->push_back(tag + "." + hook); }
  void Awake() override {
    Put("Awake");
    if (on_awake) on_awake(*this);
  }
  void OnEnable() override { Put("OnEnable"); }
  void Start() override {
    Put("Start");
    if (on_start) on_start(*this);
  }
  void Update() override {
    Put("Update");
    if (on_update) on_update(*this);
  }
  void LateUpdate() override { Put("LateUpdate"); }
  void OnDisable() override { Put("OnDisable"); }
  void OnDestroy() override { Put("OnDestroy"); }
};

class LifecycleTest : public ::testing::Test {
 protected:
  Recorder* Add(Node* n, const std::string& tag) { return n->AddComponent<Recorder>(&log, tag); }
  Events Take() { return std::exchange(log, {}); }

  Events log;  // before the world: its teardown still reports OnDestroy here
  support::Harness h;
  // Bound to h's world, so it must stay declared after h.
  engine::World& w = h.world();
};

TEST_F(LifecycleTest, HooksRunInOrderOverAComponentsLife) {
  Node* root = w.CreateRoot("Root");
  // The root is already in a world, so Awake and OnEnable run inside AddComponent, before any
  // frame.
  Add(root, "a");
  EXPECT_EQ(Take(), (Events{"a.Awake", "a.OnEnable"}));

  h.Step();
  EXPECT_EQ(Take(), (Events{"a.Start", "a.Update", "a.LateUpdate"}));
  h.Step();
  EXPECT_EQ(Take(), (Events{"a.Update", "a.LateUpdate"}));

  root->SetActive(false);
  h.Step();
  root->SetActive(true);
  // The frame between the two calls adds nothing, and both hooks ran without needing a frame of
  // their own.
  EXPECT_EQ(Take(), (Events{"a.OnDisable", "a.OnEnable"}));

  Node::Destroy(root);
  // Destroy only marks the node: it still gets a full frame, and is torn down at the end of it.
  EXPECT_EQ(Take(), Events{});
  h.Step();
  EXPECT_EQ(Take(), (Events{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(LifecycleTest, AwakeAndEnableRunOnceTheWholeTreeIsAttached) {
  auto tree = std::make_unique<Node>("Tree");
  Add(tree.get(), "parent");
  Node* kid = tree->CreateChild("kid");
  Add(kid, "kid");
  EXPECT_EQ(Take(), Events{});  // nothing runs outside a world

  w.AddRoot(std::move(tree));
  EXPECT_EQ(Take(), (Events{"parent.Awake", "parent.OnEnable", "kid.Awake", "kid.OnEnable"}));
}

TEST_F(LifecycleTest, NodesMadeOrActivatedMidFrameStartNextFrame) {
  Node* root = w.CreateRoot("Root");
  Node* sleeper = root->CreateChild("sleeper");
  sleeper->SetActive(false);
  Add(sleeper, "s");
  Recorder* spawner = Add(root, "spawner");
  Take();

  bool spawned = false;
  spawner->on_update = [&](Recorder&) {
    // Spawn in the first frame only; later updates return here.
    if (std::exchange(spawned, true)) return;
    Add(root->CreateChild("made"), "m");
    sleeper->SetActive(true);
  };
  h.Step();
  // The sleeper, given its component while inactive, wakes only on its first activation, so m
  // comes first here. Neither gets Start or Update in this frame.
  EXPECT_EQ(Take(), (Events{"spawner.Start", "spawner.Update", "m.Awake", "m.OnEnable", "s.Awake",
                            "s.OnEnable", "spawner.LateUpdate"}));
  h.Step();
  // Hierarchy order: the sleeper is the older sibling.
  EXPECT_EQ(Take(), (Events{"s.Start", "m.Start", "spawner.Update", "s.Update", "m.Update", "spawner.LateUpdate",
                            "s.LateUpdate", "m.LateUpdate"}));
}

TEST_F(LifecycleTest, ComponentAddedInAwakeIsAwakenedAndStartsWithTheRest) {
  Node* root = w.CreateRoot("Root");
  auto tree = std::make_unique<Node>("n");
  Recorder* first = Add(tree.get(), "first");
  // The extra component is awakened inside first's Awake, hence both its hooks come before
  // first.OnEnable.
  first->on_awake = [&](Recorder& self) { Add(self.node(), "extra"); };
  root->AddChild(std::move(tree));
  // Added while its node is active, the new component wakes at once.
  EXPECT_EQ(Take(), (Events{"first.Awake", "extra.Awake", "extra.OnEnable", "first.OnEnable"}));

  h.Step();
  EXPECT_EQ(Take(), (Events{"first.Start", "extra.Start", "first.Update", "extra.Update", "first.LateUpdate",
                            "extra.LateUpdate"}));
}

TEST_F(LifecycleTest, NodeDeactivatedInItsOwnUpdateStopsAtOnce) {
  Node* root = w.CreateRoot("Root");
  Node* n = root->CreateChild("n");
  Recorder* a = Add(n, "a");
  Add(n, "b");
  Add(root->CreateChild("after"), "c");
  h.Step();
  Take();

  a->on_update = [](Recorder& self) { self.node()->SetActive(false); };
  h.Step();
  // b shares the node, so it loses its Update as well, and neither gets LateUpdate; c on the
  // sibling node runs on.
  EXPECT_EQ(Take(), (Events{"a.Update", "a.OnDisable", "b.OnDisable", "c.Update", "c.LateUpdate"}));
  h.Step();
  EXPECT_EQ(Take(), (Events{"c.Update", "c.LateUpdate"}));
  // Start is not repeated on reactivation.
  a->on_update = nullptr;
  n->SetActive(true);
  h.Step();
  EXPECT_EQ(Take(), (Events{"a.OnEnable", "b.OnEnable", "a.Update", "b.Update", "c.Update", "a.LateUpdate",
                            "b.LateUpdate", "c.LateUpdate"}));
}

TEST_F(LifecycleTest, AwakeThatDeactivatesItsNodeSkipsEnable) {
  auto tree = std::make_unique<Node>("n");
  Recorder* r = Add(tree.get(), "a");
  r->on_awake = [](Recorder& self) { self.node()->SetActive(false); };
  Node* n = w.AddRoot(std::move(tree));
  h.Step();
  // Awake has been used up although the node never got enabled; the later activation gives
  // OnEnable and Start without a second Awake.
  EXPECT_EQ(Take(), (Events{"a.Awake"}));
  r->on_awake = nullptr;
  n->SetActive(true);
  h.Step();
  EXPECT_EQ(Take(), (Events{"a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, DisabledComponentSkipsUpdateButStillAwakes) {
  auto tree = std::make_unique<Node>("n");
  Recorder* r = Add(tree.get(), "a");
  // Only the component is off, not its node, which is why Awake still runs.
  r->SetEnabled(false);
  w.AddRoot(std::move(tree));
  h.Step();
  EXPECT_EQ(Take(), (Events{"a.Awake"}));
  r->SetEnabled(true);
  EXPECT_TRUE(r->isActiveAndEnabled());
  h.Step();
  EXPECT_EQ(Take(), (Events{"a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
  r->SetEnabled(false);
  EXPECT_EQ(Take(), (Events{"a.OnDisable"}));
}

TEST_F(LifecycleTest, DestroyingOneComponentLeavesTheNode) {
  Node* n = w.CreateRoot("n");
  Recorder* a = Add(n, "a");
  Add(n, "b");
  h.Step();
  Take();
  // The component gets no LateUpdate after this, but its OnDisable and OnDestroy wait for the end
  // of the frame.
  a->on_update = [](Recorder& self) { engine::Component::Destroy(&self); };
  h.Step();
  EXPECT_EQ(Take(), (Events{"a.Update", "b.Update", "b.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
  EXPECT_EQ(n->components().size(), 1u);
  h.Step();
  EXPECT_EQ(Take(), (Events{"b.Update", "b.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyTellsParentsBeforeChildrenOnce) {
  Node* root = w.CreateRoot("Root");
  Node* p = root->CreateChild("p");
  Add(p, "p");
  Add(p->CreateChild("k"), "k");
  h.Step();
  Take();
  Node::Destroy(p);
  Node::Destroy(p->Find("k"));  // already going with its parent
  w.Step(0);  // still a full frame
  const Events got = Take();
  // The frame can log Update and LateUpdate entries first, so only the last four are compared:
  // OnDisable for the whole subtree, parent first, then OnDestroy in the same order. Destroying k
  // separately must not add a second pair.
  const Events tail(got.end() - 4, got.end());
  EXPECT_EQ(tail, (Events{"p.OnDisable", "k.OnDisable", "p.OnDestroy", "k.OnDestroy"}));
}

}  // namespace
