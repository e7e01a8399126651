// SqlitePrefStore::SetString against a bare SQLite INSERT OR REPLACE in the same mode
// (WAL + synchronous=FULL), on the same disk, in the same run. Files go to $DELVORA_BENCH_DIR
// or ./prefbench-data (not /tmp, which may be memory-backed and hide the cost of a sync).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/SqlitePrefStore.h"

namespace fs = std::filesystem;

namespace {

fs::path BenchDir() {
  const char* env = std::getenv("DELVORA_BENCH_DIR");
  fs::path dir = env ? fs::path(env) : fs::current_path() / "prefbench-data";
  fs::create_directories(dir);
  return dir;
}

fs::path Fresh(const std::string& name) {
  const fs::path file = BenchDir() / name;
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
  return file;
}

const std::vector<std::string>& Keys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> k;
    for (int i = 0; i < 64; ++i) k.push_back("profile_key_" + std::to_string(i));
    return k;
  }();
  return keys;
}

// About the size of one encrypted, Base64 profile field.
const std::string kValue(192, 'Q');

// The baseline: what any program would write by hand.
class BareStore {
 public:
  explicit BareStore(const fs::path& file) {
    sqlite3_open(file.c_str(), &db_);
    sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    sqlite3_exec(db_, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, value TEXT)", nullptr, nullptr,
                 nullptr);
    sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)", -1, &stmt_, nullptr);
  }
  ~BareStore() {
    sqlite3_finalize(stmt_);
    sqlite3_close(db_);
  }
  bool Set(const std::string& k, const std::string& v) {
    sqlite3_bind_text(stmt_, 1, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
    sqlite3_bind_text(stmt_, 2, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
    const bool ok = sqlite3_step(stmt_) == SQLITE_DONE;
    sqlite3_reset(stmt_);
    return ok;
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

void BM_SetString(benchmark::State& state) {
  engine::Log::SetConsole(false);
  engine::SqlitePrefStore store(Fresh("store.db"));
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(store.SetString(Keys()[i++ % Keys().size()], kValue));
}
BENCHMARK(BM_SetString)->Unit(benchmark::kMicrosecond);

void BM_BareInsertOrReplace(benchmark::State& state) {
  BareStore bare(Fresh("bare.db"));
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(bare.Set(Keys()[i++ % Keys().size()], kValue));
}
BENCHMARK(BM_BareInsertOrReplace)->Unit(benchmark::kMicrosecond);

// Both, interleaved write for write so they see the same disk at the same moment.
void BM_SetStringVsBare(benchmark::State& state) {
  engine::Log::SetConsole(false);
  engine::SqlitePrefStore store(Fresh("pair-store.db"));
  BareStore bare(Fresh("pair-bare.db"));
  using Clock = std::chrono::steady_clock;
  Clock::duration ours{}, base{};
  size_t i = 0;
  for (auto _ : state) {
    const std::string& key = Keys()[i++ % Keys().size()];
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(store.SetString(key, kValue));
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(bare.Set(key, kValue));
    const auto t2 = Clock::now();
    ours += t1 - t0;
    base += t2 - t1;
  }
  const double n = static_cast<double>(state.iterations());
  const double ours_us = std::chrono::duration<double, std::micro>(ours).count() / n;
  const double base_us = std::chrono::duration<double, std::micro>(base).count() / n;
  state.counters["setstring_us"] = ours_us;
  state.counters["bare_us"] = base_us;
  state.counters["ratio"] = base_us > 0 ? ours_us / base_us : 0;
  state.counters["target_ratio"] = 1.2;
}
BENCHMARK(BM_SetStringVsBare)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
