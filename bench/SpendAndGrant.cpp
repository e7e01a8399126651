// Upgrades bought one after another on a real save, for bench/kill_soak.py to kill at each of
// their writes. `SpendAndGrant DIR run N` opens the save as the game does and buys N upgrades
// (the three tracks in turn), printing a line after each commit; `SpendAndGrant DIR check`
// prints what the save holds and exits 1 when a price was lost or paid without its level:
// the coins plus the prices of every level bought must be what the profile had, and the
// lifetime figures' coins spent must equal those prices.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/LifetimeStats.h"
#include "data/LoadConfigData.h"
#include "data/PlayerDataManager.h"
#include "shell/SaveFile.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/SqlitePrefStore.h"

namespace {

using PD = PlayerDataManager;

// What the first start grants, in its own commit, so that there is something to spend.
constexpr int64_t kGrant = 50'000'000;

int64_t PriceOfLevels(int32_t level) {
  int64_t sum = 0;
  for (int32_t l = 1; l < level; ++l)
    if (const Config_Level* row = LoadConfigData::_Config_LevelManager.GetData(l)) sum += row->cost;
  return sum;
}

int64_t Spent() {
  return PriceOfLevels(PD::fish_line_length_level) + PriceOfLevels(PD::fish_line_strength_level) +
         PriceOfLevels(PD::offline_income_level);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: SpendAndGrant DIR run N | SpendAndGrant DIR check\n");
    return 2;
  }
  engine::Log::SetConsole(false);
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  SaveFile::Opened save = SaveFile::Start(dir);
  if (!save.store || !save.store->ok()) {
    std::fprintf(stderr, "SpendAndGrant: %s\n", save.error.c_str());
    return 2;
  }
  if (save.notice.find("damaged") != std::string::npos) std::printf("damaged: %s\n", save.notice.c_str());
  engine::PrefStore::Install(save.store);
  LoadConfigData::Init();
  PD::InitPlayerData();
  LifetimeStats::Load(0);
  const int64_t value = PD::coin + Spent();
  if (std::string(argv[2]) == "check") {
    std::printf("coins %lld, levels %d %d %d, spent %lld (lifetime figures %lld), value %lld\n",
                static_cast<long long>(PD::coin), PD::fish_line_length_level, PD::fish_line_strength_level,
                PD::offline_income_level, static_cast<long long>(Spent()),
                static_cast<long long>(LifetimeStats::coins_spent), static_cast<long long>(value));
    const bool whole = (value == 1000 || value == 1000 + kGrant) && LifetimeStats::coins_spent == Spent();
    return whole ? 0 : 1;
  }
  if (value == 1000) PD::ChangeCoin(kGrant);
  const int n = std::atoi(argv[3 < argc ? 3 : 2]);
  for (int i = 0; i < n; ++i) {
    const int track = i % 3;
    const int32_t level = track == 0 ? PD::fish_line_length_level : track == 1 ? PD::fish_line_strength_level
                                                                             : PD::offline_income_level;
    const Config_Level* row = LoadConfigData::_Config_LevelManager.GetData(level);
    if (row == nullptr || !LoadConfigData::_Config_LevelManager.JudgeHasData(level + 1)) break;
    const int64_t cost = row->cost;
    const bool saved = PD::Commit([&] {
      if (!PD::ChangeCoin(-cost)) return;
      if (track == 0) PD::UpgradeLineLength();
      if (track == 1) PD::UpgradeLineStrength();
      if (track == 2) PD::UpgradeOfflineIncome();
    });
    std::printf("upgrade %d: %s, coins %lld\n", i + 1, saved ? "saved" : "not saved", static_cast<long long>(PD::coin));
    std::fflush(stdout);
  }
  return 0;
}
