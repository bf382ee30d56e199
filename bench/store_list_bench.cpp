// Store::list over histories of 10,000 and 100,000 entries, each figure beside the plain query
// (the substring query without the list-order index and the trigram index, on a copy of the
// same database) timed in the same run, and beside its target: a first page under 2 ms, every
// query under 20 ms (medians).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "clipboard_core/fuzzy.hpp"
#include "clipboard_core/sqlite.hpp"
#include "clipboard_core/store.hpp"
#include "clipboard_core/test_access.hpp"
#include "history_gen.hpp"
#include "plain_query.hpp"

namespace {

using clipboard_core::ClipItem;
using clipboard_core::ClipKind;
using clipboard_core::ListQuery;
using clipboard_core::Store;
namespace sqlite = clipboard_core::sqlite;

// Times Store::list against the plain query on the same data and checks that both return the same
// ids in the same order. The LIST_BENCH lines at the end each register one query at two history
// sizes; run() fetches the shared history for the size, builds the query, times both sides and
// files a Figure. Histories and figures live in function-local statics, so the first benchmark at
// a size pays for populating it, outside the timed loop. main() prints the figures once the
// library has finished its own report.
constexpr double kFirstPageTargetMs = 2.0;
constexpr double kQueryTargetMs = 20.0;
// Odd, so the sorted times have one true middle value, at index 5 / 2 = 2.
constexpr int kPlainRuns = 5;

// A populated store, and a copy of its file without the search additions for the plain query.
struct History {
  // Declared first so that it is destroyed last, after the store and the plain connection whose
  // files lie in it.
  vorlix_bench::ScratchDir dir;
  std::unique_ptr<Store> store;
  std::unique_ptr<sqlite::Connection> plain;
  std::int64_t collection = 0;

  explicit History(std::size_t n) {
    store = std::make_unique<Store>(Store::open(dir.file("vorlix.db")));
    vorlix_bench::HistoryGen gen(42);
    auto t0 = std::chrono::steady_clock::now();
    vorlix_bench::populate(*store, gen, n);
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - t0;
    std::cerr << "populated " << n << " entries in " << took.count() << " s\n";
    sqlite::Connection& db = clipboard_core::test_connection(*store);
    // A few pinned entries, one in fifty a favourite, and a collection of 2000 (or a tenth).
    db.exec("UPDATE items SET pinned = 1 WHERE id % 997 = 0");
    // Matches ids 7, 57, 107 and so on.
    db.exec("UPDATE items SET favorite = 1 WHERE id % 50 = 7");
    collection = store->create_collection("Project", "folder", "amber");
    std::vector<std::int64_t> members;
    // Gives 1000 members at 10,000 entries and 2000 at 100,000. The loop below spreads them
    // evenly: ids 1, 11, 21 up to 9991 in the first case, 1, 51, 101 up to 99951 in the second.
    // With fewer than ten entries count is 0 and the division by it is never reached.
    const std::int64_t count = std::min<std::int64_t>(2000, static_cast<std::int64_t>(n) / 10);
    for (std::int64_t i = 0; i < count; ++i)
      members.push_back(1 + i * (static_cast<std::int64_t>(n) / count));
    store->add_to_collection(collection, members);
    // The members go in by ascending id and are then reordered to descending, so the collection's
    // own order differs from the order of adding.
    std::reverse(members.begin(), members.end());
    store->reorder_collection(collection, members);

    // Must stay last: the copy has to contain the pins, favourites and collection set above, or
    // the two answers would differ.
    plain = vorlix_bench::plain_copy(*store, dir.file("plain.db"));
  }
};

// Builds the history for n on first use and hands out the same one afterwards. If the construction
// throws, the slot stays null and the next call tries again.
History& history(std::size_t n) {
  static std::map<std::size_t, std::unique_ptr<History>> cache;
  auto& h = cache[n];
  if (!h) h = std::make_unique<History>(n);
  return *h;
}

double ms_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Takes a copy, so the caller's times keep their order. The vector must not be empty; with an even
// count the upper of the two middle values is returned, such as the third smallest of four.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Figure {
  std::string name;
  double median_ms;
  double plain_ms;
  double target_ms;
  bool same;
};
// One figure per benchmark and size, the last run's: the library runs a function more than once.
std::vector<Figure>& figures() {
  static std::vector<Figure> f;
  return f;
}

using MakeQuery = ListQuery (*)(const History&);

