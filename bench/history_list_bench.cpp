// history_list as the page sees it: the message dispatched, the query decoded, the page of
// entries read under the store lock and answered as JSON text. A history of 100,000 entries;
// first pages of 200 (the default) and 2000 (the largest) entries.
// References: under 5 ms for 200 entries and under 30 ms for 2000 (medians).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "commands/history_commands.hpp"
#include "foundation/json.hpp"
#include "history_gen.hpp"
#include "shell/headless/headless_shell.hpp"

namespace {

namespace json = foundation::json;
using namespace vorlix::commands;

constexpr std::size_t kHistory = 100'000;

struct NoHooks final : AppHooks {
  void register_shortcuts(const vorlix::Settings&) override {}
  void apply_theme(std::string_view) override {}
  void set_island_visible(bool) override {}
  void update_tray(bool) override {}
  void show_palette() override {}
};

struct Trusted final : platform_integration::Permission {
  bool trusted() override { return true; }
};

// One populated history with its state, shell and dispatcher, made on first use.
struct App {
  vorlix_bench::ScratchDir dir;
  std::shared_ptr<vorlix::AppState> state;
  vorlix::shell::HeadlessShell shell;
  NoHooks hooks;
  Trusted permission;
  std::unique_ptr<Dispatcher> dispatcher;

  App() {
    auto store = clipboard_core::Store::open(dir.file("vorlix.db"));
    vorlix_bench::HistoryGen gen(42);
    const auto t0 = std::chrono::steady_clock::now();
    vorlix_bench::populate(store, gen, kHistory);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - t0;
    std::cerr << "populated " << kHistory << " entries in " << took.count() << " s\n";
    state = std::make_shared<vorlix::AppState>(dir.file(""), std::move(store), vorlix::Settings{});
    dispatcher = std::make_unique<Dispatcher>(state, shell);
    register_history_commands(*dispatcher, {hooks, permission, nullptr});
  }
};

App& app() {
  static App a;
  return a;
}

struct Figure {
  double median_ms = 0;
  double target_ms = 0;
  std::size_t bytes = 0;
};
std::map<std::int64_t, Figure> g_figures;

void BM_HistoryList(benchmark::State& state) {
  App& a = app();
  const std::int64_t limit = state.range(0);
  const std::string message = R"({"query":{"limit":)" + std::to_string(limit) + "}}";
  Answer last;
  std::vector<double> ms;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    Invocation inv;
    inv.name = "history_list";
    inv.payload = json::parse(message);
    inv.window = "main";
    bool answered = false;
    inv.responder = [&last, &answered](Answer answer) {
      last = std::move(answer);
      answered = true;
    };
    // The command runs on the dispatcher's pool; its answer comes through the main-thread queue.
    a.dispatcher->dispatch(std::move(inv));
    if (!a.shell.run_until([&answered] { return answered; })) {
      state.SkipWithError("no answer");
      return;
    }
    const auto t1 = std::chrono::steady_clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  if (!last.ok || json::parse(last.json).items.size() != static_cast<std::size_t>(limit)) {
    state.SkipWithError("unexpected answer");
    return;
  }
  std::sort(ms.begin(), ms.end());
  Figure& f = g_figures[limit];
  f.median_ms = ms[ms.size() / 2];
  f.target_ms = limit <= 200 ? 5.0 : 30.0;
  f.bytes = last.json.size();
  state.counters["median_ms"] = f.median_ms;
  state.counters["target_ms"] = f.target_ms;
  state.counters["answer_kb"] = static_cast<double>(f.bytes) / 1024.0;
}
BENCHMARK(BM_HistoryList)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const auto& [limit, f] : g_figures) {
    std::cout << "history_list of " << limit << " entries from " << kHistory
              << " as JSON through the dispatcher: " << f.median_ms << " ms median, "
              << f.bytes / 1024 << " KB (target < " << f.target_ms << " ms)\n";
  }
  return 0;
}
