// Dispatch of a command whose body does nothing: the argument text is parsed, the arguments are
// decoded, the body runs, its result is written as JSON and the answer handed to the responder.
// Reference: under 5 µs per command (median).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "commands/dispatcher.hpp"
#include "foundation/json.hpp"
#include "shell/headless/headless_shell.hpp"

namespace {

namespace json = foundation::json;
using namespace vorlix::commands;

constexpr double kTargetUs = 5.0;
// Carries the result from the benchmark to main, and stays 0 if the benchmark never runs.
double g_median_us = 0;

void BM_DispatchNoOpInline(benchmark::State& state) {
  vorlix::shell::HeadlessShell shell;
  Dispatcher dispatcher(nullptr, shell);
  // The body does no work of its own but still decodes both arguments and writes them back, so
  // those costs are part of the figure.
  dispatcher.add("item_set_pinned", [](Call& call) {
    const std::int64_t id = call.args().id("id");
    const bool on = call.args().flag("on");
    json::Writer w;
    w.begin_object().key("id").integer(id).key("on").boolean(on).end_object();
    return w.take();
  });
  const std::string message = R"({"id":123456,"on":true})";
  std::string last;
  std::vector<double> us;
  // Room for 1,048,576 samples up front keeps vector growth out of the loop for runs up to that
  // length.
  us.reserve(1 << 20);
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    Invocation inv;
    inv.name = "item_set_pinned";
    inv.payload = json::parse(message);
    inv.window = "main";
    // The answer lands in a local, so the check after the loop relies on the responder having run
    // by then.
    inv.responder = [&last](Answer a) { last = std::move(a.json); };
    dispatcher.dispatch(std::move(inv));
    const auto t1 = std::chrono::steady_clock::now();
    us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  if (last != R"({"id":123456,"on":true})") state.SkipWithError("unexpected answer");
  // Sorting gives the median as the element at size / 2: with 4 samples that is index 2, the third
  // smallest. The library may call this function several times while it settles the iteration
  // count, and the last call's median is the one kept.
  std::sort(us.begin(), us.end());
  g_median_us = us[us.size() / 2];
  state.counters["median_us"] = g_median_us;
  state.counters["target_us"] = kTargetUs;
}
BENCHMARK(BM_DispatchNoOpInline)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::cout << "dispatch of a no-op inline command: " << g_median_us << " µs median (target < "
            << kTargetUs << " µs)\n";
  return 0;
}
