// The history search's fuzzy fallback: one query scored against the newest 3000 entries, each on
// its title and preview (at most 240 characters), as the store does on every keystroke.
// Reference: under 3 ms per query for all 3000 (median).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "clipboard_core/classify.hpp"
#include "clipboard_core/fuzzy.hpp"
#include "history_gen.hpp"

namespace {

constexpr std::size_t kCandidates = 3000;
constexpr double kTargetMs = 3.0;

// Title, a space, then the preview; most entries have no title, so their text begins with the
// space.
const std::vector<std::string>& candidates() {
  static const std::vector<std::string> texts = [] {
    vorlix_bench::HistoryGen gen(7);
    std::vector<std::string> out;
    out.reserve(kCandidates);
    for (std::size_t i = 0; i < kCandidates; ++i) {
      const clipboard_core::Capture c = gen.next();
      const std::string title = i % 8 == 0 ? "Saved item " + std::to_string(i) : "";
      out.push_back(
          title + " " +
          clipboard_core::classify::capture_preview(c, clipboard_core::classify::classify(c)));
    }
    return out;
  }();
  return texts;
}

struct Figure {
  std::string name;
  double median_ms = 0;
};
std::vector<Figure>& figures() {
  static std::vector<Figure> f;
  return f;
}

void run_query(benchmark::State& state, const char* query) {
  const auto& texts = candidates();
  std::vector<double> ms;
  std::size_t kept = 0;
  for (auto _ : state) {
    kept = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (const std::string& text : texts) {
      auto m = clipboard_core::fuzzy_match(query, text);
      if (m && m->score > 20) ++kept;  // the store's threshold
      benchmark::DoNotOptimize(m);
    }
    const auto t1 = std::chrono::steady_clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  const double median = ms[ms.size() / 2];
  state.counters["median_ms"] = median;
  state.counters["target_ms"] = kTargetMs;
  state.counters["kept"] = static_cast<double>(kept);
  // The library runs a benchmark more than once while sizing it; the last run counts.
  const std::string name = std::string("fuzzy_match x3000 \"") + query + "\"";
  auto& f = figures();
  auto it = std::find_if(f.begin(), f.end(), [&](const Figure& x) { return x.name == name; });
  if (it == f.end()) it = f.insert(f.end(), Figure{name, 0});
  it->median_ms = median;
}

// A word that starts many entries, a scattered abbreviation, two words, a non-ASCII word, and
// letters that hardly occur (nearly every text is rejected by the first pass).
void BM_Fuzzy3000_Word(benchmark::State& state) {
  run_query(state, "meet");
}
void BM_Fuzzy3000_Abbreviation(benchmark::State& state) {
  run_query(state, "rlsbld");
}
void BM_Fuzzy3000_TwoWords(benchmark::State& state) {
  run_query(state, "invoice num");
}
void BM_Fuzzy3000_NonAscii(benchmark::State& state) {
  run_query(state, "grüße");
}
void BM_Fuzzy3000_Rare(benchmark::State& state) {
  run_query(state, "zqxj");
}
BENCHMARK(BM_Fuzzy3000_Word)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fuzzy3000_Abbreviation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fuzzy3000_TwoWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fuzzy3000_NonAscii)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fuzzy3000_Rare)->Unit(benchmark::kMillisecond);

// A 1 MB title: time grows with the length of the text, never with its square. Argument 0 is
// ASCII, 1 has a non-ASCII letter in every word.
void BM_FuzzyOneMegabyteTitle(benchmark::State& state) {
  const bool ascii = state.range(0) == 0;
  std::string text;
  while (text.size() < (1u << 20)) text += ascii ? "abcdefgh_ABCDEFGH " : "äbcdéfgh_ÄBCDÉFGH ";
  text += "clipboard";
  for (auto _ : state) {
    auto m = clipboard_core::fuzzy_match("clipboard", text);
    benchmark::DoNotOptimize(m);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FuzzyOneMegabyteTitle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
