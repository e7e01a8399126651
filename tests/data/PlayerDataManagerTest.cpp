/*
 * Drives the static player profile through starts, changes and failed writes, and compares what it
 * holds in memory with what the store holds. A test plants enciphered values with Put, calls Start
 * to reset the statics and load them again, then reads fields directly and saved text through
 * Stored. Clock and store are replaceable globals, so time moves only when a test moves it, and
 * writes can be made to fail. Later tests cover a real database file, changes of several keys as
 * one commit, and a round trip of the whole key table.
 */
#include "data/PlayerDataManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "data/ConfigFixture.h"
#include "data/ProfileAnalytics.h"
#include "data/ProfileEvents.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/SqlitePrefStore.h"
#include "engine/Settings.h"
#include "framework/DataEncryption.h"

using datatest::ConfigFixture;
using Pebblekit::DataEncryption;
using K = ProfileKeys;
using PDM = PlayerDataManager;

namespace {

constexpr int32_t T = 1'767'225'600;  // 2026-01-01 00:00 UTC

// SetUp leaves the store empty and does not load the profile, so a test can plant stored values
// first and then call Start; a test that skips Start works on the values of a fresh reset.
class PlayerDataManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Settings::Reset();
    fx = std::make_unique<ConfigFixture>("pdm");
    // Four item rows, ids 1001 to 1004. The album lists are padded to this number, which is why a
    // new profile stores four zeros in each.
    fx->WriteMinimalTables(4);
    LoadConfigData::Init();
    clock = std::make_shared<engine::FakeClock>(T);
    engine::Clock::Install(clock);
    store = std::make_shared<engine::MemoryPrefStore>();
    engine::PrefStore::Install(store);
    PDM::ResetForTests();
  }
  // Unwire goes first because the wired pointers lead to `told`, a member of this fixture, and
  // would outlive it. The store and the clock are globals as well, so they are taken out before
  // the next test installs its own.
  void TearDown() override {
    Unwire();
    PDM::ResetForTests();
    engine::PrefStore::Install(nullptr);
    engine::Clock::Install(nullptr);
    fx.reset();
  }

  // A new process start on the same store.
  void Start() {
    PDM::ResetForTests();
    PDM::InitPlayerData();
  }
  // Both helpers go through the `store` member rather than the installed store. A test that wants
  // a new store therefore assigns the member as well as installing it, or these would look at the
  // old one.
  std::string Stored(const std::string& key) const { return DataEncryption::Decipher(store->GetString(key, "")); }
  void Put(const std::string& key, const std::string& plain) { store->SetString(key, DataEncryption::Encrypt(plain)); }
  std::set<std::string> Keys() const {
    std::set<std::string> out;
    for (const auto& [k, v] : store->Values()) out.insert(k);
    return out;
  }

  // What the scene and the analytics are told, once wired as the start-up wires them.
  struct Told : ProfileEvents, ProfileAnalytics {
    int opened = 0;
    std::vector<std::string> events;
    void DollarOpened() override { ++opened; }
    void Event(const std::string& name) override { events.push_back(name); }
  } told;
  void Wire() {
    ProfileEvents::Wire(&told);
    ProfileAnalytics::Wire(&told);
  }
  static void Unwire() {
    ProfileEvents::Wire(nullptr);
    ProfileAnalytics::Wire(nullptr);
  }

  std::unique_ptr<ConfigFixture> fx;
  std::shared_ptr<engine::FakeClock> clock;
  std::shared_ptr<engine::MemoryPrefStore> store;
};

}  // namespace

TEST_F(PlayerDataManagerTest, FirstStartStoresExactlyTheProfileKeys) {
  Start();
  // Compared as whole maps, so a key too many fails just as a missing or wrong one does. The cash
  // event's keys are left out on purpose: a start without the event must not create them.
  const std::map<std::string, std::string> expected = {{K::coin.key, "1000"},
                                                       {K::teach_process.key, "0"},
                                                       {K::best_depth.key, "0"},
                                                       {K::best_coin.key, "0"},
                                                       {K::isVibrate.key, "1"},
                                                       {K::isAudio.key, "1"},
                                                       {K::create_time.key, std::to_string(T)},
                                                       {K::last_logout_time.key, std::to_string(T)},
                                                       {K::logout_award_time.key, "0"},
                                                       {K::current_selsetor_role.key, "1"},
                                                       {K::golden_robot_count.key, "0"},
                                                       {K::boom_robot_count.key, "0"},
                                                       {K::wind_robot_count.key, "0"},
                                                       {K::auto_count.key, "3"},
                                                       {K::item_oil_up_count.key, "0"},
                                                       {K::item_weight_up_count.key, "0"},
                                                       {K::item_golden_drill_count.key, "0"},
                                                       {K::fish_line_strength_level.key, "1"},
                                                       {K::fish_line_length_level.key, "1"},
                                                       {K::offline_income_level.key, "1"},
                                                       {K::normal_item_picture.key, "0,0,0,0"},
                                                       {K::rare_item_picture.key, "0,0,0,0"},
                                                       {K::level_coin_mutiple_progress.key, "0"},
                                                       {K::rare_item_process.key, "0"},
                                                       {K::turntable_process.key, "0"},
                                                       {K::turntable_time.key, "0"}};
  std::map<std::string, std::string> actual;
  for (const auto& [k, v] : store->Values()) actual[k] = DataEncryption::Decipher(v);
  EXPECT_EQ(actual, expected);

  EXPECT_EQ(PDM::coin, 1000);
  EXPECT_EQ(PDM::fish_line_length_level, 1);
  EXPECT_EQ(PDM::fish_line_strength_level, 1);
  EXPECT_EQ(PDM::offline_income_level, 1);
  // These three are not stored; they are looked up in the table row of the level. Level 1 gives
  // length 10, strength 5 and income 1.
  EXPECT_EQ(PDM::fish_line_length, 10);
  EXPECT_EQ(PDM::fish_line_strength, 5);
  EXPECT_EQ(PDM::offline_income, 1);
  EXPECT_EQ(PDM::auto_count, 3);
  EXPECT_TRUE(PDM::isVibrate);
  EXPECT_TRUE(PDM::isAudio);
  EXPECT_EQ(PDM::logout_award_time, 0);
  EXPECT_EQ(PDM::create_time, T);
  EXPECT_EQ(PDM::last_logout_time, T);
  EXPECT_EQ(PDM::current_selsetor_role, 1);
  // Counts one more than the golden, boom and wind robots owned, so it begins at 1 and the taitan
  // robot comes with a count of 4.
  EXPECT_EQ(PDM::taitan_robot_count, 1);
  EXPECT_FALSE(PDM::has_taitan_robot);
  EXPECT_EQ(PDM::max_item_id, 1001);
  EXPECT_EQ(PDM::level_coin_mutiple, 3);  // award_multiple of item 1001
  // No cash event: none of its keys, none of its flags.
  EXPECT_FALSE(PDM::isDollar);
  EXPECT_FALSE(PDM::isFirstShare);
  EXPECT_FALSE(PDM::isFirstRate);
  EXPECT_EQ(PDM::non_rate_count, 0);
}

