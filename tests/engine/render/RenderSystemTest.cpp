/*
 * Steps a headless harness and checks which world sprites a frame draws, in what order and where
 * on screen, and when the UI pass runs. The null renderer records draws without their node names,
 * so each sprite's green tint carries an index into a shared name list, which turns the records
 * back into names. Sprites must be added before the step whose draws are read.
 */
#include "engine/render/RenderSystem.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "support/Harness.h"

namespace engine {
namespace {

using support::Harness;

class RenderSystemTest : public ::testing::Test {
 protected:
  RenderSystemTest() : roots_({DELVORA_TEST_FIXTURES}) {
    h_.nullRenderer()->SetRecording(true);
    camera_ = h_.world().CreateRoot("Camera")->AddComponent<Camera>();
    camera_->orthographicSize = 4.8f;  // 100 px per unit on 540x960
  }
  SpriteRenderer* Add(Node* parent, const char* name, int order, Vec3 pos = {}) {
    Node* n = parent ? parent->CreateChild(name) : h_.world().CreateRoot(name);
    n->SetLocalPosition(pos);
    auto* sr = n->AddComponent<SpriteRenderer>();
    sr->SetSprite("sprites/red");
    sr->sortingOrder = order;
    sr->color.g = static_cast<float>(names_.size());  // tags the draw with its name's index
    names_.push_back(name);
    return sr;
  }
  std::vector<std::string> Drawn() {
    std::vector<std::string> out;
    for (const auto& d : h_.nullRenderer()->draws()) out.push_back(names_[static_cast<size_t>(d.tint.g)]);
    return out;
  }

  // Members are built in declaration order, so the roots are in place before the harness starts
  // and outlast it.
  support::ScopedRoots roots_;
  Harness h_;
  Camera* camera_;
  std::vector<std::string> names_;
};

TEST_F(RenderSystemTest, SortsByOrderThenHierarchyDepthFirst) {
  SpriteRenderer* a = Add(nullptr, "a", 0);
  Add(a->node(), "a1", 0);
  Add(a->node(), "a2", -1);
  SpriteRenderer* b = Add(nullptr, "b", 5);
  Add(b->node(), "b1", 0);
  Add(nullptr, "c", 0);
  h_.Step();
  // Order is not inherited: b1 at 0 draws among the ties, well before its parent b at 5.
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"a2", "a", "a1", "b1", "c", "b"}));
  // Reordering siblings changes the tie-break at once.
  SpriteRenderer* a2 = a->node()->GetChild(1)->GetComponent<SpriteRenderer>();
  a2->sortingOrder = 0;
  h_.Step();
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"a", "a1", "a2", "b1", "c", "b"}));
  a2->node()->SetAsFirstSibling();
  b->sortingOrder = -2;
  h_.Step();
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"b", "a", "a2", "a1", "b1", "c"}));
}

TEST_F(RenderSystemTest, SpritesOutsideTheViewAreSkipped) {
  Add(nullptr, "in", 0);
  Add(nullptr, "edge", 0, {3.1f, 0, 0});   // 0.5 unit wide half still on screen at x = 2.7
  Add(nullptr, "left", 0, {-3.5f, 0, 0});  // wholly past the left edge at -2.7
  // Its lower edge is at 6 - 0.5 = 5.5, past the view's top at 4.8.
  Add(nullptr, "above", 0, {0, 6, 0});
  h_.Step();
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"in", "edge"}));
  // The view now spans y from 1.2 to 10.8, so the sprites at y = 0, reaching up to 0.5, drop out.
  camera_->node()->SetLocalPosition({0, 6, -10});
  h_.Step();
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"above"}));
}

TEST_F(RenderSystemTest, DrawRectFollowsTheCameraMapping) {
  SpriteRenderer* sr = Add(nullptr, "s", 0, {1, 2, 0});
  sr->size = {2, 1};
  h_.Step();
  ASSERT_EQ(h_.nullRenderer()->draws().size(), 1u);
  const Rect d = h_.nullRenderer()->draws()[0].dst;
  // The centre lands at x = 270 + 100 = 370 and, as screen y runs down, y = 480 - 200 = 280;
  // taking off half of 200x100 gives the corner (270, 230).
  const Rect want{270, 230, 200, 100};
  EXPECT_NEAR(d.x, want.x, 1e-3f);
  EXPECT_NEAR(d.y, want.y, 1e-3f);
  EXPECT_NEAR(d.w, want.w, 1e-3f);
  EXPECT_NEAR(d.h, want.h, 1e-3f);
}

TEST_F(RenderSystemTest, UiPassRunsAfterTheWorldSprites) {
  Add(nullptr, "s", 0);
  std::vector<size_t> world_draws_seen;
  h_.render().SetUiPass([&](World&, Renderer&) { world_draws_seen.push_back(h_.nullRenderer()->draws().size()); });
  h_.Step(2);
  // A second count of 1, not 2, shows that the recorded draws start afresh each frame.
  EXPECT_EQ(world_draws_seen, (std::vector<size_t>{1, 1}));
}

TEST_F(RenderSystemTest, NoCameraDrawsNoWorldSprites) {
  Add(nullptr, "s", 0);
  camera_->SetEnabled(false);
  bool ui = false;
  h_.render().SetUiPass([&](World&, Renderer&) { ui = true; });
  h_.Step();
  EXPECT_TRUE(Drawn().empty());
  EXPECT_TRUE(ui);
}

}  // namespace
}  // namespace engine
