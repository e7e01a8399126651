// Map<int, T> against std::unordered_map<int, T>: lookups, inserts and enumeration.
// Prints the Map / unordered_map time ratio of each pair measured in this run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/Map.h"

namespace {

struct Row {
  int32_t id = 0;
  int32_t price = 0;
  int64_t extra = 0;
};
using Value = std::shared_ptr<const Row>;

// Distinct keys from 1001 upwards in an order fixed by the seed: n = 64 gives 1001 to 1064,
// shuffled.
std::vector<int32_t> Keys(int64_t n, uint32_t seed) {
  std::vector<int32_t> keys(static_cast<size_t>(n));
  std::iota(keys.begin(), keys.end(), 1001);
  std::mt19937 rng(seed);
  std::shuffle(keys.begin(), keys.end(), rng);
  return keys;
}

Value MakeValue(int32_t k) { return std::make_shared<const Row>(Row{k, k * 3, k}); }

// Declared without a body, so a map type lacking a specialisation fails at link time.
template <typename M>
void Put(M& m, int32_t k, Value v);
template <>
void Put(Pebblekit::Map<int32_t, Value>& m, int32_t k, Value v) {
  m.Add(k, std::move(v));
}
template <>
void Put(std::unordered_map<int32_t, Value>& m, int32_t k, Value v) {
  // Would leave an existing entry alone, but the keys here are distinct.
  m.emplace(k, std::move(v));
}

// The pointer is borrowed from the map's shared_ptr and null on a miss, so both overloads look
// alike to the timed loop.
const Row* Get(const Pebblekit::Map<int32_t, Value>& m, int32_t k) {
  const Value* v = m.TryGet(k);
  return v ? v->get() : nullptr;
}
const Row* Get(const std::unordered_map<int32_t, Value>& m, int32_t k) {
  auto it = m.find(k);
  return it == m.end() ? nullptr : it->second.get();
}

template <typename M>
void Lookup(benchmark::State& state) {
  const auto keys = Keys(state.range(0), 1);
  M m;
  for (int32_t k : keys) Put(m, k, MakeValue(k));
  // The same keys under another seed, so probing does not follow insertion order. Stored keys are
  // positive, so a negated one is absent: 64 probes make 16 misses and 48 hits.
  auto probe = Keys(state.range(0), 2);
  // A quarter of the probes miss.
  for (size_t i = 0; i < probe.size(); i += 4) probe[i] = -probe[i];
  for (auto _ : state) {
    int64_t sum = 0;
    for (int32_t k : probe) {
      if (const Row* r = Get(m, k)) sum += r->price;
    }
    // Keeps the sum in use, or the compiler could drop the lookups.
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(probe.size()));
}

template <typename M>
void Insert(benchmark::State& state) {
  const auto keys = Keys(state.range(0), 3);
  // Rows are allocated before timing starts. The timed part still includes copying each
  // shared_ptr, growing the map and destroying it.
  std::vector<Value> values;
  for (int32_t k : keys) values.push_back(MakeValue(k));
  for (auto _ : state) {
    M m;
    for (size_t i = 0; i < keys.size(); ++i) Put(m, keys[i], values[i]);
    benchmark::DoNotOptimize(m);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}

template <typename M>
void Enumerate(benchmark::State& state) {
  const auto keys = Keys(state.range(0), 4);
  M m;
  for (int32_t k : keys) Put(m, k, MakeValue(k));
  for (auto _ : state) {
    int64_t sum = 0;
    for (const auto& [k, v] : m) sum += k + v->price;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}

using PMap = Pebblekit::Map<int32_t, Value>;
using SMap = std::unordered_map<int32_t, Value>;

// The reporter pairs runs by these names, such as Lookup/Map/64 with Lookup/unordered_map/64, so a
// change here needs one in Finalize.
#define PAIR(fn)                                                                          \
  BENCHMARK_TEMPLATE(fn, PMap)->Name(#fn "/Map")->Arg(64)->Arg(1024)->Arg(65536);          \
  BENCHMARK_TEMPLATE(fn, SMap)->Name(#fn "/unordered_map")->Arg(64)->Arg(1024)->Arg(65536)

PAIR(Lookup);
PAIR(Insert);
PAIR(Enumerate);

// Collects every run and prints Map / unordered_map per operation and size at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      // Aggregates and failed runs are left out. With repetitions, a later run of the same name
      // replaces the earlier one.
      if (r.run_type == Run::RT_Iteration && !r.error_occurred) times_[r.benchmark_name()] = r.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nratio Map / std::unordered_map (CPU time, lower is better; lookup target <= 1.30)\n");
    // Names come out in text order, so size 1024 precedes 64.
    for (const auto& [name, t] : times_) {
      const size_t slash = name.find("/Map/");
      if (slash == std::string::npos) continue;
      // The 5 is the length of "/Map/": Lookup/Map/1024 becomes Lookup/unordered_map/1024 and is
      // printed as Lookup n=1024.
      const std::string other = name.substr(0, slash) + "/unordered_map/" + name.substr(slash + 5);
      auto it = times_.find(other);
      // A command-line filter can leave a run without its partner; such a run gets no ratio, and a
      // zero time is never divided by.
      if (it == times_.end() || it->second <= 0) continue;
      std::printf("  %-22s %6.2f\n", (name.substr(0, slash) + " n=" + name.substr(slash + 5)).c_str(), t / it->second);
    }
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
  return 0;
}