void run(benchmark::State& state, const std::string& name, MakeQuery make, double target) {
  const auto n = static_cast<std::size_t>(state.range(0));
  History& h = history(n);
  // Needs the populated history, because the collection queries read the id it was given there.
  const ListQuery q = make(h);
  std::vector<double> plain_times;
  std::vector<ClipItem> reference;
  // Timed by hand ahead of the benchmark loop, so these runs stay out of the library's own timing.
  // The last answer serves as the reference.
  for (int i = 0; i < kPlainRuns; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    reference = vorlix_bench::plain_list(*h.plain, q);
    plain_times.push_back(ms_since(t0));
  }
  std::vector<double> times;
  std::vector<ClipItem> got;
  // Each call is timed separately because the summary needs a median over single calls.
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    got = h.store->list(q);
    times.push_back(ms_since(t0));
  }
  // The sizes are compared first because std::equal takes its length from got alone and would read
  // past the end of a shorter reference.
  bool same = got.size() == reference.size() &&
              std::equal(got.begin(), got.end(), reference.begin(),
                         [](const ClipItem& a, const ClipItem& b) { return a.id == b.id; });
  const double med = median(times);
  const double plain = median(plain_times);
  state.counters["median_ms"] = med;
  state.counters["plain_ms"] = plain;
  state.counters["target_ms"] = target;
  state.counters["rows"] = static_cast<double>(got.size());
  // The figure is still recorded below, so the summary can flag the difference as well.
  if (!same) state.SkipWithError("the answer differs from the plain query's");
  Figure fig{name + " @" + std::to_string(n / 1000) + "k", med, plain, target, same};
  // The size is part of the name, as in "rare word @10k", so the two sizes keep separate entries
  // while a rerun overwrites its own.
  auto it = std::find_if(figures().begin(), figures().end(),
                         [&](const Figure& f) { return f.name == fig.name; });
  if (it != figures().end()) {
    *it = fig;
  } else {
    figures().push_back(fig);
  }
}

// The trailing arguments are pasted in as statements that fill q, and may use h. The lambda
// captures nothing, which lets it convert to the plain function pointer MakeQuery.
#define LIST_BENCH(fn, label, target, ...)     \
  void BM_List_##fn(benchmark::State& state) { \
    run(                                       \
        state, label,                          \
        [](const History& h) {                 \
          (void)h;                             \
          ListQuery q;                         \
          __VA_ARGS__;                         \
          return q;                            \
        },                                     \
        target);                               \
  }                                            \
  BENCHMARK(BM_List_##fn)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->MinTime(0.5)

// Nothing follows the last comma, so q keeps its defaults.
LIST_BENCH(EmptyFirstPage, "empty query, first page", kFirstPageTargetMs, );
LIST_BENCH(EmptyLaterPage, "empty query, page at offset 2000", kQueryTargetMs, q.offset = 2000);
LIST_BENCH(NoMatchWord, "word matching nothing (+ fuzzy fallback)", kQueryTargetMs,
           q.query = "zqxjvw");
LIST_BENCH(RareWord, "rare word", kQueryTargetMs, q.query = "#5432");
LIST_BENCH(CommonWord, "common word", kQueryTargetMs, q.query = "release");
LIST_BENCH(CommonShortWord, "common word of three letters", kQueryTargetMs, q.query = "the");
LIST_BENCH(ThreeWords, "three words", kQueryTargetMs, q.query = "release build failed");
LIST_BENCH(EightWords, "eight words", kQueryTargetMs,
           q.query = "the clipboard manager keeps every item you copy");
LIST_BENCH(RareWordLaterPage, "medium word, page at offset 400", kQueryTargetMs,
           q.query = "Ελλάδα deploy";
           q.offset = 400);
LIST_BENCH(KindFilter, "kind filter (code)", kQueryTargetMs, q.kind = ClipKind::Code);
LIST_BENCH(RareKindFilter, "kind filter (image)", kQueryTargetMs, q.kind = ClipKind::Image);
LIST_BENCH(Favorites, "favourites filter", kQueryTargetMs, q.favorites_only = true);
LIST_BENCH(FavoritesWord, "favourites filter and a word", kQueryTargetMs, q.favorites_only = true;
           q.query = "invoice");
LIST_BENCH(Collection, "collection of 2000", kQueryTargetMs, q.collection = h.collection);
LIST_BENCH(CollectionWord, "collection of 2000 and a word", kQueryTargetMs,
           q.collection = h.collection;
           q.query = "deploy");

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Holds only the benchmarks that ran, so a filter on the command line shortens this list too.
  for (const Figure& f : figures()) {
    std::cout << "list " << f.name << ": " << f.median_ms << " ms median (plain query "
              << f.plain_ms << " ms; target < " << f.target_ms << " ms)"
              << (f.same ? "" : " ANSWER DIFFERS") << "\n";
  }
  // A missed target or a differing answer shows in the output only, not in the exit status.
  return 0;
}
