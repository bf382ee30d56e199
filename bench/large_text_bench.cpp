// What every capture of a huge text goes through before it is saved: classification, the
// preview and the secret test, at 1 MB and 10 MB. Each must stay linear in the text: the 10 MB
// figure is reported beside the 1 MB one and their ratio (target: about 10, never quadratic).
#include <benchmark/benchmark.h>

#include <chrono>
#include <iostream>
#include <map>
#include <string>

#include "clipboard_core/classify.hpp"
#include "clipboard_core/sensitive.hpp"

namespace {

// Code-like lines, so every test of the classifier runs to its end instead of stopping early;
// one shape is a single line without white space (the worst case of the URL and secret tests).
std::string make_text(std::size_t bytes, bool one_word) {
  std::string line = one_word ? "aB3xY9_kL2-" : "  if (a == b && c) { return x; }\n";
  std::string text;
  text.reserve(bytes + line.size());
  while (text.size() < bytes) text += line;
  return text;
}

std::map<std::string, double>& figures() {
  static std::map<std::string, double> f;
  return f;
}

template <class F>
void run(benchmark::State& state, const std::string& name, F&& f) {
  const auto bytes = static_cast<std::size_t>(state.range(0)) << 20;
  const std::string text = make_text(bytes, state.range(1) != 0);
  double best = 1e300;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(f(text));
    best = std::min(
        best,
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  figures()[name + (state.range(1) ? " (one word)" : " (code lines)") + " @" +
            std::to_string(state.range(0)) + "MB"] = best;
}

void BM_Classify(benchmark::State& state) {
  run(state, "classify", [](const std::string& t) {
    clipboard_core::Capture c;
    c.text = t;
    return clipboard_core::classify::classify(c);
  });
}
void BM_Preview(benchmark::State& state) {
  run(state, "preview_of", [](const std::string& t) {
    return clipboard_core::classify::preview_of(t, clipboard_core::classify::kPreviewChars);
  });
}
void BM_LooksLikeSecret(benchmark::State& state) {
  run(state, "looks_like_secret",
      [](const std::string& t) { return clipboard_core::looks_like_secret(t); });
}
BENCHMARK(BM_Classify)->ArgsProduct({{1, 10}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Preview)->ArgsProduct({{1, 10}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LooksLikeSecret)->ArgsProduct({{1, 10}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const auto& [name, ms] : figures()) {
    if (!name.ends_with("@10MB")) continue;
    auto small = figures().find(name.substr(0, name.size() - 4) + "1MB");
    if (small == figures().end()) continue;
    std::cout << name << ": " << ms << " ms (1 MB: " << small->second << " ms, ratio "
              << ms / small->second << "; target: linear, ratio about 10 or less)\n";
  }
  return 0;
}
