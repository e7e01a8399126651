/*
 * Checks how a group's alpha and flags act on everything below it in the tree. Groups sit on plain
 * parent nodes and the effect is read at a leaf with an image, both through the static queries and
 * through what is drawn or hit.
 */
#include "engine/ui/CanvasGroup.h"

#include <gtest/gtest.h>

#include "UiFixture.h"

namespace {

using engine::CanvasGroup;
using engine::Node;
using uitest::Layout;
using uitest::UiWorld;

const Layout kBox{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}};

TEST(CanvasGroupTest, AlphaMultipliesDownTheSubtree) {
  UiWorld ui;
  // Recording has to be on before the steps, as the test reads the draw calls back.
  ui.harness().nullRenderer()->SetRecording(true);
  Node* outer = ui.Add(ui.canvas(), "outer", kBox, false);
  Node* inner = ui.Add(outer, "inner", kBox, false);
  Node* leaf = ui.Add(inner, "leaf", kBox);
  leaf->GetComponent<engine::Image>()->color = {1, 0.5f, 0.25f, 0.8f};
  auto* a = outer->AddComponent<CanvasGroup>();
  auto* b = inner->AddComponent<CanvasGroup>();

  struct Case {
    float a, b, drawn;  // drawn < 0: nothing drawn
  };
  // The leaf's own alpha of 0.8 joins the product: 0.5 * 0.5 * 0.8 = 0.2. When either group is at
  // 0 the image isn't drawn at all, rather than drawn invisibly.
  for (const Case c : {Case{1, 1, 0.8f}, Case{0.5f, 1, 0.4f}, Case{0.5f, 0.5f, 0.2f}, Case{0, 1, -1}, Case{1, 0, -1}}) {
    a->alpha = c.a;
    b->alpha = c.b;
    ui.Step();
    EXPECT_FLOAT_EQ(CanvasGroup::AlphaAt(leaf), c.a * c.b);
    const auto& draws = ui.harness().nullRenderer()->draws();
    if (c.drawn < 0) {
      EXPECT_TRUE(draws.empty()) << c.a << " " << c.b;
      continue;
    }
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_FLOAT_EQ(draws[0].tint.a, c.drawn);
    // The fade changes alpha alone; the colour channels aren't multiplied by it.
    EXPECT_FLOAT_EQ(draws[0].tint.g, 0.5f);
  }
  // A disabled group no longer counts.
  a->alpha = 0.5f;
  b->alpha = 0.5f;
  b->SetEnabled(false);
  // 0.5 from the outer group alone; with the inner one still counted it would be 0.25.
  EXPECT_FLOAT_EQ(CanvasGroup::AlphaAt(leaf), 0.5f);
}

TEST(CanvasGroupTest, FlagsCombineDownTheTree) {
  UiWorld ui;
  Node* outer = ui.Add(ui.canvas(), "outer", kBox, false);
  Node* leaf = ui.Add(outer, "leaf", kBox);
  auto* g = outer->AddComponent<CanvasGroup>();
  EXPECT_TRUE(CanvasGroup::InteractableAt(leaf));
  EXPECT_TRUE(CanvasGroup::BlocksRaycastsAt(leaf));
  g->interactable = false;
  EXPECT_FALSE(CanvasGroup::InteractableAt(leaf));
  EXPECT_TRUE(CanvasGroup::BlocksRaycastsAt(leaf));
  g->blocksRaycasts = false;
  EXPECT_FALSE(CanvasGroup::BlocksRaycastsAt(leaf));
  // The leaf is the one image at the centre, so once its group lets rays through nothing there
  // counts as UI.
  EXPECT_FALSE(engine::Input::IsPointerOverUI({540, 960}));
}

}  // namespace
