// Removing one entry from a history of 100,000 entries so that its text leaves the disk: the
// deletion with its log reset, which the command waits for, and the search-index rewrite that
// follows on the worker pool. References: deletion under 100 ms, rewrite finished within 3 s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "clipboard_core/store.hpp"
#include "history_gen.hpp"

namespace {

using clipboard_core::Store;

constexpr std::size_t kHistory = 100'000;
constexpr int kRounds = 5;
constexpr double kDeleteTargetMs = 100;
constexpr double kScrubTargetMs = 3000;

struct History {
  vorlix_bench::ScratchDir dir;
  Store store = Store::open(dir.file("vorlix.db"));
  vorlix_bench::HistoryGen gen{42};

  History() {
    auto t0 = std::chrono::steady_clock::now();
    vorlix_bench::populate(store, gen, kHistory);
    store.scrub();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - t0;
    std::cerr << "populated " << kHistory << " entries in " << took.count() << " s\n";
  }
};

double ms_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::vector<double> delete_ms;
std::vector<double> scrub_ms;

void BM_DeleteOneAndScrubAt100k(benchmark::State& state) {
  static History h;
  std::int64_t id = 1000;
  for (auto _ : state) {
    // Captures in between, as in real use, so the index has fresh segments too.
    for (int i = 0; i < 20; ++i) h.store.save_capture(h.gen.next());
    auto t0 = std::chrono::steady_clock::now();
    clipboard_core::DeletedItems out = h.store.delete_items({id});
    delete_ms.push_back(ms_since(t0));
    benchmark::DoNotOptimize(out);
    t0 = std::chrono::steady_clock::now();
    h.store.scrub();
    scrub_ms.push_back(ms_since(t0));
    id += 7919;
  }
  state.counters["delete_ms"] = median(delete_ms);
  state.counters["scrub_ms"] = median(scrub_ms);
}
BENCHMARK(BM_DeleteOneAndScrubAt100k)->Iterations(kRounds)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!delete_ms.empty()) {
    std::cout << "delete_items of one entry @100k, log reset included: " << median(delete_ms)
              << " ms median (target < " << kDeleteTargetMs << " ms)\n";
    std::cout << "search index rewrite after it @100k: " << median(scrub_ms)
              << " ms median (target < " << kScrubTargetMs << " ms)\n";
  }
  return 0;
}
