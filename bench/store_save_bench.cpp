// Saving one capture into a history of 100,000 entries, as the capture thread does on every copy.
// Reference: under 1 ms per capture (median).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "clipboard_core/store.hpp"
#include "history_gen.hpp"

namespace {

using clipboard_core::Capture;
using clipboard_core::SaveOutcome;
using clipboard_core::Store;

constexpr std::size_t kHistory = 100'000;
constexpr std::size_t kSaves = 5'000;
constexpr double kTargetMs = 1.0;

// One populated database shared by the benchmarks below; building it takes a few seconds.
struct History {
  vorlix_bench::ScratchDir dir;
  Store store = Store::open(dir.file("vorlix.db"));
  vorlix_bench::HistoryGen gen{42};

  History() {
    auto t0 = std::chrono::steady_clock::now();
    vorlix_bench::populate(store, gen, kHistory);
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - t0;
    std::cerr << "populated " << kHistory << " entries in " << took.count() << " s\n";
  }
};

History& history() {
  static History h;
  return h;
}

struct Figure {
  std::string name;
  double median_ms = 0;
};
std::vector<Figure>& figures() {
  static std::vector<Figure> f;
  return f;
}

// Times every call separately so the median per capture can be reported.
void run(benchmark::State& state, const std::vector<Capture>& captures, SaveOutcome::Kind expected,
         const std::string& name) {
  Store& store = history().store;
  std::vector<double> ms;
  ms.reserve(captures.size());
  std::size_t i = 0;
  std::size_t unexpected = 0;
  for (auto _ : state) {
    const Capture& c = captures[i++ % captures.size()];
    auto t0 = std::chrono::steady_clock::now();
    SaveOutcome out = store.save_capture(c);
    auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(out);
    unexpected += out.kind != expected;
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  auto at = [&](double q) { return ms[static_cast<std::size_t>(q * (ms.size() - 1))]; };
  state.counters["median_ms"] = at(0.5);
  state.counters["p90_ms"] = at(0.9);
  state.counters["p99_ms"] = at(0.99);
  state.counters["target_ms"] = kTargetMs;
  if (unexpected != 0) state.SkipWithError("a save did not take the expected path");
  figures().push_back({name, at(0.5)});
}

// New content: the look-up misses and a row is inserted.
void BM_SaveNewCaptureAt100k(benchmark::State& state) {
  History& h = history();
  std::vector<Capture> captures;
  captures.reserve(kSaves);
  for (std::size_t i = 0; i < kSaves; ++i) captures.push_back(h.gen.next());
  run(state, captures, SaveOutcome::Kind::Inserted, "save_capture @100k");
}
BENCHMARK(BM_SaveNewCaptureAt100k)->Iterations(kSaves)->Unit(benchmark::kMicrosecond);

// Content copied again: the look-up hits and only the use time moves.
void BM_SaveRepeatedCaptureAt100k(benchmark::State& state) {
  history();
  vorlix_bench::HistoryGen again(42);  // replays the populated stream
  std::vector<Capture> captures;
  captures.reserve(kSaves);
  for (std::size_t i = 0; i < kSaves; ++i) {
    Capture c = again.next();
    for (int skip = 0; skip < 17; ++skip) again.next();  // spread over the whole history
    captures.push_back(std::move(c));
  }
  run(state, captures, SaveOutcome::Kind::Existing, "save_capture @100k, repeated content");
}
BENCHMARK(BM_SaveRepeatedCaptureAt100k)->Iterations(kSaves)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const Figure& f : figures()) {
    std::cout << f.name << ": " << f.median_ms << " ms median (target < " << kTargetMs << " ms)\n";
  }
  return 0;
}
