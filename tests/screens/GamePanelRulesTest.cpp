/*
 * Checks the static calculations of GamePanel without opening a scene, mostly through tables of
 * inputs placed on either side of a threshold. The wheel tests follow the path of a draw:
 * BuildItemList turns row weights into cumulative ranges, FindSector looks a value up in them, and
 * LandingAngle turns a sector into a resting angle. The price tests read the configuration tables,
 * which their fixture loads before each test and drops after it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "data/Config_GameLottery.h"
#include "data/LoadConfigData.h"
#include "data/PlayerDataManager.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "screens/GamePanel.h"

namespace {

using Pebblekit::LotteryItem;

// Six per row up to row 100, then 0.05 per row until the length stops at 698: row 2059 gives 600 +
// 1959 * 0.05 = 697.95.
TEST(GamePanelRulesTest, DepthGaugeGrowsSixPerRowThenSlowlyToItsEnd) {
  struct Case {
    int row;
    float length;
  } cases[] = {{0, 0}, {1, 6}, {100, 600}, {101, 600.05f}, {2059, 697.95f}, {2060, 698}, {5000, 698}};
  for (const Case& c : cases) EXPECT_NEAR(GamePanel::DepthGaugeLength(c.row), c.length, 1e-3f) << c.row;
  // The arrow sits at 351 - length: row 100 puts it at -249.
  EXPECT_FLOAT_EQ(351.f - GamePanel::DepthGaugeLength(100), -249.f);
}

TEST(GamePanelRulesTest, BestMarkerFollowsMetres) {
  struct Case {
    int metres;
    float y;
  } cases[] = {{91, 351 - 54.6f}, {1000, -249}, {1001, 351 - 600.05f}, {2960, -347}, {9000, -347}};
  for (const Case& c : cases) EXPECT_NEAR(351.f - GamePanel::BestMarkerLength(c.metres), c.y, 1e-3f) << c.metres;
}

// Up to twelve digits x is -22 per digit minus 50, so 12345 gives -160; the two longer amounts
// both sit at -300.
TEST(GamePanelRulesTest, CoinIconMovesLeftWithTheDigits) {
  struct Case {
    int64_t coin;
    float x;
  } cases[] = {{0, -72}, {7, -72}, {12345, -160}, {999'999'999'999, -314}, {1'000'000'000'000, -300},
               {9'000'000'000'000'000'000, -300}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(GamePanel::CoinIconX(c.coin), c.x) << c.coin;
}

// A balance built by adding float tenths, the way pick-ups add up.
float Tenths(int n) {
  float sum = 0;
  for (int i = 0; i < n; ++i) sum += 0.1f;
  return sum;
}

// The bands follow the balance the player sees: "$3.00" is 3 even when the float sum is a hair under.
TEST(GamePanelRulesTest, CashPickUpDrawsByBalance) {
  ASSERT_LT(Tenths(30), 3.f) << "the float sum this guards against";
  // The range is in cents: 10 to 30 below 3, 5 to 10 from 3 to under 6, nothing at exactly 6, and
  // 1 to 3 above it.
  struct Case {
    float balance;
    bool drawn;
    int lo, hi;
  } cases[] = {{0, true, 10, 30},         {2.99f, true, 10, 30},     {3.f, true, 5, 10},   {Tenths(30), true, 5, 10},
               {5.99f, true, 5, 10},      {6.f, false, 0, 0},        {Tenths(60), false, 0, 0},
               {6.01f, true, 1, 3},       {40.f, true, 1, 3}};
  for (const Case& c : cases) {
    const auto r = GamePanel::DollarDrawRange(c.balance);
    ASSERT_EQ(r.has_value(), c.drawn) << c.balance;
    if (!r) continue;
    EXPECT_EQ(r->first, c.lo) << c.balance;
    EXPECT_EQ(r->second, c.hi) << c.balance;
  }
}

class WheelListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both weight columns add up to 100: the second serves the ordinary wheel, the third the cash
    // wheel.
    rows_ = {{1, 30, 20}, {2, 30, 20}, {3, 20, 15}, {4, 20, 15}, {5, 0, 30}};
    for (const auto& r : rows_) rows.push_back(&r);
  }
  // The pointers in rows refer to these elements, so this vector must not grow once SetUp has
  // filled both.
  std::vector<Config_GameLottery> rows_;
  std::vector<const Config_GameLottery*> rows;
};

TEST_F(WheelListTest, OrdinaryWheelLeavesTheLastRowOut) {
  const auto list = GamePanel::BuildItemList(rows, false);
  const std::vector<LotteryItem> want = {{0, 0, 30, 1}, {1, 30, 60, 2}, {2, 60, 80, 3}, {3, 80, 100, 4}};
  EXPECT_EQ(list, want);
}

TEST_F(WheelListTest, CashWheelUsesEveryRowWithItsWeights) {
  const auto list = GamePanel::BuildItemList(rows, true);
  const std::vector<LotteryItem> want = {{0, 0, 20, 1}, {1, 20, 40, 2}, {2, 40, 55, 3}, {3, 55, 70, 4},
                                         {4, 70, 100, 5}};
  EXPECT_EQ(list, want);
}

TEST_F(WheelListTest, BoundariesBelongToTheEarlierSectorAndZeroWeightsOnlyWinFirst) {
  const auto list = GamePanel::BuildItemList(rows, true);
  struct Case {
    int v, sector;
  } cases[] = {{0, 0}, {1, 0}, {20, 0}, {21, 1}, {40, 1}, {55, 2}, {56, 3}, {70, 3}, {71, 4}, {100, 4}};
  // Neighbouring sectors share a bound and the earlier one wins, so 20 gives sector 0 and 21 gives
  // sector 1.
  for (const Case& c : cases) {
    const LotteryItem* s = GamePanel::FindSector(list, c.v);
    ASSERT_NE(s, nullptr) << c.v;
    EXPECT_EQ(s->id, c.sector) << c.v;
  }
  EXPECT_EQ(GamePanel::FindSector(list, 101), nullptr);
  // A weight-0 sector shares its bound with the one before and is never found...
  std::vector<Config_GameLottery> zero_rows = {{1, 10, 0}, {2, 0, 0}, {3, 10, 0}};
  std::vector<const Config_GameLottery*> z;
  for (const auto& r : zero_rows) z.push_back(&r);
  const auto zl = GamePanel::BuildItemList(z, false);
  // The ranges are [0, 10], [10, 10] and [10, 20], so 10 already matches sector 0.
  for (int v = 0; v <= 10; ++v) EXPECT_EQ(GamePanel::FindSector(zl, v)->id, 0) << v;
  // ...unless it is first: [0, 0] holds 0.
  zero_rows[0].orginal = 0;
  const auto first = GamePanel::BuildItemList(z, false);
  EXPECT_EQ(GamePanel::FindSector(first, 0)->id, 0);
}

TEST(GamePanelRulesTest, LandingAngleLeavesTheDiscOverItsSector) {
  for (int anglar : {72, 90}) {
    const int sectors = 360 / anglar;
    for (int index = 0; index < sectors; ++index)
      for (int offset : {5 - anglar, -5}) {
        // Both extremes of the offset are tried: sector 1 of a 72-degree wheel must land between
        // -1795 and -1733.
        const float a = GamePanel::LandingAngle(anglar, index, offset);
        // Several whole turns back, then within the sector, 5 degrees clear of both edges.
        EXPECT_LE(a, -1800 + anglar * index - 5);
        EXPECT_GE(a, -1800 + anglar * (index - 1) + 5);
      }
  }
}

TEST(GamePanelRulesTest, ResultsPaceAndSlowdown) {
  struct Case {
    int total;
    std::vector<float> waits, flights;  // per item, in order
  };
  const Case cases[] = {
      {0, {}, {}},
      {3, {0.1f, 0.1f, 0.1f}, {0.4f, 0.4f, 0.4f}},
      {10, std::vector<float>(10, 0.1f), std::vector<float>(10, 0.4f)},
      {11,
       {0.08f, 0.08f, 0.08f, 0.08f, 0.08f, 0.08f, 0.08f, 0.08f, 0.18f, 0.28f, 0.38f},
       {0.15f, 0.15f, 0.15f, 0.15f, 0.15f, 0.15f, 0.15f, 0.30f, 0.45f, 0.60f, 0.75f}},
  };
  for (const Case& c : cases) {
    GamePanel::Pace pace = GamePanel::StartPace(c.total);
    for (int i = 0; i < c.total; ++i) {
      // The wait is read before SlowDown and the flight after it: with 11 items, the call for the
      // eighth raises its own flight to 0.30 and the ninth's wait to 0.18.
      EXPECT_NEAR(pace.wait, c.waits[i], 1e-5f) << c.total << " item " << i;
      GamePanel::SlowDown(pace, c.total, i + 1);
      EXPECT_NEAR(pace.flight, c.flights[i], 1e-5f) << c.total << " item " << i;
    }
  }
}

class ItemPriceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadConfigData::ResetForTests();
    LoadConfigData::Init();
  }
  void TearDown() override { LoadConfigData::ResetForTests(); }
};

TEST_F(ItemPriceTest, PricesComeFromTheItemRowAndAMissingRowIsLoggedAndPricedByTheFirst) {
  const auto& t = LoadConfigData::_Config_ResourcesManager;
  ASSERT_NE(t.GetData(1001), nullptr);
  ASSERT_NE(t.GetData(1005), nullptr);
  EXPECT_EQ(GamePanel::ItemPrice(1005, false), t.GetData(1005)->normal_price);
  EXPECT_EQ(GamePanel::ItemPrice(10005, true), t.GetData(1005)->rare_price);
  // Compared as a difference, so errors logged earlier do not matter; each of the two missing rows
  // adds one.
  const int errors = engine::Log::CountErrors();
  EXPECT_EQ(GamePanel::ItemPrice(19999, true), t.GetData(1001)->rare_price);
  EXPECT_EQ(GamePanel::ItemPrice(9999, false), t.GetData(1001)->normal_price);
  EXPECT_EQ(engine::Log::CountErrors(), errors + 2);
}

}  // namespace
