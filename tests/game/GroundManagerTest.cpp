/*
 * Checks how the ground is laid out, dug, refilled and given its special items, and which colour
 * the camera clears to. Each test starts from a settled DigWorld, whose ground already has its
 * seven rows, and changes the host or player values that the ground reads when it places things. A
 * refresh finishes only over later frames, so tests step the world before they look at the tiles.
 * Rows are counted from 0 in ground_list but from 1 in cell coordinates, and x runs from -2 to 2
 * around the middle column.
 */
#include "game/GroundManager.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/Template.h"
#include "game/TileData.h"
#include "support/DigWorld.h"

namespace {

using Pebblekit::Coordinates;

// Reads the number that follows the first four characters of the node's name; stoi throws if there
// is none, so the name's form is part of what the tests rely on.
int Kind(TileData* td) { return std::stoi(td->node()->name().substr(4)); }

class GroundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { w.Settle(); }
  support::DigWorld w;
};

TEST_F(GroundManagerTest, FreshLayoutMakesSevenRows) {
  GroundManager& g = *w.ground;
  EXPECT_FALSE(g.isRefresh);
  EXPECT_FLOAT_EQ(g.tile_verb, 3.6f);
  ASSERT_EQ(g.current_index, 7);
  ASSERT_EQ(g.ground_list.size(), 7u);
  // Column 2 is the middle, at x = 0, and each row lies 3.6 lower: row 3 is at y = -0.4 - 10.8 =
  // -11.2. The sorting order falls by 2 a row, so row 3 has 4994 and upper rows draw over lower
  // ones.
  for (int r = 0; r < 7; ++r) {
    ASSERT_EQ(g.ground_list[r].tile.size(), 5u);
    for (int c = 0; c < 5; ++c) {
      TileData* td = g.ground_list[r].tile[c].get();
      ASSERT_NE(td, nullptr);
      const int kind = Kind(td);
      if (r == 0) EXPECT_TRUE(kind >= 1 && kind <= 3) << kind;
      else EXPECT_TRUE(kind >= 4 && kind <= 6) << kind;
      EXPECT_EQ(td->hp, 1);
      EXPECT_EQ(td->sortingOrder(), 5000 - 2 * r);
      const engine::Vec3 p = td->node()->localPosition();
      EXPECT_NEAR(p.x, 3.6f * (c - 2), 1e-4);
      EXPECT_NEAR(p.y, -0.4f - 3.6f * r, 1e-4);
    }
  }
}

TEST_F(GroundManagerTest, RowsByDepth) {
  GroundManager& g = *w.ground;
  while (g.current_index < 17) g.OnCreateGround();
  // List index 15 is the hard row, with two hit points and nothing buried, while index 16 is back
  // to one hit point.
  for (int c = 0; c < 5; ++c) {
    TileData* hard = g.ground_list[15].tile[c].get();
    EXPECT_TRUE(Kind(hard) == 18 || Kind(hard) == 19);
    EXPECT_EQ(hard->hp, 2);
    EXPECT_EQ(hard->item_id, 0);
    EXPECT_FALSE(hard->item);
    EXPECT_EQ(Kind(g.ground_list[16].tile[c].get()), 8);
    EXPECT_EQ(g.ground_list[16].tile[c]->hp, 1);
  }
}

TEST_F(GroundManagerTest, CellsAndLookups) {
  EXPECT_EQ(GroundManager::GetPlayerPos({0, 0}), (engine::Vec3{0, 2.6f, 0}));
  // x is -1 * 3.6 and y is 2.6 - 3 * 3.6 = -8.2.
  const engine::Vec3 p = GroundManager::GetPlayerPos({-1, 3});
  EXPECT_NEAR(p.x, -3.6f, 1e-5);
  EXPECT_NEAR(p.y, -8.2f, 1e-5);
  GroundManager& g = *w.ground;
  // One step outside on each side: columns end at 2 and -2, row 0 is above the ground, and row 8
  // has not been made yet. All give null.
  EXPECT_EQ(g.JudgeGroundTitle(3, 1), nullptr);
  EXPECT_EQ(g.JudgeGroundTitle(-3, 1), nullptr);
  EXPECT_EQ(g.JudgeGroundTitle(0, 0), nullptr);
  EXPECT_EQ(g.JudgeGroundTitle(0, 8), nullptr);
  // Cell (x, y) maps to ground_list[y - 1].tile[x + 2].
  EXPECT_EQ(g.JudgeGroundTitle(0, 1), g.ground_list[0].tile[2].get());
  EXPECT_EQ(g.JudgeGroundTitle(Coordinates(-2, 7)), g.ground_list[6].tile[0].get());

  // The pointer is fetched first because the lookup gives null once the tile is dug. The tile
  // itself can still be read: it is switched off and loses its item.
  TileData* td = g.JudgeGroundTitle(1, 2);
  g.DestroyGroundTile({1, 2});
  EXPECT_EQ(g.JudgeGroundTitle(1, 2), nullptr);
  EXPECT_FALSE(td->node()->activeSelf());
  EXPECT_EQ(td->item_id, 0);
  g.DestroyGroundTile({1, 2});  // already empty: nothing
  g.DestroyGroundTile({0, 0});
}

