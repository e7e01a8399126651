/*
 * Runs the lifetime counters, which are static members of one class, through sequences of digs,
 * coin changes and reloads. Each test starts on an empty memory store; calls change the counters,
 * and a further Load stands in for a restart, so what it brings back is what had been saved.
 * Stored text is planted and read back through DataEncryption, the form in which the store holds
 * it. The last test swaps in a database file to show that the figures outlive the store object.
 */
#include "data/LifetimeStats.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "data/ConfigFixture.h"
#include "data/PlayerDataManager.h"
#include "engine/Clock.h"
#include "engine/PrefStore.h"
#include "engine/Settings.h"
#include "engine/SqlitePrefStore.h"
#include "framework/DataEncryption.h"

using datatest::ConfigFixture;
using LS = LifetimeStats;

namespace {

class LifetimeStatsTest : public ::testing::Test {
 protected:
  // Load comes last because it reads from whatever store is installed, so the store has to be in
  // place before it.
  void SetUp() override {
    engine::Settings::Reset();
    fx = std::make_unique<ConfigFixture>("lifetime");
    fx->WriteMinimalTables();
    LoadConfigData::Init();
    store = std::make_shared<engine::MemoryPrefStore>();
    engine::PrefStore::Install(store);
    LS::Load(0);
  }
  void TearDown() override {
    LS::ResetForTests();
    PlayerDataManager::ResetForTests();
    engine::PrefStore::Install(nullptr);
    fx.reset();
  }

