// Profile load: InitPlayerData on a full profile against a bare SQLite read of the same keys.
// Prints the ratio and the absolute time of a whole load (open the store + InitPlayerData).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/LoadConfigData.h"
#include "data/PlayerDataManager.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/SqlitePrefStore.h"

namespace {

// Times a player profile load from an SQLite file in two ways and sets both beside a plain
// prepared-statement read of the same rows. The first benchmark to run builds the profile file
// through a function-local static, and later ones reuse it, each opening the database for itself.
// The installed store and the player data are process-wide, so a benchmark that installs a store
// uninstalls it before it ends. RatioReporter collects the times as runs are reported and prints
// the comparison last, after which main deletes the directory.
struct Profile {
  std::filesystem::path dir;
  std::filesystem::path file;
  std::vector<std::string> keys;
};

// A full profile on disk: first start, the cash event opened, some progress.
const Profile& FullProfile() {
  static const Profile profile = [] {
    Profile p;
    p.dir = std::filesystem::temp_directory_path() / ("delvora_profile_bench_" + std::to_string(::getpid()));
    std::filesystem::remove_all(p.dir);
    std::filesystem::create_directories(p.dir);
    p.file = p.dir / "prefs.db";
    engine::Log::SetConsole(false);
    engine::Clock::Install(std::make_shared<engine::FakeClock>());
    LoadConfigData::Init();
    auto store = std::make_shared<engine::SqlitePrefStore>(p.file);
    engine::PrefStore::Install(store);
    PlayerDataManager::InitPlayerData();
    PlayerDataManager::OpenDollar();
    PlayerDataManager::ChangeCoin(123456);
    for (int i = 0; i < 20; ++i) PlayerDataManager::RefreshNormalPicture(i, 2);
    PlayerDataManager::SaveCurrentDollar(3.25f);
    ProfileKeys::ForEach([&](const auto& entry) {
      if (store->HasKey(entry.key)) p.keys.emplace_back(entry.key);
    });
    engine::PrefStore::Install(nullptr);
    return p;
  }();
  return profile;
}

// Open the store and load the whole profile, as a start does.
void BM_WholeProfileLoad(benchmark::State& state) {
  // Called before the loop so that building the profile, if this is the first use, stays out of
  // the timing.
  const Profile& p = FullProfile();
  for (auto _ : state) {
    auto store = std::make_shared<engine::SqlitePrefStore>(p.file);
    engine::PrefStore::Install(store);
    PlayerDataManager::InitPlayerData();
    benchmark::DoNotOptimize(PlayerDataManager::coin);
    // The local pointer still holds the store here, so it is not released before the end of the
    // loop body, inside the timed pass.
    engine::PrefStore::Install(nullptr);
  }
  state.counters["keys"] = static_cast<double>(p.keys.size());
}

// InitPlayerData alone on an open store (the deciphering, parsing and the one award write).
void BM_InitPlayerDataOpenStore(benchmark::State& state) {
  const Profile& p = FullProfile();
  // Opened and installed once, outside the loop, which leaves the cost of opening out of this
  // figure.
  auto store = std::make_shared<engine::SqlitePrefStore>(p.file);
  engine::PrefStore::Install(store);
  for (auto _ : state) {
    PlayerDataManager::InitPlayerData();
    benchmark::DoNotOptimize(PlayerDataManager::coin);
  }
  engine::PrefStore::Install(nullptr);
}

// The baseline: open the database and read each key's stored text with one prepared query.
void BM_BareSqliteRead(benchmark::State& state) {
  const Profile& p = FullProfile();
  for (auto _ : state) {
    // Opening, preparing and closing are repeated in each iteration because the whole load opens
    // its store each time too.
    sqlite3* db = nullptr;
    sqlite3_open_v2(p.file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &stmt, nullptr);
    size_t bytes = 0;
    for (const std::string& k : p.keys) {
      // SQLITE_STATIC makes SQLite use the key's bytes in place; that holds because k outlives the
      // step and the reset.
      sqlite3_bind_text(stmt, 1, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
      if (sqlite3_step(stmt) == SQLITE_ROW) bytes += static_cast<size_t>(sqlite3_column_bytes(stmt, 0));
      // A stepped statement must be reset before it can be bound again for the next key.
      sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    benchmark::DoNotOptimize(bytes);
  }
}

BENCHMARK(BM_WholeProfileLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InitPlayerDataOpenStore)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareSqliteRead)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's time in milliseconds, keyed by its reported name, while the usual console
// output goes on through the base class. All three benchmarks register in microseconds, so a time
// of 1500 is stored as 1500 * 1e-3 = 1.5 ms.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      // Aggregate rows and failed runs are left out; with repetitions under one name, the last one
      // stored wins.
      if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
        // Real time: the load waits on the disk.
        times_[r.benchmark_name()] = r.GetAdjustedRealTime() * (r.time_unit == benchmark::kMicrosecond ? 1e-3 : 1.0);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    // These strings must match the reported names exactly, since operator[] gives 0 for a name
    // that was not stored.
    const double whole = times_["BM_WholeProfileLoad"], init = times_["BM_InitPlayerDataOpenStore"],
                 bare = times_["BM_BareSqliteRead"];
    // Without a baseline time, as when a filter leaves that benchmark out, there is nothing to
    // divide by and no summary is printed.
    if (bare <= 0) return;
    std::printf("\nwhole profile load (open + InitPlayerData): %.3f ms (target < 5 ms)\n", whole);
    std::printf("InitPlayerData on an open store:            %.3f ms\n", init);
    std::printf("bare SQLite read of the same keys:          %.3f ms\n", bare);
    std::printf("ratio whole load / bare read:               %.2f\n", whole / bare);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::filesystem::remove_all(FullProfile().dir);
  return 0;
}