TEST_F(GroundManagerTest, ProbabilityIndexFollowsTheRowAndCaps) {
  GroundManager& g = *w.ground;
  w.host.probability.assign(10, {0, 0});  // no garbage, no rare: every buried thing names its index
  // The first seven rows were drawn with the earlier table, so they have to be laid again.
  g.OnRefreshGround();
  w.h.Step(2);
  while (g.current_index < 40) g.OnCreateGround();
  int checked = 0;
  for (int r = 0; r < 40; ++r)
    for (auto& td : g.ground_list[r].tile)
      if (td && td->item_id) {
        // The table has ten entries, so the index stops at 9: row 0 buries 1002, row 8 buries
        // 1010, and row 30 still buries 1010.
        EXPECT_EQ(td->item_id, 1001 + std::min(r + 1, 9)) << "row " << r;
        ++checked;
      }
  // Without a minimum the test would also pass if nothing had been buried.
  EXPECT_GT(checked, 40);
}

TEST_F(GroundManagerTest, SecondRefreshWhileOneRunsIsIgnored) {
  GroundManager& g = *w.ground;
  // An eighth row makes the refresh visible, since the ground must return to seven. The 35
  // children, 7 rows of 5, show that neither the old tiles nor a second layout stay under the
  // parent.
  g.OnCreateGround();
  g.OnRefreshGround();
  EXPECT_TRUE(g.isRefresh);
  g.OnRefreshGround();
  w.h.Step(3);
  EXPECT_EQ(g.current_index, 7);
  EXPECT_EQ(g.ground_list.size(), 7u);
  EXPECT_EQ(g.node()->Find("ground_tile")->ChildCount(), 35);
}

TEST_F(GroundManagerTest, SpecialItemPlacement) {
  GroundManager& g = *w.ground;
  struct Case {
    const char* name;
    bool has_dollar, is_dollar, owns_all;
    int32_t expected_id;
  };
  // Cash, id 1, needs both the win and a running event. Otherwise the box, id 2, is placed unless
  // all robots are owned, and then nothing is.
  const Case cases[] = {
      {"cash won in the event", true, true, false, 1},
      {"cash won but the event is off: box", true, false, false, 2},
      {"box", false, false, false, 2},
      {"all robots owned: nothing", false, false, true, 0},
      {"cash beats owning all robots", true, true, true, 1},
  };
  for (const Case& c : cases) {
    // The cell may differ from round to round, so several rounds test the allowed area. Each
    // starts on fresh ground so that the item of the last round is not counted.
    for (int round = 0; round < 8; ++round) {
      g.OnRefreshGround();
      w.h.Step(2);
      w.player->isHasDollar = c.has_dollar;
      w.host.is_dollar = c.is_dollar;
      w.host.owns_all_robots = c.owns_all;
      g.ChangeDollar();
      int found = 0;
      for (int y = 1; y <= 7; ++y)
        for (int x = -2; x <= 2; ++x) {
          TileData* td = g.JudgeGroundTitle(x, y);
          if (td->item_id != 1 && td->item_id != 2) continue;
          ++found;
          EXPECT_EQ(td->item_id, c.expected_id) << c.name;
          ASSERT_TRUE(td->item) << c.name;
          EXPECT_EQ(td->item->name(), std::to_string(td->item_id));
          if (td->item_id == 1) {
            EXPECT_TRUE(y == 2 || y == 3) << c.name;
            EXPECT_TRUE(x >= -1 && x <= 1) << c.name;
            EXPECT_EQ(td->item->localEulerAngles().z, 0);
          } else {
            EXPECT_TRUE(y >= 5 && y <= 7) << c.name;
            EXPECT_EQ(x, 0) << c.name;
          }
        }
      EXPECT_EQ(found, c.expected_id ? 1 : 0) << c.name;
    }
  }
}

TEST_F(GroundManagerTest, RareRowsKeepTheCashItemAndReplaceTheBox) {
  GroundManager& g = *w.ground;
  // Cash and box are put into the same row, so that one call shows both outcomes.
  g.JudgeGroundTitle(-1, 3)->ChangeDollar();
  g.JudgeGroundTitle(1, 3)->ChangeBaoXiang();
  g.ChangeRareItems(10005, 3);
  for (int x = -2; x <= 2; ++x) {
    TileData* td = g.JudgeGroundTitle(x, 3);
    if (x == -1) {
      EXPECT_EQ(td->item_id, 1);
      continue;
    }
    EXPECT_EQ(td->item_id, 10005) << x;
    ASSERT_TRUE(td->item);
    EXPECT_EQ(td->item->name(), "10005");
    EXPECT_EQ(td->node()->ChildCount(), 1) << "the old item went back to the pool";
  }
  g.ChangeRareItems(99999, 4);  // no such rare template: the row stays
  for (int x = -2; x <= 2; ++x) EXPECT_NE(g.JudgeGroundTitle(x, 4)->item_id, 99999);
}

