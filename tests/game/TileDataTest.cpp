/*
 * Checks what ground tiles are filled with and how they look, in two ways. The survey lays out
 * thousands of seeded rows and compares the shares of items, garbage and rare finds with the
 * configured chances. The fixture tests take single tiles from a settled world, change their
 * contents directly and inspect the item node, its outline on the root and its picture on the
 * child called "item".
 */
#include "game/TileData.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "support/DigWorld.h"

namespace {

struct Tally {
  int tiles = 0, items = 0, rare = 0, garbage = 0;
  double Share(int n) const { return static_cast<double>(n) / tiles; }
};

// Lays out rows until `tiles` tiles of hardness 1 have been made and counts what they hold.
Tally Survey(support::DigWorld& w, int tiles) {
  Tally t;
  GroundManager& g = *w.ground;
  while (t.tiles < tiles) {
    g.OnCreateGround();
    for (auto& td : g.ground_list.back().tile) {
      if (!td || td->hp != 1) continue;
      ++t.tiles;
      // Rare ids are above 1000 too, so a rare find is counted here and again as an item below.
      // That is why its share is taken from the items and not from the tiles.
      if (td->item_id > 10000) ++t.rare;
      if (td->item_id > 1000) ++t.items;
      else if (td->item_id >= 101) ++t.garbage;
    }
  }
  return t;
}

TEST(TileDataContentsTest, SharesOverManySeededRowsMatchTheChances) {
  struct Case {
    const char* name;
    bool lucky;
    int garbage, rare;
    double items, garbage_share, rare_of_items;
  };
  // The shares follow from the draw. Plain draws run from 1 to 100: garbage up to 30 is 30%, items
  // from 56 are 45%. Lucky draws run from 11 to 110, giving 20% and 55%. A garbage threshold of 80
  // is cut off at 55, leaving 55% plain or 45% lucky. Luck also adds 20 points to the rare chance.
  const Case cases[] = {
      {"plain", false, 30, 10, 0.45, 0.30, 0.10},
      {"lucky", true, 30, 10, 0.55, 0.20, 0.30},
      {"threshold above 55", false, 80, 0, 0.45, 0.55, 0.0},
      {"lucky, high threshold", true, 80, 5, 0.55, 0.45, 0.25},
  };
  for (const Case& c : cases) {
    support::DigWorld w(20260101);
    // All ten entries are the same, so the chances do not shift as the survey goes deeper.
    w.host.probability.assign(10, {c.rare, c.garbage});
    w.Settle();
    w.player->isLucky = c.lucky;
    const Tally t = Survey(w, 8000);
    EXPECT_NEAR(t.Share(t.items), c.items, 0.02) << c.name;
    EXPECT_NEAR(t.Share(t.garbage), c.garbage_share, 0.02) << c.name;
    EXPECT_NEAR(static_cast<double>(t.rare) / t.items, c.rare_of_items, 0.025) << c.name;
  }
}

class TileDataTest : public ::testing::Test {
 protected:
  void SetUp() override { w.Settle(); }
  TileData* Tile(int x, int y) { return w.ground->JudgeGroundTitle(x, y); }
  engine::Color OutlineColor(TileData* td) { return td->item->GetComponent<engine::SpriteRenderer>()->color; }
  engine::Color PictureColor(TileData* td) {
    return td->item->Find("item")->GetComponent<engine::SpriteRenderer>()->color;
  }
  support::DigWorld w;
};

TEST_F(TileDataTest, RareItemsAreOutlinedByDepth) {
  // The pairs 15 and 16, and 100 and 101, lie on either side of a colour change.
  const std::pair<int, engine::Color> cases[] = {
      {15, w.ground->color_1}, {16, w.ground->color_2}, {31, w.ground->color_3}, {100, w.ground->color_4}, {101, w.ground->color_5}};
  for (auto [index, colour] : cases) {
    TileData* td = Tile(0, 2);
    td->ChangeRareItem(index, 10004);
    ASSERT_TRUE(td->item);
    EXPECT_EQ(OutlineColor(td), colour) << index;
    EXPECT_EQ(PictureColor(td), engine::Color::White()) << index;
    EXPECT_GE(td->item->localScale().x, 1.0f);
    EXPECT_LE(td->item->localScale().x, 1.3f);
    EXPECT_LE(std::abs(td->item->localEulerAngles().z), 85.f);
  }
  EXPECT_EQ(w.ground->color_1, engine::Color::Rgb8(172, 44, 19));
}

TEST_F(TileDataTest, CashAndBoxKeepTheirLook) {
  TileData* td = Tile(1, 2);
  td->ChangeDollar();
  EXPECT_EQ(td->item_id, 1);
  EXPECT_EQ(td->item->localScale(), engine::Vec3::One());
  EXPECT_EQ(td->item->localEulerAngles().z, 0);
  td = Tile(-1, 2);
  td->ChangeBaoXiang();
  EXPECT_EQ(td->item_id, 2);
  EXPECT_EQ(PictureColor(td), engine::Color::White());
}

TEST_F(TileDataTest, HardTilesStayEmptyAndReuseClearsTheTile) {
  TileData* td = Tile(0, 3);
  td->ChangeRareItem(3, 10002);
  engine::Node* item = td->item.get();
  // Reusing a tile with hardness 2 has to empty it and give its item back; otherwise the old find
  // would stay attached to a tile that should hold nothing.
  td->Init(1, 4000, 2);
  EXPECT_EQ(td->hp, 2);
  EXPECT_EQ(td->item_id, 0);
  EXPECT_FALSE(td->item);
  EXPECT_EQ(td->sortingOrder(), 4000);
  EXPECT_EQ(item->parent(), w.pool->node()) << "the old item went back to the pool";
  td->ChangeRareItem(3, 10002);
  // Switching the tile off is the second way its contents are cleared, without another Init.
  td->node()->SetActive(false);
  EXPECT_EQ(td->item_id, 0);
  EXPECT_FALSE(td->item);
}

TEST_F(TileDataTest, MissingListIsLoggedAndTheTileStaysEmpty) {
  w.host.item_lists.clear();
  // With a garbage chance of 0, a tile can hold only an item or nothing, so any id other than 0
  // would have to come from a missing list.
  w.host.probability.assign(10, {0, 0});
  engine::Log::ClearCaptured();
  int items = 0;
  for (int i = 0; i < 20; ++i) {
    w.ground->OnCreateGround();
    for (auto& td : w.ground->ground_list.back().tile) items += td && td->item_id != 0;
  }
  EXPECT_EQ(items, 0);
  EXPECT_TRUE(engine::Log::HasCaptured("no item list for depth index", engine::Log::Level::ERROR));
}

}  // namespace