  std::unique_ptr<ConfigFixture> fx;
  // Shared with PrefStore, so a test can look at or overwrite the raw stored text behind the back
  // of the counters.
  std::shared_ptr<engine::MemoryPrefStore> store;
};

TEST_F(LifetimeStatsTest, ANewProfileHasZerosAndNoKey) {
  EXPECT_EQ(LS::digs, 0);
  EXPECT_TRUE(LS::recent.empty());
  EXPECT_FALSE(store->HasKey(LS::kKey));
  EXPECT_EQ(LS::Summary(),
            "lifetime: digs 0, deepest 0m, best haul 0, coins earned 0 spent 0, items normal 0 golden 0, "
            "golden rushes 0, revives 0, time played 0s");
}

TEST_F(LifetimeStatsTest, EachDigEndAddsItsFiguresAndKeepsTheLastThirty) {
  LS::CountGoldenRush();
  LS::CountGoldenRush();
  LS::CountRevive();
  // The last argument is a running clock, not the length of the dig: 90 and then 150 make 150 in
  // all, as the second dig adds only the 60 since the first.
  LS::EndDig(40, 500, 6, 1, 90.0);
  EXPECT_EQ(LS::digs, 1);
  EXPECT_EQ(LS::golden_rushes, 2);
  EXPECT_EQ(LS::revives, 1);
  EXPECT_DOUBLE_EQ(LS::seconds_played, 90.0);
  LS::EndDig(20, 900, 2, 0, 150.0);  // shallower, richer: each best on its own
  EXPECT_EQ(LS::deepest, 40);
  EXPECT_EQ(LS::best_haul, 900);
  EXPECT_EQ(LS::normal_items, 8);
  EXPECT_EQ(LS::golden_items, 1);
  EXPECT_EQ(LS::golden_rushes, 2);  // the per-dig counts start again after a dig's end
  EXPECT_DOUBLE_EQ(LS::seconds_played, 150.0);
  LS::EndDig(10, 0, 0, 0, 5.0);  // a clock that went back (a new world) adds no time
  EXPECT_DOUBLE_EQ(LS::seconds_played, 150.0);
  // The clock restarted at 5, so 65 adds 60 and the total goes from 150 to 210.
  LS::EndDig(10, 0, 0, 0, 65.0);
  EXPECT_DOUBLE_EQ(LS::seconds_played, 210.0);

  // Depth and haul both carry the loop index, which tells the kept entries apart: index 10 gives
  // the front's 110, index 39 the back's 139 and 39.
  for (int i = 0; i < 40; ++i) LS::EndDig(100 + i, i, 0, 0, 65.0);
  ASSERT_EQ(LS::recent.size(), LS::kRecentDigs);
  EXPECT_EQ(LS::recent.front().depth, 110);  // the oldest ten of these forty dropped out
  EXPECT_EQ(LS::recent.back().depth, 139);
  EXPECT_EQ(LS::recent.back().haul, 39);
  EXPECT_EQ(LS::digs, 44);
}

TEST_F(LifetimeStatsTest, CoinChangesCountAsEarnedOrSpent) {
  PlayerDataManager::coin = 100;
  struct Case {
    int64_t change;
    int64_t earned, spent;
  } cases[] = {{250, 250, 0}, {-80, 250, 80}, {-1000, 250, 80} /* refused: not enough coins */, {0, 250, 80}};
  // The expected totals are running ones, since the cases act on the same profile one after
  // another: the 250 earned stays while the 80 is added to spent.
  for (const Case& c : cases) {
    PlayerDataManager::ChangeCoin(c.change);
    EXPECT_EQ(LS::coins_earned, c.earned) << c.change;
    EXPECT_EQ(LS::coins_spent, c.spent) << c.change;
  }
  // A gain clamped at the largest amount counts only what was added.
  PlayerDataManager::coin = INT64_MAX - 5;
  // Only 5 fit below the limit, so earned goes from 250 to 255, not to 350.
  PlayerDataManager::ChangeCoin(100);
  EXPECT_EQ(LS::coins_earned, 255);
}

TEST_F(LifetimeStatsTest, FiguresSurviveARestartAndABrokenValueReadsAsZeros) {
  LS::CountRevive();
  LS::EndDig(70, 1234, 3, 2, 42.0);
  // Comes after the dig's end, so the 30 has to reach the store without another EndDig to carry
  // it.
  LS::CountCoins(-30);
  LS::Load(0);
  EXPECT_EQ(LS::digs, 1);
  EXPECT_EQ(LS::deepest, 70);
  EXPECT_EQ(LS::best_haul, 1234);
  EXPECT_EQ(LS::revives, 1);
  EXPECT_EQ(LS::coins_spent, 30);
  EXPECT_DOUBLE_EQ(LS::seconds_played, 42.0);
  ASSERT_EQ(LS::recent.size(), 1u);
  EXPECT_EQ(LS::recent[0].haul, 1234);

  // A figure of the wrong type and a text cut off in the middle both leave digs at 0, while a bad
  // entry inside the history costs only that entry.
  for (const char* bad : {"{\"digs\": \"many\"}", "[1,2", "{\"recent\": [[1]], \"digs\": 3}"}) {
    SCOPED_TRACE(bad);
    store->SetString(LS::kKey, Pebblekit::DataEncryption::Encrypt(bad));
    LS::Load(0);
    if (std::string(bad).find("\"digs\": 3") != std::string::npos) {
      EXPECT_EQ(LS::digs, 3);  // a malformed entry of the history is skipped, the rest kept
      EXPECT_TRUE(LS::recent.empty());
    } else {
      EXPECT_EQ(LS::digs, 0);
    }
    EXPECT_EQ(Pebblekit::DataEncryption::Decipher(store->GetString(LS::kKey, "")), bad);  // left as it is
  }
}

TEST_F(LifetimeStatsTest, ADigEndIsOneDurableWrite) {
  // The process id keeps test runs going on at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("delvora_lifetime_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // PrefStore holds the only reference to this object, so installing null below releases it and
  // the second store opens the file afresh.
  engine::PrefStore::Install(std::make_shared<engine::SqlitePrefStore>(dir / "prefs.db"));
  LS::Load(0);
  LS::EndDig(30, 300, 1, 0, 10.0);
  LS::EndDig(50, 200, 1, 0, 20.0);
  engine::PrefStore::Install(nullptr);  // closes the file
  // A new process on the same file, as after a kill between digs.
  engine::PrefStore::Install(std::make_shared<engine::SqlitePrefStore>(dir / "prefs.db"));
  LS::Load(0);
  EXPECT_EQ(LS::digs, 2);
  EXPECT_EQ(LS::deepest, 50);
  ASSERT_EQ(LS::recent.size(), 2u);
  EXPECT_EQ(LS::recent[1].depth, 50);
  engine::PrefStore::Install(nullptr);
  std::filesystem::remove_all(dir);
}

}  // namespace