TEST_F(GroundManagerTest, CameraClearsToTheEdgeOfTheShownBackground) {
  GroundManager& g = *w.ground;
  const engine::Color own = w.camera->backgroundColor;
  engine::Node* bgs[3];
  for (int i = 0; i < 3; ++i) {
    bgs[i] = g.node()->CreateChild("bg_" + std::to_string(i + 1));
    bgs[i]->SetPosition({0, -4.27f, 0});
  }
  g.bg_1 = bgs[0];
  g.bg_2 = bgs[1];
  g.bg_3 = bgs[2];
  const engine::Color sky1 = engine::Color::FromHex("#4fb6f2"), deep1 = engine::Color::FromHex("#3e2414");
  const engine::Color sky2 = engine::Color::FromHex("#3b3f8f"), deep2 = engine::Color::FromHex("#231820");
  g.edges_1 = GroundManager::Edges{sky1, deep1};
  g.edges_2 = GroundManager::Edges{sky2, deep2};
  struct Case {
    const char* name;
    bool shown[3];
    float camera_y;
    engine::Color expected;
  };
  // The cases build on each other, as the colour stays between them: the last one expects deep2
  // only because the cross-fade before it left that colour. Level with the picture's centre, y =
  // -4.27, still counts as sky, and -4.3 is already deep.
  const Case cases[] = {
      {"title, high above", {true, false, false}, 10, sky1},
      {"home, level with the picture's centre", {true, false, false}, -4.27f, sky1},
      {"just below the centre", {true, false, false}, -4.3f, deep1},
      {"deep in a dig", {true, false, false}, -120, deep1},
      {"second picture", {false, true, false}, 10, sky2},
      {"second picture, deep", {false, true, false}, -60, deep2},
      {"cross-fade: the one coming in", {true, true, false}, -60, deep2},
      {"a picture without edges keeps the last colour", {false, false, true}, 10, deep2},
  };
  EXPECT_EQ(w.camera->backgroundColor, own) << "nothing changes before a frame";
  for (const Case& c : cases) {
    for (int i = 0; i < 3; ++i) bgs[i]->SetActive(c.shown[i]);
    w.camera->node()->SetPosition({0, c.camera_y, -5});
    w.h.Step();
    EXPECT_EQ(w.camera->backgroundColor, c.expected) << c.name;
  }
}

TEST_F(GroundManagerTest, EdgesReadFromTheTemplate) {
  struct Case {
    const char* name;
    const char* edges;
    bool ok;
  };
  // Each listed picture needs exactly two colours, and a picture left out, such as bg_2 in the
  // first case, simply has no edges.
  const Case cases[] = {
      {"two colours each", R"({"bg_1": ["#4fb6f2", "#3e2414"], "bg_3": ["#07081f", "#0e0818"]})", true},
      {"one colour", R"({"bg_1": ["#4fb6f2"]})", false},
      {"not a colour", R"({"bg_2": ["#4fb6f2", 7]})", false},
  };
  for (const Case& c : cases) {
    const std::string text = std::string(R"({"name": "Ground", "components": [{"type": "GroundManager", "edges": )") +
                             c.edges + "}]}";
    std::string error;
    auto tpl = engine::Template::Parse(text, "test/ground", "ground.json", &error);
    // Wrong edges do not stop the parsing; they make Build return null, with an error that names
    // the component.
    ASSERT_TRUE(tpl) << c.name << ": " << error;
    std::unique_ptr<engine::Node> tree = tpl->Build(&error);
    ASSERT_EQ(tree != nullptr, c.ok) << c.name << ": " << error;
    if (!c.ok) {
      EXPECT_NE(error.find("GroundManager"), std::string::npos) << c.name << ": " << error;
      continue;
    }
    auto* g = tree->GetComponent<GroundManager>();
    ASSERT_TRUE(g->edges_1.has_value());
    EXPECT_EQ(g->edges_1->sky, engine::Color::FromHex("#4fb6f2"));
    EXPECT_EQ(g->edges_1->deep, engine::Color::FromHex("#3e2414"));
    EXPECT_FALSE(g->edges_2.has_value());
    ASSERT_TRUE(g->edges_3.has_value());
    EXPECT_EQ(g->edges_3->deep, engine::Color::FromHex("#0e0818"));
  }
}

}  // namespace
