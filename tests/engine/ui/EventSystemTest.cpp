/*
 * Checks which node a point on the screen hits. Two squares of equal size lie on top of each other
 * at the centre, so whenever the upper one doesn't count, the lower one shows up as the answer.
 * The tests change order, flags, rotation and canvases and ask again, and the last one ties the
 * result to the input query for a pointer over the UI.
 */
#include "engine/ui/EventSystem.h"

#include <gtest/gtest.h>

#include "UiFixture.h"

namespace {

using engine::EventSystem;
using engine::Input;
using engine::Node;
using engine::Vec2;
using uitest::Layout;
using uitest::UiWorld;

constexpr Vec2 kCentre{540, 960};
// 300x300 around the centre, so it covers 390..690 by 810..1110.
const Layout kCentred{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 300}};

class EventSystemTest : public ::testing::Test {
 protected:
  EventSystemTest() {
    below = ui.Add(ui.canvas(), "below", kCentred);
    above = ui.Add(ui.canvas(), "above", kCentred);
  }
  // Returns null when nothing is hit. The default point lies inside both squares.
  Node* Hit(Vec2 at = kCentre) { return EventSystem::Raycast(ui.world(), at); }

  UiWorld ui;
  Node* below = nullptr;
  Node* above = nullptr;
};

TEST_F(EventSystemTest, TopmostTargetWins) {
  EXPECT_EQ(Hit(), above);
  EXPECT_EQ(Hit({540, 1300}), nullptr);
  // A child draws after its parent.
  Node* child = ui.Add(below, "child", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 50}});
  EXPECT_EQ(Hit(), above);
  // Moving below to the end brings its child along, so the child is now on top of both squares. It
  // spans 515..565, so x = 640 misses it and falls to its parent.
  below->SetAsLastSibling();
  EXPECT_EQ(Hit(), child);
  EXPECT_EQ(Hit({540 + 100, 960}), below);
}

TEST_F(EventSystemTest, TargetsThatDoNotCountAreSkipped) {
  struct Case {
    const char* name;
    void (*off)(Node*);
    void (*on)(Node*);
  };
  const Case cases[] = {
      {"inactive node", [](Node* n) { n->SetActive(false); }, [](Node* n) { n->SetActive(true); }},
      {"disabled image", [](Node* n) { n->GetComponent<engine::Image>()->SetEnabled(false); },
       [](Node* n) { n->GetComponent<engine::Image>()->SetEnabled(true); }},
      {"raycastTarget off", [](Node* n) { n->GetComponent<engine::Image>()->raycastTarget = false; },
       [](Node* n) { n->GetComponent<engine::Image>()->raycastTarget = true; }},
      {"group lets rays through", [](Node* n) { n->AddComponent<engine::CanvasGroup>()->blocksRaycasts = false; },
       [](Node* n) { engine::Component::Destroy(n->GetComponent<engine::CanvasGroup>()); }},
  };
  // Each way of switching off must count at once, without a step. Switching on again shows that it
  // was this change which hid the square and leaves it ready for the next case.
  for (const Case& c : cases) {
    c.off(above);
    EXPECT_EQ(Hit(), below) << c.name;
    c.on(above);
    // Gives the destroyed group a frame to go before the square is tested again.
    ui.Step();
    EXPECT_EQ(Hit(), above) << c.name;
  }
  // A transparent image still catches the pointer (an input mask).
  above->GetComponent<engine::Image>()->color.a = 0;
  EXPECT_EQ(Hit(), above);
}

// The child has an image of its own and no group, yet it is skipped because a group above it lets
// rays through.
TEST_F(EventSystemTest, GroupThatLetsRaysThroughCoversItsWholeSubtree) {
  Node* child = ui.Add(above, "child", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 50}});
  above->AddComponent<engine::CanvasGroup>()->blocksRaycasts = false;
  EXPECT_EQ(Hit(), below);
  EXPECT_NE(Hit(), child);
}

TEST_F(EventSystemTest, RotatedRectanglesAreHitByTheirShape) {
  above->SetLocalEulerAngles({0, 0, 45});
  below->SetActive(false);
  // The axis-aligned box's corner is outside the turned square; the tip of the diamond is in.
  EXPECT_EQ(Hit({540 + 140, 960 + 140}), nullptr);
  // Half the side is 150, so the turned tips reach 150 * 1.414, about 212, from the centre: 200 is
  // inside. The corner point fails because 140 + 140 = 280 is beyond 212.
  EXPECT_EQ(Hit({540 + 200, 960}), above);
}

// The order of the canvases comes before the order within one: popup wins over above although both
// cover the same area.
TEST_F(EventSystemTest, LaterCanvasIsOnTop) {
  Node* overlay = ui.world().CreateRoot("Overlay");
  overlay->AddComponent<engine::Canvas>();
  Node* popup = ui.Add(overlay, "popup", kCentred);
  EXPECT_EQ(Hit(), popup);
  overlay->SetActive(false);
  EXPECT_EQ(Hit(), above);
}

TEST_F(EventSystemTest, PointerOverUiFollowsTheRaycast) {
  EXPECT_TRUE(Input::IsPointerOverUI(kCentre));
  EXPECT_FALSE(Input::IsPointerOverUI({100, 100}));
  // Without an argument the query uses the current pointer, so the injected position needs a step
  // before it is asked.
  Input::InjectPointer(true, {100, 100});
  ui.Step();
  EXPECT_FALSE(Input::IsPointerOverUI());
  Input::InjectPointer(true, kCentre);
  ui.Step();
  EXPECT_TRUE(Input::IsPointerOverUI());
}

}  // namespace
