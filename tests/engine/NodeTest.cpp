/*
 * Exercises the node tree inside a harness world: path lookup, sibling order, activation,
 * transforms, reparenting, component lookup and destruction. World values such as position() are
 * built from a node's local values and those of its ancestors, so the transform tests use numbers
 * that can be worked out by hand. Moving and activating nodes shows at once, but Destroy takes
 * effect at the end of a frame, so those tests call h.Step() before checking.
 */
#include "engine/Node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "support/Harness.h"

namespace {

using engine::Node;
using engine::Ref;
using engine::Vec2;
using engine::Vec3;

// Rotated values carry float rounding, so they are not compared exactly.
constexpr float kTol = 1e-4f;

void ExpectNear(Vec3 actual, Vec3 expected) {
  EXPECT_NEAR(actual.x, expected.x, kTol);
  EXPECT_NEAR(actual.y, expected.y, kTol);
  EXPECT_NEAR(actual.z, expected.z, kTol);
}

struct Counter : engine::Component {
  // Must be set before the component is destroyed, since OnDestroy writes through it.
  int* destroyed = nullptr;
  void OnDestroy() override { ++*destroyed; }
};

class NodeTest : public ::testing::Test {
 protected:
  support::Harness h;
  engine::World& w = h.world();
};

TEST_F(NodeTest, FindFollowsPathsAndReportsMisses) {
  Node* root = w.CreateRoot("Canvas");
  Node* panel = root->CreateChild("Panel");
  Node* a = panel->CreateChild("Button");
  Node* b = panel->CreateChild("Button");  // a second child of the same name
  Node* label = b->CreateChild("Label");

  struct Case {
    const char* path;
    Node* expected;
  };
  const Case cases[] = {
      {"Panel", panel},         {"Panel/Button", a},     {"Panel/Button/Label", nullptr},
      {"Panel/Missing", nullptr}, {"", root},             {"Panel//Button", nullptr},
  };
  // Each path segment takes the first child of that name and does not back up: Panel/Button is a,
  // which has no Label, although b has one. An empty path gives the node itself, but an empty
  // segment inside a path matches nothing.
  for (const Case& c : cases) EXPECT_EQ(root->Find(c.path), c.expected) << c.path;

  EXPECT_EQ(w.Find("Canvas/Panel/Button"), a);
  EXPECT_EQ(w.Find("Canvas"), root);
  EXPECT_EQ(w.Find("Nope/Panel"), nullptr);
  EXPECT_EQ(root->FindDeep("Label"), label);
  EXPECT_EQ(w.FindNodeByName("Label"), label);
  EXPECT_EQ(label->Path(), "Canvas/Panel/Button/Label");
}

TEST_F(NodeTest, ChildrenKeepOrderAndSiblingIndexMoves) {
  Node* root = w.CreateRoot("Root");
  Node* a = root->CreateChild("a");
  Node* b = root->CreateChild("b");
  Node* c = root->CreateChild("c");
  ASSERT_EQ(root->ChildCount(), 3);
  EXPECT_EQ(root->GetChild(0), a);
  EXPECT_EQ(root->GetChild(3), nullptr);
  EXPECT_EQ(root->GetChild(-1), nullptr);

  c->SetAsFirstSibling();
  EXPECT_EQ(root->GetChild(0), c);
  EXPECT_EQ(root->GetChild(1), a);
  // From c, a, b to c, b, a; moving b to the end afterwards gives c, a, b.
  a->SetAsLastSibling();
  EXPECT_EQ(root->GetChild(2), a);
  EXPECT_EQ(a->SiblingIndex(), 2);
  b->SetSiblingIndex(99);  // clamped
  EXPECT_EQ(root->GetChild(2), b);
}

TEST_F(NodeTest, ActivationFollowsTheHierarchy) {
  Node* root = w.CreateRoot("Root");
  Node* mid = root->CreateChild("mid");
  Node* leaf = mid->CreateChild("leaf");
  EXPECT_TRUE(leaf->activeInHierarchy());

  mid->SetActive(false);
  EXPECT_FALSE(mid->activeInHierarchy());
  EXPECT_FALSE(leaf->activeInHierarchy());
  EXPECT_TRUE(leaf->activeSelf());

  leaf->SetActive(false);
  mid->SetActive(true);
  // The parent is back on, but leaf's own flag is now off, and both are needed.
  EXPECT_FALSE(leaf->activeInHierarchy());
  leaf->SetActive(true);
  EXPECT_TRUE(leaf->activeInHierarchy());

  // A node outside any world is never active in a hierarchy.
  Node loose("loose");
  EXPECT_FALSE(loose.activeInHierarchy());
}

TEST_F(NodeTest, WorldTransformComposesRotationAndScale) {
  Node* root = w.CreateRoot("Root");
  root->SetLocalPosition({10, 0, 1});
  root->SetLocalEulerAngles({0, 0, 90});
  root->SetLocalScale({2, 2, 1});
  Node* child = root->CreateChild("child");
  child->SetLocalPosition({1, 0, 2});
  child->SetLocalEulerAngles({0, 0, 45});
  child->SetLocalScale({1, 3, 1});
  Node* grand = child->CreateChild("grand");
  grand->SetLocalPosition({0, 1, 0});

  // Root turns (1,0) by 90° into (0,1), doubles it, then offsets by (10,0).
  ExpectNear(child->position(), {10, 2, 3});
  // Angles add up, 90 + 45, and scales multiply: 2 * 1 and 2 * 3.
  EXPECT_NEAR(child->worldRotationZ(), 135, kTol);
  EXPECT_NEAR(child->lossyScale().x, 2, kTol);
  EXPECT_NEAR(child->lossyScale().y, 6, kTol);
  // (0,1) scaled by (1,3) -> (0,3); turned 45° -> (-2.1213, 2.1213); then through root.
  const float s = 3 * std::sqrt(0.5f);
  // Adding child's offset gives (1 - s, s); root turns that into (-s, 1 - s), doubles it and adds
  // 10 to x. z is just the sum 1 + 2 + 0.
  ExpectNear(grand->position(), {10 - 2 * s, 2 - 2 * s, 3});

  const Vec2 back = grand->InverseTransformPoint(grand->TransformPoint({0.5f, -0.25f}));
  EXPECT_NEAR(back.x, 0.5f, kTol);
  EXPECT_NEAR(back.y, -0.25f, kTol);

  // Takes a world position, so the local one has to be worked back through child and root.
  grand->SetPosition({4, 5, 6});
  ExpectNear(grand->position(), {4, 5, 6});
}

TEST_F(NodeTest, SetParentKeepsWorldTransformWhenAsked) {
  Node* a = w.CreateRoot("a");
  a->SetLocalPosition({5, 5, 0});
  a->SetLocalEulerAngles({0, 0, 30});
  a->SetLocalScale({2, 2, 1});
  Node* b = w.CreateRoot("b");
  b->SetLocalPosition({-3, 1, 0});
  b->SetLocalEulerAngles({0, 0, -60});
  b->SetLocalScale({0.5f, 0.5f, 1});

  Node* child = a->CreateChild("child");
  child->SetLocalPosition({1, 2, 0});
  child->SetLocalEulerAngles({0, 0, 10});
  const Vec3 world_pos = child->position();
  const float world_rot = child->worldRotationZ();
  const Vec2 world_scale = child->lossyScale();

  // Keeping the world values means new local ones: rotation becomes 30 + 10 + 60 = 100 degrees and
  // scale 2 / 0.5 = 4.
  child->SetParent(b, true);
  EXPECT_EQ(child->parent(), b);
  ExpectNear(child->position(), world_pos);
  EXPECT_NEAR(child->worldRotationZ(), world_rot, kTol);
  EXPECT_NEAR(child->lossyScale().x, world_scale.x, kTol);

  // Without keep_world the local values stay as they are.
  const Vec3 local = child->localPosition();
  child->SetParent(a, false);
  ExpectNear(child->localPosition(), local);
  EXPECT_EQ(a->Find("child"), child);
  EXPECT_EQ(b->ChildCount(), 0);
}

TEST_F(NodeTest, SetParentMovesRootsAndRefusesCycles) {
  Node* a = w.CreateRoot("a");
  Node* b = w.CreateRoot("b");
  b->SetLocalPosition({7, 0, 0});
  a->SetLocalPosition({1, 0, 0});
  // a leaves the root list, and its local x becomes 1 - 7 = -6 so that it stays at world x 1.
  a->SetParent(b, true);
  EXPECT_EQ(w.roots().size(), 1u);
  ExpectNear(a->position(), {1, 0, 0});
  ExpectNear(a->localPosition(), {-6, 0, 0});

  engine::Log::ClearCaptured();
  // a is already under b, so this would close a loop; the call logs an error and leaves b a root.
  b->SetParent(a);
  EXPECT_EQ(b->parent(), nullptr);
  EXPECT_TRUE(engine::Log::HasCaptured("descendant", engine::Log::Level::ERROR));
}

TEST_F(NodeTest, DestroyIsDeferredToTheEndOfTheFrame) {
  int destroyed = 0;
  Node* root = w.CreateRoot("Root");
  Node* doomed = root->CreateChild("doomed");
  Node* kid = doomed->CreateChild("kid");
  doomed->AddComponent<Counter>()->destroyed = &destroyed;
  kid->AddComponent<Counter>()->destroyed = &destroyed;
  Ref<Node> ref_doomed = doomed;
  Ref<Node> ref_kid = kid;

  // Destroyed from a hook inside the frame: still usable until the frame ends.
  bool usable_after = false;
  w.AddHook(engine::World::Phase::AFTER_UPDATE, [&](engine::World&) {
    // The hook runs again in the second frame, when doomed is gone and the raw pointer must not be
    // used.
    if (!ref_doomed) return;
    Node::Destroy(doomed);
    Node::Destroy(doomed);  // twice is harmless
    // Destroying doomed marks kid too, yet both can still be found in the tree.
    usable_after = doomed->IsDestroyed() && kid->IsDestroyed() && root->Find("doomed/kid") == kid;
  });
  h.Step();
  EXPECT_TRUE(usable_after);
  EXPECT_EQ(destroyed, 2);
  EXPECT_FALSE(ref_doomed);
  EXPECT_FALSE(ref_kid);
  EXPECT_EQ(root->ChildCount(), 0);
  h.Step();
  EXPECT_EQ(destroyed, 2);
}

TEST_F(NodeTest, NeverActivatedComponentGetsNoOnDestroy) {
  int destroyed = 0;
  Node* root = w.CreateRoot("Root");
  Node* hidden = root->CreateChild("hidden");
  hidden->SetActive(false);
  hidden->AddComponent<Counter>()->destroyed = &destroyed;
  Node::Destroy(hidden);
  h.Step();
  // OnDestroy is paired with Awake, which never ran because the node was inactive from before the
  // component was added.
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(root->ChildCount(), 0);
}

TEST_F(NodeTest, GetComponentSearchesSelfChildrenAndParents) {
  struct A : engine::Component {};
  struct B : engine::Component {};
  Node* root = w.CreateRoot("Root");
  Node* child = root->CreateChild("child");
  A* a = root->AddComponent<A>();
  B* b = child->AddComponent<B>();
  // GetComponent looks at the node itself only; the other two widen the search downwards or
  // upwards.
  EXPECT_EQ(root->GetComponent<B>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<B>(), b);
  EXPECT_EQ(child->GetComponentInParent<A>(), a);
  EXPECT_EQ(b->node(), child);
}

TEST_F(NodeTest, DontDestroyOnLoadSurvivesReplaceScene) {
  Node* keep = w.CreateRoot("Keep");
  keep->DontDestroyOnLoad();
  Node* old_scene = w.CreateRoot("Old");
  Node* inner = old_scene->CreateChild("Inner");
  inner->DontDestroyOnLoad();  // a child is lifted to a root first
  Ref<Node> old_ref = old_scene;
  w.ReplaceScene(std::make_unique<Node>("New"));
  // Old is gone without a frame having run, unlike with Destroy. Inner survives because it was no
  // longer under Old.
  EXPECT_FALSE(old_ref);
  EXPECT_EQ(w.Find("Keep"), keep);
  EXPECT_EQ(w.Find("Inner"), inner);
  ASSERT_NE(w.Find("New"), nullptr);
  EXPECT_TRUE(w.Find("New")->activeInHierarchy());
}

}  // namespace