// The raw enciphered texts are compared, so a value rewritten in another form would show as well.
// The clock stands still between the two starts, so no time away is added to the award.
TEST_F(PlayerDataManagerTest, SecondStartReadsTheProfileBackUnchanged) {
  Start();
  const auto first = store->Values();
  const int64_t coin = PDM::coin;
  Start();
  EXPECT_EQ(store->Values(), first);
  EXPECT_EQ(PDM::coin, coin);
  EXPECT_EQ(PDM::create_time, T);
  EXPECT_EQ(PDM::normal_item_picture, (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST_F(PlayerDataManagerTest, LogoutAwardGrowsByTimeAwayCappedAtTwelveHours) {
  struct Case {
    int32_t last_seen;
    int32_t owed;
    int32_t expected;
  };
  // The result is owed plus seconds away, held between 0 and 43200 (12 x 3600): 1000 + 600 = 1600,
  // while 100000 seconds away are cut to the cap. The INT32_MAX and INT32_MIN rows overflow if the
  // sum or the difference is taken in 32 bits. With -7000 owed and 60 seconds away the answer is
  // 0, not 60.
  for (const Case& c : {Case{T - 100000, 50, 43200}, Case{T - 600, 1000, 1600}, Case{T, 7, 7},
                        Case{T + 5000, 100, 100},  // the clock went backwards: nothing is taken away
                        Case{T - 10, INT32_MAX, 43200}, Case{INT32_MIN, 0, 43200},
                        // A damaged negative award owes nothing, and is saved so.
                        Case{T - 60, -7000, 0}, Case{T, INT32_MIN, 0}}) {
    // A fresh store for each case, so that nothing saved by the case before can take part in the
    // sum.
    store = std::make_shared<engine::MemoryPrefStore>();
    engine::PrefStore::Install(store);
    Put(K::last_logout_time.key, std::to_string(c.last_seen));
    Put(K::logout_award_time.key, std::to_string(c.owed));
    Start();
    EXPECT_EQ(PDM::logout_award_time, c.expected) << c.last_seen << " " << c.owed;
    EXPECT_EQ(Stored(K::logout_award_time.key), std::to_string(c.expected));
  }
}

TEST_F(PlayerDataManagerTest, OptionsLoadAsOnOnlyForOne) {
  // 2 is neither of the two numbers that get saved. It loads as off, so the toggle below turns the
  // option on and writes 1 over it.
  Put(K::isVibrate.key, "2");
  Put(K::isAudio.key, "0");
  Start();
  EXPECT_FALSE(PDM::isVibrate);
  EXPECT_FALSE(PDM::isAudio);
  PDM::ChangeVibrate();
  PDM::ChangeAudio();
  EXPECT_TRUE(PDM::isVibrate);
  EXPECT_EQ(Stored(K::isVibrate.key), "1");
  EXPECT_EQ(Stored(K::isAudio.key), "1");
  PDM::ChangeAudio();
  EXPECT_EQ(Stored(K::isAudio.key), "0");
}

TEST_F(PlayerDataManagerTest, BadStoredValuesFallBackAndTheRestLoads) {
  store->SetString(K::coin.key, "garbage!");
  Put(K::best_depth.key, "deep");
  // Too large for the counter, whose top is 65535. It has to be refused as a whole, since cutting
  // it to 16 bits would give 4464 fragments and with them a robot nobody earned.
  Put(K::golden_robot_count.key, "70000");
  Put(K::current_dollar.key, "x");
  Start();
  EXPECT_EQ(PDM::coin, 1000);
  EXPECT_EQ(PDM::best_depth, 0);
  EXPECT_EQ(PDM::golden_robot_count, 0);
  EXPECT_EQ(PDM::auto_count, 3);
  EXPECT_EQ(store->GetString(K::coin.key, ""), "garbage!");  // not repaired by a read
  EXPECT_EQ(Stored(K::best_depth.key), "deep");
  // The first save replaces the unreadable text, and it starts from the fallback: 1000 + 5 = 1005.
  EXPECT_TRUE(PDM::ChangeCoin(5));
  EXPECT_EQ(Stored(K::coin.key), "1005");
}

TEST_F(PlayerDataManagerTest, CoinsAndRecords) {
  Start();
  // Set in memory only, so the store still has 1000. That difference is what shows below that a
  // refused change saves nothing: a stray save would have written 400.
  PDM::coin = 400;
  EXPECT_FALSE(PDM::ChangeCoin(-500));
  EXPECT_EQ(PDM::coin, 400);
  EXPECT_EQ(Stored(K::coin.key), "1000");  // nothing saved
  // Spending the exact balance is allowed; a change is refused only when it would take the balance
  // below zero.
  EXPECT_TRUE(PDM::ChangeCoin(-400));
  EXPECT_EQ(PDM::coin, 0);
  EXPECT_EQ(Stored(K::coin.key), "0");
  EXPECT_TRUE(PDM::ChangeCoin(INT64_MAX));
  EXPECT_TRUE(PDM::ChangeCoin(10));  // saturates instead of wrapping negative
  EXPECT_EQ(PDM::coin, INT64_MAX);

  // Returns true only for a strictly better record, so reaching 120 a second time is not a new
  // one.
  EXPECT_TRUE(PDM::SetBestDepth(120));
  EXPECT_FALSE(PDM::SetBestDepth(120));
  EXPECT_FALSE(PDM::SetBestDepth(50));
  EXPECT_EQ(Stored(K::best_depth.key), "120");
  // Larger than 32 bits can hold, so both the field and its saved text must keep the full 64-bit
  // value.
  EXPECT_TRUE(PDM::SetBestCoin(5000000000));
  EXPECT_FALSE(PDM::SetBestCoin(4));
  EXPECT_EQ(Stored(K::best_coin.key), "5000000000");
}

TEST_F(PlayerDataManagerTest, UpgradesTakeTheirOwnColumnOfTheNewLevel) {
  Start();
  // Length is raised twice and the others once, so that the levels end up different and a value
  // taken from the wrong column or by the wrong level shows: length 30 at level 3, strength 10 at
  // level 2.
  PDM::UpgradeLineLength();
  PDM::UpgradeLineLength();
  PDM::UpgradeLineStrength();
  PDM::UpgradeOfflineIncome();
  EXPECT_EQ(PDM::fish_line_length_level, 3);
  EXPECT_EQ(PDM::fish_line_length, 30);
  EXPECT_EQ(PDM::fish_line_strength_level, 2);
  EXPECT_EQ(PDM::fish_line_strength, 10);
  EXPECT_EQ(PDM::offline_income_level, 2);
  EXPECT_EQ(PDM::offline_income, 2);
  EXPECT_EQ(Stored(K::fish_line_length_level.key), "3");
  EXPECT_EQ(Stored(K::fish_line_strength_level.key), "2");
  EXPECT_EQ(Stored(K::offline_income_level.key), "2");
  // Only the levels are saved, so the same figures after a restart prove that they are looked up
  // again at load.
  Start();
  EXPECT_EQ(PDM::fish_line_length, 30);
  EXPECT_EQ(PDM::fish_line_strength, 10);
}

TEST_F(PlayerDataManagerTest, SavedLevelOutsideTheTableUsesTheNearestRow) {
  Put(K::fish_line_length_level.key, "9");  // the table has 5 levels
  Put(K::fish_line_strength_level.key, "-3");
  Start();
  // The saved level is kept as it is; only the lookup is held inside the table. Level 9 reads row
  // 5 (length 50), and level -3 reads row 1 (strength 5).
  EXPECT_EQ(PDM::fish_line_length_level, 9);
  EXPECT_EQ(PDM::fish_line_length, 50);
  EXPECT_EQ(PDM::fish_line_strength, 5);
}

TEST_F(PlayerDataManagerTest, DigResultMultipleCycle) {
  Start();
  struct Case {
    int32_t m;
    std::vector<int32_t> by_progress;
  };
  // The amounts taken off m over the six steps are 0, 1, 2, 3, 2, 1. With m at 3 the fourth step
  // would come to 0, and 2 is expected there instead.
  for (const Case& c : {Case{5, {5, 4, 3, 2, 3, 4}}, Case{3, {3, 2, 1, 2, 1, 2}}}) {
    PDM::level_coin_mutiple = c.m;
    EXPECT_EQ(PDM::GetMaxLevelCoinMutiple(), c.m);
    for (int32_t p = 0; p < 6; ++p) {
      PDM::level_coin_mutiple_progress = p;
      EXPECT_EQ(PDM::GetLevelCoinMutiple(), c.by_progress[p]) << "m " << c.m << " progress " << p;
    }
    // Progress outside 0 to 5 gives the full multiple, as step 0 does.
    PDM::level_coin_mutiple_progress = 9;
    EXPECT_EQ(PDM::GetLevelCoinMutiple(), c.m);
  }
  struct Step {
    int32_t from;
    bool clear;
    int32_t to;
  };
  // Without the clear flag progress goes up by one and wraps from 5 to 0. With it, progress goes
  // back to 0 from 3 or 5, but 2 still moves on to 3. Values outside the cycle, 7 and -1 here,
  // stay as they are and are saved all the same.
  for (const Step& s : {Step{0, false, 1}, Step{2, true, 3}, Step{3, false, 4}, Step{3, true, 0}, Step{5, false, 0},
                        Step{5, true, 0}, Step{7, false, 7}, Step{-1, true, -1}}) {
    PDM::level_coin_mutiple_progress = s.from;
    PDM::RefreshCoinMutiple(s.clear);
    EXPECT_EQ(PDM::level_coin_mutiple_progress, s.to) << s.from;
    EXPECT_EQ(Stored(K::level_coin_mutiple_progress.key), std::to_string(s.to));
  }
}

TEST_F(PlayerDataManagerTest, TurntableCycle) {
  Start();
  PDM::ChangeTurntableProcess();
  PDM::ChangeTurntableProcess();
  EXPECT_EQ(PDM::turntable_process, 2);
  EXPECT_EQ(Stored(K::turntable_process.key), "2");
  // The waiting time is untouched until the third spin, which both takes the process back to 0 and
  // sets the time to 300 seconds from now.
  EXPECT_EQ(Stored(K::turntable_time.key), "0");
  PDM::ChangeTurntableProcess();
  EXPECT_EQ(PDM::turntable_process, 0);
  // Widened before the addition because turntable_time is a 64-bit value, unlike T.
  EXPECT_EQ(PDM::turntable_time, int64_t{T} + 300);
  EXPECT_EQ(Stored(K::turntable_time.key), std::to_string(int64_t{T} + 300));
  EXPECT_EQ(Stored(K::turntable_process.key), "0");
  PDM::ResetTurntableProcess();
  EXPECT_EQ(PDM::turntable_time, 0);
  EXPECT_EQ(Stored(K::turntable_time.key), "0");
}

TEST_F(PlayerDataManagerTest, BoostersAndAutomaticDigs) {
  Start();
  // The Get...Count functions are not plain getters: each uses up one booster and returns whether
  // there was one to use. The function pointers let one list of checks run over all three kinds.
  struct Booster {
    void (*add)(int32_t);
    bool (*use)();
    int32_t* count;
    const char* key;
  };
  for (const Booster& b :
       {Booster{&PDM::SetOilUpCount, &PDM::GetOilUpCount, &PDM::item_oil_up_count, K::item_oil_up_count.key},
        Booster{&PDM::SetWeightUpCount, &PDM::GetWeightUpCount, &PDM::item_weight_up_count,
                K::item_weight_up_count.key},
        Booster{&PDM::SetGoldenDrillCount, &PDM::GetGoldenDrillCount, &PDM::item_golden_drill_count,
                K::item_golden_drill_count.key}}) {
    SCOPED_TRACE(b.key);
    // With the key gone, a save made by the refused use would put it back and be seen. The count
    // in memory stays 0 through this.
    store->DeleteKey(b.key);
    EXPECT_FALSE(b.use());
    EXPECT_FALSE(store->HasKey(b.key));  // nothing saved
    b.add(2);
    EXPECT_EQ(Stored(b.key), "2");
    EXPECT_TRUE(b.use());
    EXPECT_TRUE(b.use());
    EXPECT_FALSE(b.use());
    EXPECT_EQ(*b.count, 0);
    EXPECT_EQ(Stored(b.key), "0");
  }
  // The argument is a change, not a new total, and may be negative: 3 - 1 + 5 = 7.
  PDM::SetAutoCount(-1);
  PDM::SetAutoCount(5);
  EXPECT_EQ(PDM::auto_count, 7);
  EXPECT_EQ(Stored(K::auto_count.key), "7");
}

TEST_F(PlayerDataManagerTest, RobotsUnlockByFragments) {
  Start();
  // Ten fragments are needed for the golden robot and for the boom robot, fifteen for the wind
  // robot. The second and third loops stop one short, so the single call after each shows the
  // exact step at which ownership changes.
  for (int i = 0; i < 10; ++i) PDM::GetRole2();
  for (int i = 0; i < 9; ++i) PDM::GetRole3();
  EXPECT_TRUE(PDM::has_golden_robot);
  EXPECT_FALSE(PDM::has_boom_robot);
  PDM::GetRole3();
  EXPECT_TRUE(PDM::has_boom_robot);
  // One to begin with plus golden and boom makes 3; the wind robot below brings it to 4 and
  // unlocks the taitan robot in the same call.
  EXPECT_EQ(PDM::taitan_robot_count, 3);
  for (int i = 0; i < 14; ++i) PDM::GetRole4();
  EXPECT_FALSE(PDM::has_wind_robot);
  EXPECT_FALSE(PDM::has_taitan_robot);
  PDM::GetRole4();
  EXPECT_TRUE(PDM::has_wind_robot);
  EXPECT_TRUE(PDM::has_taitan_robot);
  EXPECT_EQ(PDM::taitan_robot_count, 4);
  EXPECT_EQ(Stored(K::golden_robot_count.key), "10");
  EXPECT_EQ(Stored(K::boom_robot_count.key), "10");
  EXPECT_EQ(Stored(K::wind_robot_count.key), "15");
  PDM::SetCurrentRole(5);
  EXPECT_EQ(Stored(K::current_selsetor_role.key), "5");

  Start();  // ownership is derived from the counts at load
  EXPECT_TRUE(PDM::has_golden_robot && PDM::has_boom_robot && PDM::has_wind_robot && PDM::has_taitan_robot);
  EXPECT_EQ(PDM::current_selsetor_role, 5);

  // Set past every unlock step and to the top of the counter. A wrap to 0 here would also take the
  // robot away at the next start, because ownership follows from the count.
  PDM::golden_robot_count = 65535;
  PDM::GetRole2();  // a full counter stays full instead of wrapping to 0
  EXPECT_EQ(PDM::golden_robot_count, 65535);
  EXPECT_TRUE(PDM::has_golden_robot);
}

TEST_F(PlayerDataManagerTest, CountersAndClocks) {
  Start();
  PDM::SetRareItemCount(6);
  PDM::FinishATeach();
  PDM::FinishATeach();
  PDM::SetLastLogoutTime(T + 5);
  // Put in memory directly so that the reset has an award to clear.
  PDM::logout_award_time = 300;
  PDM::ResetLogoutAwardTime();
  EXPECT_EQ(Stored(K::rare_item_process.key), "6");
  EXPECT_EQ(Stored(K::teach_process.key), "2");
  EXPECT_EQ(Stored(K::last_logout_time.key), std::to_string(T + 5));
  EXPECT_EQ(PDM::logout_award_time, 0);
  EXPECT_EQ(Stored(K::logout_award_time.key), "0");
}

// The fixture's store, noting which writes asked not to wait for the disk.
class RelaxedNoting : public engine::PrefStore {
 public:
  explicit RelaxedNoting(std::shared_ptr<engine::MemoryPrefStore> inner) : inner_(std::move(inner)) {}
  bool HasKey(const std::string& key) const override { return inner_->HasKey(key); }
  std::string GetString(const std::string& key, const std::string& def) const override {
    return inner_->GetString(key, def);
  }
  bool SetString(const std::string& key, const std::string& value) override { return inner_->SetString(key, value); }
  // Notes the key and then writes at once like any other save, so a test can check both which way
  // a write went and what it stored.
  bool SetStringRelaxed(const std::string& key, const std::string& value) override {
    relaxed.push_back(key);
    return inner_->SetString(key, value);
  }
  bool DeleteKey(const std::string& key) override { return inner_->DeleteKey(key); }
  std::vector<std::string> Keys() const override { return inner_->Keys(); }
  std::vector<std::string> relaxed;

 protected:
  // The writes here are all single ones.
  bool CommitTransaction() override { return true; }
  void RollbackTransaction() override {}

 private:
  // The same object as the fixture's `store`, which is why Stored still sees the writes made
  // through this wrapper.
  std::shared_ptr<engine::MemoryPrefStore> inner_;
};

TEST_F(PlayerDataManagerTest, TheRunningClockAloneSkipsTheWaitForTheDisk) {
  auto noting = std::make_shared<RelaxedNoting>(store);
  engine::PrefStore::Install(noting);
  Start();
  // Drops what the start itself noted, so that the list holds only the four calls below.
  noting->relaxed.clear();
  PDM::SetLastLogoutTime(T + 5);
  PDM::logout_award_time = 300;
  PDM::ResetLogoutAwardTime();
  PDM::FinishATeach();
  // Equality with a list of one key covers both sides: the logout time must use the relaxed write,
  // and neither the award reset nor the finished teach step may use it.
  EXPECT_EQ(noting->relaxed, std::vector<std::string>{K::last_logout_time.key}) << "progress waits for the disk";
  EXPECT_EQ(Stored(K::last_logout_time.key), std::to_string(T + 5));
  EXPECT_EQ(PDM::last_logout_time, T + 5);
}

TEST_F(PlayerDataManagerTest, CashEventOpensOnceAndTellsTheScene) {
  Start();
  Wire();
  // Only the status text "Non-organic" opens the event. Another status, text that is not JSON, and
  // a status that is not a string are all refused, and leave no marker behind.
  EXPECT_FALSE(PDM::OnConversionData(R"({"af_status":"Organic"})"));
  EXPECT_FALSE(PDM::OnConversionData("not json"));
  EXPECT_FALSE(PDM::OnConversionData(R"({"af_status":1})"));
  EXPECT_FALSE(store->HasKey(K::dollar_marker.key));
  EXPECT_TRUE(PDM::OnConversionData(R"({"af_status":"Non-organic","media_source":"x"})"));
  EXPECT_TRUE(PDM::isDollar);
  // The event runs for 2592000 seconds, which is 30 days, from the moment it opens.
  EXPECT_EQ(PDM::dollar_finish_time, T + 2592000);
  EXPECT_EQ(PDM::dollar_bottom, 3);
  EXPECT_TRUE(PDM::isFirstShare);
  EXPECT_TRUE(PDM::isFirstRate);
  for (const char* key : {K::dollar_marker.key, K::dollar_finish_time.key, K::current_dollar.key, K::isFirstShare.key,
                          K::isFirstRate.key, K::non_rate_count.key})
    EXPECT_TRUE(store->HasKey(key)) << key;
  EXPECT_EQ(Stored(K::dollar_marker.key), "1");
  EXPECT_EQ(Stored(K::dollar_finish_time.key), std::to_string(T + 2592000));
  PDM::OpenDollar();  // already open: nothing
  EXPECT_EQ(told.opened, 1);
  EXPECT_EQ(told.events, (std::vector<std::string>{"open_dallor_1"}));

  // The first half left the event open and listeners wired. Both are undone, and the store is
  // replaced, so that the second opening starts from nothing.
  Unwire();
  PDM::ResetForTests();
  store = std::make_shared<engine::MemoryPrefStore>();
  engine::PrefStore::Install(store);
  PDM::OpenDollar();  // without a scene or analytics listening it still opens
  EXPECT_TRUE(PDM::isDollar);
  EXPECT_TRUE(store->HasKey(K::dollar_marker.key));
}

TEST_F(PlayerDataManagerTest, CashBalanceSetsTheLotteryGuarantee) {
  Put(K::dollar_marker.key, "1");
  Put(K::current_dollar.key, "5.5");
  Start();
  EXPECT_TRUE(PDM::isDollar);
  EXPECT_EQ(PDM::dollar_bottom, 3);
  // The argument is added to the balance: 5.5 + 0.6 is saved as 6.1, in short decimal text and not
  // with the float's rounding tail.
  PDM::SaveCurrentDollar(0.6f);
  EXPECT_EQ(Stored(K::current_dollar.key), "6.1");
  EXPECT_EQ(PDM::dollar_bottom, 4);
  Start();
  EXPECT_FLOAT_EQ(PDM::current_dollar, 6.1f);
  // The guarantee depends on the way a balance was reached as well as on its size: 6.1 gives 4
  // right after a save but 5 when read at a start, and the next save brings it back to 4.
  EXPECT_EQ(PDM::dollar_bottom, 5);
  PDM::SaveCurrentDollar(0.01f);
  EXPECT_EQ(PDM::dollar_bottom, 4);
  // Ends the event in memory only; the marker stays, so it still counts as having been opened.
  PDM::DollarOver();
  EXPECT_FALSE(PDM::isDollar);
  EXPECT_TRUE(store->HasKey(K::dollar_marker.key));
}

TEST_F(PlayerDataManagerTest, EventEndsByItsFinishTime) {
  struct Case {
    std::string dt;
    bool running;
  };
  // The event runs only while its finish time lies strictly after now: T itself is already over, T
  // + 1 still runs. The flags of sharing and rating are loaded either way, because the marker is
  // there.
  for (const Case& c : {Case{"1000", false}, Case{"999", false}, Case{std::to_string(T), false},
                        Case{std::to_string(T + 1), true}}) {
    store = std::make_shared<engine::MemoryPrefStore>();
    engine::PrefStore::Install(store);
    Put(K::dollar_marker.key, "1");
    Put(K::dollar_finish_time.key, c.dt);
    Start();
    EXPECT_EQ(PDM::isDollar, c.running) << c.dt;
    EXPECT_EQ(store->HasKey(K::current_dollar.key), c.running) << c.dt;  // the balance is read only while it runs
    EXPECT_TRUE(store->HasKey(K::isFirstShare.key));
  }
}

TEST_F(PlayerDataManagerTest, ShareAndRatingFlags) {
  Put(K::dollar_marker.key, "1");
  Put(K::non_rate_count.key, "3");
  Start();
  EXPECT_EQ(PDM::non_rate_count, 3);
  PDM::SetNonRateCount(4);
  EXPECT_EQ(Stored(K::non_rate_count.key), "4");
  PDM::SetIsFirstShare();
  EXPECT_FALSE(PDM::isFirstShare);
  // The stored number runs opposite to the flag: 1 means the first share has been made, so
  // isFirstShare is false. The same holds for the rating below.
  EXPECT_EQ(Stored(K::isFirstShare.key), "1");
  // Rating also ends the count of times not rated. It goes back to 0 here, both in memory and in
  // the store, and later changes are ignored.
  PDM::SetIsFirstRate();
  EXPECT_FALSE(PDM::isFirstRate);
  EXPECT_EQ(PDM::non_rate_count, 0);
  EXPECT_EQ(Stored(K::isFirstRate.key), "1");
  EXPECT_EQ(Stored(K::non_rate_count.key), "0");
  PDM::SetNonRateCount(7);  // rated: nothing
  EXPECT_EQ(PDM::non_rate_count, 0);
  Start();
  EXPECT_FALSE(PDM::isFirstShare);
  EXPECT_FALSE(PDM::isFirstRate);
}

TEST_F(PlayerDataManagerTest, NonRateCountChangesOnlyWhileTheEventRuns) {
  Start();
  // Forced to true so that the missing event is the only thing left that can stop the count from
  // changing.
  PDM::isFirstRate = true;
  PDM::SetNonRateCount(3);
  EXPECT_EQ(PDM::non_rate_count, 0);
  EXPECT_FALSE(store->HasKey(K::non_rate_count.key));
}

TEST_F(PlayerDataManagerTest, AlbumLoadsPadsAndFindsTheHighestItem) {
  struct Case {
    std::string f01, f02;
    std::vector<uint8_t> normal, rare;
    int32_t max_normal, max_rare, max_item;
    std::string saved_f01, saved_f02;
  };
  // An item's id is 1001 plus its place in the list, and the highest is that of the last entry
  // above zero: "2,2,1" ends at place 2 and gives 1003, the rare "0,1,0" gives 1002, and the
  // larger of the two becomes max_item_id. A list of zeros gives 1001. Short lists are filled with
  // zeros up to the four items and saved in that form.
  const std::vector<Case> cases = {
      {"1,0", "0,0", {1, 0, 0, 0}, {0, 0, 0, 0}, 1001, 1001, 1001, "1,0,0,0", "0,0,0,0"},
      {"2,2,1", "0,1,0", {2, 2, 1, 0}, {0, 1, 0, 0}, 1003, 1002, 1003, "2,2,1,0", "0,1,0,0"},
      {"0,0,0,1", "0,0,1,0", {0, 0, 0, 1}, {0, 0, 1, 0}, 1004, 1003, 1004, "0,0,0,1", "0,0,1,0"},
      // Longer than the table: kept whole; the multiple falls back to the last item row.
      {"0,0,0,0,1", "0,0,0,0,0", {0, 0, 0, 0, 1}, {0, 0, 0, 0, 0}, 1005, 1001, 1005, "0,0,0,0,1", "0,0,0,0,0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.f01);
    store = std::make_shared<engine::MemoryPrefStore>();
    engine::PrefStore::Install(store);
    Put(K::normal_item_picture.key, c.f01);
    Put(K::rare_item_picture.key, c.f02);
    Start();
    EXPECT_EQ(PDM::normal_item_picture, c.normal);
    EXPECT_EQ(PDM::rare_item_picture, c.rare);
    EXPECT_EQ(PDM::max_normal_item_id, c.max_normal);
    EXPECT_EQ(PDM::max_rare_item_id, c.max_rare);
    EXPECT_EQ(PDM::max_item_id, c.max_item);
    EXPECT_EQ(Stored(K::normal_item_picture.key), c.saved_f01);
    EXPECT_EQ(Stored(K::rare_item_picture.key), c.saved_f02);
    // The table ends at 1004, so item 1005 is checked against the row of 1004.
    const auto* row = LoadConfigData::_Config_ResourcesManager.GetData(std::min(c.max_item, 1004));
    EXPECT_EQ(PDM::level_coin_mutiple, row->award_multiple);
  }
}

TEST_F(PlayerDataManagerTest, AlbumListsAreReadApartAndNeitherWipesTheOther) {
  // Each stored list as plain text, or absent, or stored raw and undecipherable.
  const std::string kAbsent = "<absent>", kBroken = "<broken>";
  struct Case {
    std::string f01, f02;
    std::vector<uint8_t> normal, rare;
  };
  // A missing or unreadable list becomes zeros while the other keeps its entries. Inside a list a
  // bad entry costs only itself: "a,1,300,2" reads as 0,1,0,2, since 300 does not fit the one-byte
  // entry and must not wrap to 44. Both lists end up as long as the longest of the two and the
  // item table.
  const std::vector<Case> cases = {
      {kBroken, "0,2,1,0", {0, 0, 0, 0}, {0, 2, 1, 0}},
      {kAbsent, "0,2,1,0", {0, 0, 0, 0}, {0, 2, 1, 0}},
      {"2,1,0,0", kAbsent, {2, 1, 0, 0}, {0, 0, 0, 0}},
      {"2,1,0,0", kBroken, {2, 1, 0, 0}, {0, 0, 0, 0}},
      {"2,1,0,0", "1", {2, 1, 0, 0}, {1, 0, 0, 0}},
      {"2,1,0,0", "a,1,300,2", {2, 1, 0, 0}, {0, 1, 0, 2}},
      // A longer rare list keeps every entry; the normal one grows to match.
      {"2,1", "0,0,1,2,1", {2, 1, 0, 0, 0}, {0, 0, 1, 2, 1}},
      {"0,0,0,0,0,2", kBroken, {0, 0, 0, 0, 0, 2}, {0, 0, 0, 0, 0, 0}},
      {kBroken, kBroken, {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.f01 + " / " + c.f02);
    store = std::make_shared<engine::MemoryPrefStore>();
    engine::PrefStore::Install(store);
    for (const auto& [key, text] :
         {std::pair{K::normal_item_picture.key, c.f01}, std::pair{K::rare_item_picture.key, c.f02}}) {
      // Stored without enciphering, so that the read fails at deciphering and not at the numbers
      // in the list.
      if (text == kBroken) store->SetString(key, "%%%");
      else if (text != kAbsent) Put(key, text);
    }
    Start();
    EXPECT_EQ(PDM::normal_item_picture, c.normal);
    EXPECT_EQ(PDM::rare_item_picture, c.rare);
    // Both lists are saved as loaded, so the next start reads the same album.
    EXPECT_EQ(Stored(K::normal_item_picture.key), PDM::PictureText(c.normal));
    EXPECT_EQ(Stored(K::rare_item_picture.key), PDM::PictureText(c.rare));
    // The second start reads what the first one saved, which would show an entry lost or moved by
    // the padding.
    Start();
    EXPECT_EQ(PDM::normal_item_picture, c.normal);
    EXPECT_EQ(PDM::rare_item_picture, c.rare);
  }
}

TEST_F(PlayerDataManagerTest, OutOfRangeBalanceAndRobotAreRepairedAndSaved) {
  struct Case {
    const char* coin;
    const char* role;
    int64_t coin_after;
    int32_t role_after;
    bool repaired;
  };
  // A negative balance becomes 0, and a robot outside 1 to 5 becomes 1. The two are repaired
  // apart: with "-1" and "3" the robot stays 3. A balance of exactly 0 and robot 5 are valid, so
  // those cases must pass without a repair.
  for (const Case& c : {Case{"-500", "1", 0, 1, true}, Case{"-1", "3", 0, 3, true}, Case{"0", "5", 0, 5, false},
                        Case{"4137", "99", 4137, 1, true}, Case{"4137", "-1", 4137, 1, true},
                        Case{"4137", "0", 4137, 1, true}, Case{"4137", "6", 4137, 1, true},
                        Case{"4137", "2", 4137, 2, false}}) {
    SCOPED_TRACE(std::string(c.coin) + " / " + c.role);
    store = std::make_shared<engine::MemoryPrefStore>();
    engine::PrefStore::Install(store);
    Put(K::coin.key, c.coin);
    Put(K::current_selsetor_role.key, c.role);
    // The captured log lasts across cases, so a repair noted by an earlier one would otherwise
    // count for this one too.
    engine::Log::ClearCaptured();
    Start();
    EXPECT_EQ(PDM::coin, c.coin_after);
    EXPECT_EQ(PDM::current_selsetor_role, c.role_after);
    EXPECT_EQ(Stored(K::coin.key), std::to_string(c.coin_after));
    EXPECT_EQ(Stored(K::current_selsetor_role.key), std::to_string(c.role_after));
    EXPECT_EQ(engine::Log::HasCaptured("repaired", engine::Log::Level::ERROR), c.repaired);
  }
  // A repaired balance takes credits again.
  store = std::make_shared<engine::MemoryPrefStore>();
  engine::PrefStore::Install(store);
  Put(K::coin.key, "-500");
  Start();
  // The repair starts the balance from 0, so 30 coins give 30; on top of -500 the same credit
  // would still have left it negative.
  EXPECT_TRUE(PDM::ChangeCoin(30));
  EXPECT_EQ(Stored(K::coin.key), "30");
}

TEST_F(PlayerDataManagerTest, CashEventIsAnnouncedOnlyOnceItsMarkerIsSaved) {
  Start();
  Wire();
  // From here the marker cannot be written. The event must stay closed in memory too, or the
  // second call would take it for open already and never tell the scene.
  store->FailWrites(true);
  PDM::OpenDollar();
  EXPECT_EQ(told.opened, 0);
  EXPECT_TRUE(told.events.empty());
  EXPECT_FALSE(PDM::isDollar);
  EXPECT_FALSE(store->HasKey(K::dollar_marker.key));
  // Once the store takes writes again the event opens, and only then is it announced.
  store->FailWrites(false);
  PDM::OpenDollar();
  EXPECT_EQ(told.opened, 1);
  EXPECT_EQ(told.events, std::vector<std::string>{"open_dallor_1"});
  EXPECT_TRUE(PDM::isDollar);
}

TEST_F(PlayerDataManagerTest, AlbumEntriesChangeOnlyInsideTheLists) {
  Start();
  // Shorter than the table's four items, which shows that the limit is the length of the list
  // itself.
  PDM::rare_item_picture = {0, 1, 0};
  PDM::RefreshGoldenPicture(1, 2);
  EXPECT_EQ(Stored(K::rare_item_picture.key), "0,2,0");
  PDM::RefreshNormalPicture(3, 1);
  EXPECT_EQ(Stored(K::normal_item_picture.key), "0,0,0,1");
  // 4 is one past the end of the normal list; the others lie further out on both sides, with
  // INT32_MIN as the extreme that a careless subtraction would overflow.
  for (int32_t bad : {-1, 4, 1000, INT32_MIN}) {
    store->DeleteKey(K::normal_item_picture.key);
    PDM::RefreshNormalPicture(bad, 2);
    EXPECT_EQ(Stored(K::normal_item_picture.key), "0,0,0,1") << bad;  // saved even though nothing changed
    PDM::RefreshGoldenPicture(bad, 2);
    EXPECT_EQ(Stored(K::rare_item_picture.key), "0,2,0") << bad;
  }
}

TEST_F(PlayerDataManagerTest, FirstStartWithAnEmptyItemTableKeepsOneEntry) {
  fx->WriteRows("Config_Resources", {});
  // SetUp has already loaded the four-row table, so the loaded data is dropped before Init reads
  // the emptied one.
  LoadConfigData::ResetForTests();
  LoadConfigData::Init();
  Start();
  // An album list never becomes empty: with no items it keeps a single zero, and the multiple,
  // having no row to come from, is 1.
  EXPECT_EQ(Stored(K::normal_item_picture.key), "0");
  EXPECT_EQ(Stored(K::rare_item_picture.key), "0");
  EXPECT_EQ(PDM::level_coin_mutiple, 1);
}

TEST_F(PlayerDataManagerTest, ItemIconLookup) {
  engine::Log::ClearCaptured();
  // An entry that is present but holds null. It returns the same as a missing id, and only the log
  // tells the two apart: it is written for 1006, which was never added.
  PDM::item_icon.Add(1001, nullptr);
  EXPECT_EQ(PDM::GetItemIcon(1001), nullptr);
  EXPECT_FALSE(engine::Log::HasCaptured("1001--->", engine::Log::Level::INFO));
  EXPECT_EQ(PDM::GetItemIcon(1006), nullptr);
  EXPECT_TRUE(engine::Log::HasCaptured("1006--->", engine::Log::Level::INFO));
}

TEST_F(PlayerDataManagerTest, ResetForTestsRestoresProcessStart) {
  Start();
  PDM::max_item_id = 1003;
  PDM::new_fish_count = 4;
  PDM::item_create_list = {{1001}};
  PDM::ResetForTests();
  // The reset goes to the state before any load, so the balance is 0 and not the 1000 that a first
  // start gives; the highest item ids begin at 1001 even so.
  EXPECT_EQ(PDM::coin, 0);
  EXPECT_EQ(PDM::max_item_id, 1001);
  EXPECT_EQ(PDM::max_normal_item_id, 1001);
  EXPECT_EQ(PDM::new_fish_count, 0);
  EXPECT_TRUE(PDM::item_create_list.empty());
  EXPECT_TRUE(PDM::normal_item_picture.empty());
}

// Stands outside the fixture, so it installs and clears its own clock, store and tables, and reads
// the shipped tables in place of the small written ones.
TEST(PlayerDataManagerDiskTest, FirstStartInAnEmptyDataDirThenASecondStartOnTheRealTables) {
  engine::Log::SetConsole(false);
  engine::Settings::Reset();
  LoadConfigData::ResetForTests();
  LoadConfigData::Init();  // the shipped tables
  const size_t items = LoadConfigData::_Config_ResourcesManager.GetList().size();
  auto clock = std::make_shared<engine::FakeClock>(T);
  engine::Clock::Install(clock);
  const auto dir = std::filesystem::temp_directory_path() / ("delvora_pdm_disk_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);

  std::map<std::string, std::string> first;
  {
    // This pointer and PrefStore both hold the store. It is released only when null is installed
    // and the block ends, so the second block really opens the file again.
    auto disk = std::make_shared<engine::SqlitePrefStore>(dir / "prefs.db");
    ASSERT_TRUE(disk->ok());
    engine::PrefStore::Install(disk);
    PDM::ResetForTests();
    PDM::InitPlayerData();
    const std::set<std::string> keys = {K::coin.key,
                                        K::teach_process.key,
                                        K::best_depth.key,
                                        K::best_coin.key,
                                        K::isVibrate.key,
                                        K::isAudio.key,
                                        K::create_time.key,
                                        K::last_logout_time.key,
                                        K::logout_award_time.key,
                                        K::current_selsetor_role.key,
                                        K::golden_robot_count.key,
                                        K::boom_robot_count.key,
                                        K::wind_robot_count.key,
                                        K::auto_count.key,
                                        K::item_oil_up_count.key,
                                        K::item_weight_up_count.key,
                                        K::item_golden_drill_count.key,
                                        K::fish_line_strength_level.key,
                                        K::fish_line_length_level.key,
                                        K::offline_income_level.key,
                                        K::normal_item_picture.key,
                                        K::rare_item_picture.key,
                                        K::level_coin_mutiple_progress.key,
                                        K::rare_item_process.key,
                                        K::turntable_process.key,
                                        K::turntable_time.key};
    for (const auto& k : keys) {
      ASSERT_TRUE(disk->HasKey(k)) << k;
      // Kept in enciphered form, as the second start compares the bytes on disk and not only their
      // meaning.
      first[k] = disk->GetString(k, "");
    }
    for (const char* k : {K::dollar_marker.key, K::dollar_finish_time.key, K::current_dollar.key, K::isFirstShare.key,
                          K::isFirstRate.key, K::non_rate_count.key})
      EXPECT_FALSE(disk->HasKey(k)) << k;
    // The album must have one zero for each item of the shipped table, so its length is taken from
    // the table instead of being written here.
    EXPECT_EQ(DataEncryption::Decipher(first[K::normal_item_picture.key]),
              PDM::PictureText(std::vector<uint8_t>(items, 0)));
    engine::PrefStore::Install(nullptr);
  }
  clock->Advance(30);
  {
    auto disk = std::make_shared<engine::SqlitePrefStore>(dir / "prefs.db");
    engine::PrefStore::Install(disk);
    PDM::ResetForTests();
    PDM::InitPlayerData();
    // last_logout_time is among the keys compared, so a start must leave it as it was even though
    // it uses it to work out the award: 0 owed + 30 seconds away = 30.
    for (const auto& [k, v] : first) {
      if (k == K::logout_award_time.key) continue;  // the award clock moved on by the 30 s away
      EXPECT_EQ(disk->GetString(k, ""), v) << k;
    }
    EXPECT_EQ(PDM::logout_award_time, 30);
    EXPECT_EQ(PDM::coin, 1000);
    EXPECT_EQ(PDM::create_time, T);
    EXPECT_EQ(PDM::normal_item_picture.size(), items);
    EXPECT_EQ(PDM::level_coin_mutiple, LoadConfigData::_Config_ResourcesManager.GetData(1001)->award_multiple);
    engine::PrefStore::Install(nullptr);
  }
  PDM::ResetForTests();
  LoadConfigData::ResetForTests();
  engine::Clock::Install(nullptr);
  std::filesystem::remove_all(dir);
}

// Each change that spends or grants on more than one key, with the second of its writes failing:
// nothing of it happened, in memory as on the store; without the failure, one commit.
TEST_F(PlayerDataManagerTest, ChangesOfSeveralKeysAreOneCommit) {
  // A change is a plain function run inside Commit, so that every save it makes belongs to one
  // transaction.
  struct Case {
    const char* name;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"turntable spin and its booster", [] {
         PDM::ChangeTurntableProcess();
         PDM::SetOilUpCount(1);
       }},
      {"turntable spin and its coins", [] {
         PDM::ChangeTurntableProcess();
         PDM::ChangeCoin(300);
       }},
      {"chest award and its reset", [] {
         PDM::ChangeCoin(5000);
         PDM::ResetLogoutAwardTime();
       }},
      {"album entry paid and marked", [] {
         PDM::ChangeCoin(120);
         PDM::RefreshNormalPicture(0, 2);
       }},
      {"upgrade", [] {
         // The upgrade depends on the payment: ChangeCoin returns false when there are too few
         // coins, and then no level is raised. Here 1000 - 47 leaves 953.
         if (PDM::ChangeCoin(-47)) PDM::UpgradeLineLength();
       }},
  };
  for (const Case& c : cases) {
    // 0 lets every write through, 2 makes the second one fail, so that the first has already been
    // accepted when the change has to be undone.
    for (const int fail_at : {0, 2}) {
      SCOPED_TRACE(std::string(c.name) + (fail_at ? ", second write fails" : ""));
      store = std::make_shared<engine::MemoryPrefStore>();
      engine::PrefStore::Install(store);
      Start();
      // At 2 the next spin is the one that wraps, so it sets turntable_time as well. The award of
      // 600 gives the reset something to clear, and the album entry of 1 leaves room for the
      // change to 2.
      PDM::turntable_process = 2;
      PDM::logout_award_time = 600;
      // The fields above were set directly, so they are saved too. Memory and store must agree
      // before the change, or undoing it could not be checked against both.
      PDM::SaveData(K::turntable_process.key, 2);
      PDM::SaveData(K::logout_award_time.key, 600);
      PDM::normal_item_picture[0] = 1;
      PDM::SaveData(K::normal_item_picture.key, PDM::PictureText(PDM::normal_item_picture));
      const auto disk_before = store->Values();
      // Every field that one of the changes touches and that is checked below is copied here, so
      // the same checks serve all the cases.
      const int64_t coin = PDM::coin;
      const int32_t tpp = PDM::turntable_process, oil = PDM::item_oil_up_count, award = PDM::logout_award_time;
      const int32_t length = PDM::fish_line_length_level;
      const auto album = PDM::normal_item_picture;
      int commits = 0;
      // Holds a reference to the local counter, so it is taken off again below, before the counter
      // goes out of scope and before Start can add commits of its own.
      store->on_commit = [&commits] { ++commits; };
      store->FailWriteAfter(fail_at);
      EXPECT_EQ(PDM::Commit(c.change), fail_at == 0);
      store->FailWriteAfter(0);
      store->on_commit = nullptr;
      if (fail_at) {
        // A failed change must not reach the commit at all; the fields and the stored values are
        // then those from before, including what the first, accepted write had changed.
        EXPECT_EQ(commits, 0);
        EXPECT_EQ(store->Values(), disk_before);
        EXPECT_EQ(PDM::coin, coin);
        EXPECT_EQ(PDM::turntable_process, tpp);
        EXPECT_EQ(PDM::item_oil_up_count, oil);
        EXPECT_EQ(PDM::logout_award_time, award);
        EXPECT_EQ(PDM::fish_line_length_level, length);
        EXPECT_EQ(PDM::normal_item_picture, album);
      } else {
        EXPECT_EQ(commits, 1);
        EXPECT_NE(store->Values(), disk_before);
      }
      // What is saved is what the next start reads.
      const int64_t coin_now = PDM::coin;
      const int32_t length_now = PDM::fish_line_length_level, tpp_now = PDM::turntable_process;
      // Both outcomes are followed by a restart: after a failure it has to find the old values,
      // after a success the new ones.
      Start();
      EXPECT_EQ(PDM::coin, coin_now);
      EXPECT_EQ(PDM::fish_line_length_level, length_now);
      EXPECT_EQ(PDM::turntable_process, tpp_now);
    }
  }
}

// A save that cannot be written at all keeps every change in memory, as the read-only strip says:
// an upgrade still happens, it is only not saved.
TEST_F(PlayerDataManagerTest, AReadOnlyStoreKeepsAChangeInMemory) {
  Start();
  const int64_t coin = PDM::coin;
  const int32_t level = PDM::fish_line_length_level;
  store->FailWrites(true);
  // Commit returns true here although nothing was written. When no write gets through the change
  // stays in memory, whereas a single write failing midway, as in the test before, returns false
  // and undoes it.
  EXPECT_TRUE(PDM::Commit([] {
    if (PDM::ChangeCoin(-47)) PDM::UpgradeLineLength();
  }));
  EXPECT_EQ(PDM::coin, coin - 47);
  EXPECT_EQ(PDM::fish_line_length_level, level + 1);
  // Memory has 953 while the store still has 1000, so the change would be gone after a restart.
  EXPECT_EQ(Stored(K::coin.key), std::to_string(coin));
  store->FailWrites(false);
}

// A profile saved before, with a value under every key of the table that neither a default nor a
// repair gives (and the cash event running, so that its keys are read): a start reads each into
// its value and writes nothing new, and each value's own save writes its key back byte for byte.
TEST_F(PlayerDataManagerTest, EveryKeyOfTheTableRoundTrips) {
  const std::map<std::string, std::string> saved = {
      {K::coin.key, "4137"},
      {K::teach_process.key, "7"},
      {K::best_depth.key, "350"},
      {K::best_coin.key, "5000000000"},
      {K::isVibrate.key, "0"},
      {K::isAudio.key, "0"},
      {K::create_time.key, std::to_string(T - 86400)},
      {K::last_logout_time.key, std::to_string(T)},
      {K::logout_award_time.key, "600"},
      {K::current_selsetor_role.key, "3"},
      {K::golden_robot_count.key, "12"},
      {K::boom_robot_count.key, "4"},
      {K::wind_robot_count.key, "15"},
      {K::auto_count.key, "5"},
      {K::item_oil_up_count.key, "2"},
      {K::item_weight_up_count.key, "6"},
      {K::item_golden_drill_count.key, "1"},
      {K::fish_line_strength_level.key, "3"},
      {K::fish_line_length_level.key, "4"},
      {K::offline_income_level.key, "2"},
      {K::normal_item_picture.key, "2,1,0,0"},
      {K::rare_item_picture.key, "0,0,1,0"},
      {K::level_coin_mutiple_progress.key, "4"},
      {K::rare_item_process.key, "6"},
      {K::dollar_marker.key, "1"},
      {K::dollar_finish_time.key, std::to_string(T + 1000)},
      {K::current_dollar.key, "6.1"},
      {K::isFirstShare.key, "1"},
      {K::isFirstRate.key, "0"},  // not yet rated, so the count below is read
      {K::non_rate_count.key, "3"},
      {K::turntable_process.key, "2"},
      {K::turntable_time.key, std::to_string(int64_t{T} + 120)},
  };
  std::set<std::string> table;
  ProfileKeys::ForEach([&table](const auto& entry) { table.insert(entry.key); });
  std::set<std::string> given;
  for (const auto& [key, text] : saved) given.insert(key);
  // Fails as soon as a key is added to the table without a value here, and also when a value is
  // given for a key the table does not have.
  ASSERT_EQ(given, table) << "every key of the table needs a saved value here";

  for (const auto& [key, text] : saved) Put(key, text);
  const auto before = store->Values();
  Start();
  EXPECT_EQ(store->Values(), before);
  // Stops the test at once, since without the running event its balance is not read and the checks
  // below would fail for a reason that is hard to see.
  ASSERT_TRUE(PDM::isDollar);
  // The flags by what their stored numbers mean: options on at 1, first share and rate open at 0.
  EXPECT_FALSE(PDM::isVibrate);
  EXPECT_FALSE(PDM::isAudio);
  EXPECT_FALSE(PDM::isFirstShare);
  EXPECT_TRUE(PDM::isFirstRate);

  // The value each entry holds, as the text it is saved as.
  auto text_of = [](const auto& entry) -> std::string {
    // Entries are told apart by the members they have, tested in this order: a fallback marks a
    // plain value, `on` marks a flag, a field alone marks an album list, and what is left is an
    // entry with a fixed value and no field. The earlier kinds have a field too, so the test for
    // the field must come after them.
    if constexpr (requires { entry.fallback; }) {
      return PDM::ValueText(PDM::state.*entry.field);
    } else if constexpr (requires { entry.on; }) {
      // `on` is the stored number that means true. For a flag with `on` at 0, true is saved as 0
      // and false as 1 - 0 = 1.
      return std::to_string(PDM::state.*entry.field ? entry.on : 1 - entry.on);
    } else if constexpr (requires { entry.field; }) {
      return PDM::PictureText(PDM::state.*entry.field);
    } else {
      return entry.value;
    }
  };
  ProfileKeys::ForEach([&](const auto& entry) {
    SCOPED_TRACE(entry.key);
    EXPECT_EQ(text_of(entry), saved.at(entry.key));
    // The key is removed first, so that the text compared below can only come from this Save and
    // not from what was planted.
    store->DeleteKey(entry.key);
    EXPECT_TRUE(PDM::Save(entry));
    // Compares the enciphered text, so the same plain text has to be enciphered to the same bytes
    // each time.
    EXPECT_EQ(store->GetString(entry.key, ""), before.at(entry.key));
  });
}
