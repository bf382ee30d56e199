// Store::list over a fixed corpus of the searches people type, at 100,000 and 1,000,000 entries:
// one and two characters, common and absent words, typos (also ones of common trigrams), words
// typed without their space, words outside ASCII in either case, up to eight words and longer
// queries, every kind filter, favourites and pages at offsets up to 400. Each query is timed as
// the median of a few runs; the corpus's median, p99 and slowest are printed beside their
// targets, with the ten slowest queries. At 100,000 entries every answer is compared with the
// plain query's on a copy without the search indexes (too slow to repeat at a million). Each
// query is also timed once as the first search of a newly opened store, and typed a character at
// a time into another newly opened store, as the search field asks while a word is typed.
// Arguments: sizes in entries (default 100000 1000000). With VORLIX_BENCH_KEEP set to a folder,
// the histories are kept there and reused by later runs instead of being generated again; with
// VORLIX_BENCH_ALL set, every query's time goes to standard error.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "clipboard_core/store.hpp"
#include "clipboard_core/test_access.hpp"
#include "history_gen.hpp"
#include "plain_query.hpp"

namespace {

using clipboard_core::ClipItem;
using clipboard_core::ClipKind;
using clipboard_core::ListQuery;
using clipboard_core::Store;

constexpr double kMedianTargetMs = 5.0;
constexpr double kSlowestTargetMs = 20.0;       // at 100,000 entries
constexpr double kSlowestLargeTargetMs = 60.0;  // at 1,000,000 entries
constexpr std::size_t kCompareUpTo = 100'000;   // entries up to which answers are compared
constexpr int kRuns = 3;

const std::vector<std::string> kOneChar = {"a", "e", "t", "q", "z",  "x", "7", "#",
                                           "é", "ü", "ж", "λ", "日", "😀", "Q", "Z"};
const std::vector<std::string> kTwoChars = {"qz", "xj", "zq", "jx", "vq", "th", "er", "in",
                                            "re", "Gr", "ßx", "zz", "ab", "ä2", "Жж", "ελ"};
const std::vector<std::string> kCommon = {
    "the",     "clipboard", "manager",  "release", "build",  "failed",    "meeting",
    "notes",   "invoice",   "deploy",   "server",  "error",  "warning",   "Berlin",
    "London",  "tracking",  "password", "summary", "report", "quarterly", "design",
    "button",  "layout",    "TODO",     "fix",     "bug",    "ticket",    "config",
    "version", "update",    "München",  "Grüße",   "café",   "Straße",    "naïve",
    "Привет",  "日本語",    "テキスト", "Ελλάδα",  "😀",      "https",     "github.com"};
const std::vector<std::string> kOtherCase = {
    "ελλάδα",  "ΕΛΛΆΔΑ", "привет", "ПРИВЕТ", "münchen", "MÜNCHEN", "grüsse", "straße",
    "STRASSE", "CAFÉ",   "Café",   "日本",   "テキ",    "→",       "…",      "RELEASE"};
const std::vector<std::string> kAbsent = {"zqxjvw",     "blorptank", "xylophone",   "quagmire",
                                          "fjord",      "kumquat",   "vexillology", "zzzz",
                                          "qwertyuiop", "asdfgh",    "#99999999",   "ftp://nowhere",
                                          "Ωμέγα",      "ЖЖЖЖ",      "日本国"};
const std::vector<std::string> kTypos = {
    "releasebuild",  "clipboardmanager", "meetingnotes", "passwrod",      "invioce",
    "deplyo",        "screnshot",        "sumary",       "buttn",         "configg",
    "serverrestart", "trackinglink",     "londonberlin", "reportsummary", "errorwarning"};
// Words typed without their space: every trigram is common, the word itself is in no entry.
const std::vector<std::string> kRunTogether = {"invoicenumber",  "passwordreset", "releasenotes",
                                               "trackingnumber", "buildfailed",   "errorreport",
                                               "servererror",    "designlayout"};
// Slips whose trigrams are all common: a plural, a doubled or a changed letter, a word of the
// history's own vocabulary in a form no entry holds.
const std::vector<std::string> kCommonTypos = {"customers", "passwords", "summery",   "ordering",
                                               "reviewer",  "deadlines", "trackingg", "meetingg",
                                               "releasse",  "invoicce"};
// Long queries of common words, a slip among some of them.
const std::vector<std::string> kLong = {
    "please review the quarterly revenue report before deadline",
    "customer invoice number missing from order tracking update today",
    "server restart failed after deploy warning error version",
    "meeting notes summary project design layout button colour",
    "release build failed config server error warning ticket",
    "password reset thanks regards customer address street order",
    "quarterly revenue report summary meeting notes project deadlinee",
    "tracking number shipped order customer invoice reply thanks"};
const std::vector<std::string> kNumbers = {"#5432", "#1234", "1000", "2024",
                                           "8080",  "#10",   "404",  "0x"};

std::vector<ListQuery> corpus() {
  std::vector<ListQuery> out;
  auto add = [&](std::string text) {
    ListQuery q;
    q.query = std::move(text);
    out.push_back(q);
  };
  for (const auto* list : {&kOneChar, &kTwoChars, &kCommon, &kOtherCase, &kAbsent, &kTypos,
                           &kRunTogether, &kCommonTypos, &kLong, &kNumbers}) {
    for (const std::string& w : *list) add(w);
  }
  // Two to eight words: common ones, now and then an absent word or a typo among them.
  std::mt19937 rng(11);
  for (int i = 0; i < 35; ++i) {
    const int words = 2 + i % 7;
    std::string text;
    for (int w = 0; w < words; ++w) {
      const std::vector<std::string>& from = (i % 5 == 4 && w == words - 1) ? kTypos
                                             : (i % 7 == 6 && w == 0)       ? kAbsent
                                                                            : kCommon;
      if (!text.empty()) text += ' ';
      text += from[rng() % from.size()];
    }
    add(text);
  }
  const std::size_t base = out.size();
  // Later pages of some of them.
  constexpr std::uint32_t kOffsets[] = {50, 100, 200, 400};
  for (std::size_t i = 0; i < 40; ++i) {
    ListQuery q = out[(i * 7) % base];
    q.offset = kOffsets[i % 4];
    out.push_back(q);
  }
  // Every kind alone and with words; favourites alone and with words.
  constexpr ClipKind kKinds[] = {ClipKind::Text,  ClipKind::Rich,  ClipKind::Url,
                                 ClipKind::Code,  ClipKind::Color, ClipKind::Table,
                                 ClipKind::Image, ClipKind::Files};
  for (ClipKind kind : kKinds) {
    ListQuery q;
    q.kind = kind;
    out.push_back(q);
    for (std::size_t i = 0; i < 4; ++i) {
      ListQuery w = out[(i * 13 + static_cast<std::size_t>(kind) * 5) % base];
      w.kind = kind;
      w.offset = i == 3 ? 100 : 0;
      out.push_back(w);
    }
  }
  {
    ListQuery q;
    q.favorites_only = true;
    out.push_back(q);
  }
  for (std::size_t i = 0; i < 10; ++i) {
    ListQuery q = out[(i * 11 + 3) % base];
    q.favorites_only = true;
    out.push_back(q);
  }
  return out;
}

std::string describe(const ListQuery& q) {
  std::string s = "\"" + q.query + "\"";
  if (q.kind) s += " kind " + std::string(clipboard_core::clip_kind_name(*q.kind));
  if (q.favorites_only) s += " favourites";
  if (q.offset) s += " offset " + std::to_string(q.offset);
  return s;
}

double ms_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

struct Timed {
  double ms;
  std::string what;
};

// Of times sorted slowest first.
double p99(const std::vector<Timed>& t) {
  return t[t.size() / 100].ms;
}
std::size_t over(const std::vector<Timed>& t, double ms) {
  return static_cast<std::size_t>(
      std::count_if(t.begin(), t.end(), [&](const Timed& x) { return x.ms > ms; }));
}

bool same_ids(const std::vector<ClipItem>& a, const std::vector<ClipItem>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](auto& x, auto& y) {
           return x.id == y.id && x.collections == y.collections;
         });
}

// Runs the corpus on a history of `n` entries; false when an answer differs.
bool run(std::size_t n) {
  vorlix_bench::ScratchDir scratch;
  const char* keep = std::getenv("VORLIX_BENCH_KEEP");
  auto file = [&](const std::string& name) {
    return keep ? std::string(keep) + "/" + std::to_string(n) + "-" + name : scratch.file(name);
  };
  // The plain copy is written last, so it marks a complete history (or one that is not compared).
  const bool reuse =
      keep && std::filesystem::exists(file(n <= kCompareUpTo ? "plain.db" : "vorlix.db"));
  Store store = Store::open(file("vorlix.db"));
  if (!reuse) {
    vorlix_bench::HistoryGen gen(42);
    auto t0 = std::chrono::steady_clock::now();
    vorlix_bench::populate(store, gen, n);
    std::cerr << "populated " << n << " entries in " << ms_since(t0) / 1000 << " s\n";
    clipboard_core::test_connection(store).exec("UPDATE items SET pinned = 1 WHERE id % 997 = 0");
    clipboard_core::test_connection(store).exec("UPDATE items SET favorite = 1 WHERE id % 50 = 7");
    store.checkpoint();
  }
  const bool compare = n <= kCompareUpTo;
  std::unique_ptr<clipboard_core::sqlite::Connection> plain;
  if (compare && reuse) {
    plain = std::make_unique<clipboard_core::sqlite::Connection>(file("plain.db"),
                                                                 SQLITE_OPEN_READWRITE);
  } else if (compare) {
    plain = vorlix_bench::plain_copy(store, file("plain.db"));
  }

  std::vector<Timed> timed;
  std::vector<Timed> first;  // each query on a store that has searched nothing yet
  std::vector<Timed> typed;  // each character of each query typed into such a store
  std::size_t differ = 0;
  const std::vector<ListQuery> queries = corpus();
  for (const ListQuery& q : queries) {
    {
      Store fresh = Store::open(file("vorlix.db"));
      auto t0 = std::chrono::steady_clock::now();
      fresh.list(q);
      first.push_back({ms_since(t0), describe(q)});
    }
    {
      Store fresh = Store::open(file("vorlix.db"));
      ListQuery prefix = q;
      for (std::size_t end = 1; end <= q.query.size(); ++end) {
        // Whole characters only: a byte inside one is not typed.
        if (end < q.query.size() && (static_cast<unsigned char>(q.query[end]) & 0xC0) == 0x80) {
          continue;
        }
        prefix.query = q.query.substr(0, end);
        auto t0 = std::chrono::steady_clock::now();
        fresh.list(prefix);
        typed.push_back({ms_since(t0), describe(prefix)});
      }
    }
    std::vector<double> runs;
    std::vector<ClipItem> got;
    for (int r = 0; r < kRuns; ++r) {
      auto t0 = std::chrono::steady_clock::now();
      got = store.list(q);
      runs.push_back(ms_since(t0));
    }
    std::sort(runs.begin(), runs.end());
    timed.push_back({runs[runs.size() / 2], describe(q)});
    if (compare && !same_ids(got, vorlix_bench::plain_list(*plain, q))) {
      ++differ;
      std::cout << "ANSWER DIFFERS for " << describe(q) << "\n";
    }
  }
  std::sort(timed.begin(), timed.end(), [](auto& a, auto& b) { return a.ms > b.ms; });
  std::sort(first.begin(), first.end(), [](auto& a, auto& b) { return a.ms > b.ms; });
  std::sort(typed.begin(), typed.end(), [](auto& a, auto& b) { return a.ms > b.ms; });
  if (std::getenv("VORLIX_BENCH_ALL")) {
    for (const Timed& t : timed) std::cerr << t.ms << " ms " << t.what << "\n";
  }
  const std::string at = " @" + std::to_string(n / 1000) + "k";
  std::cout << "slowest queries" << at << ":";
  for (std::size_t i = 0; i < 10 && i < timed.size(); ++i) {
    std::cout << (i ? ", " : " ") << timed[i].what << " " << timed[i].ms << " ms";
  }
  std::cout << "\n";
  const double slowest_target = n > kCompareUpTo ? kSlowestLargeTargetMs : kSlowestTargetMs;
  std::cout << "search corpus of " << queries.size() << " queries" << at << ": median "
            << timed[timed.size() / 2].ms << " ms (target < " << kMedianTargetMs << " ms)\n";
  std::cout << "search corpus of " << queries.size() << " queries" << at << ": slowest "
            << timed.front().ms << " ms (target < " << slowest_target << " ms)"
            << (compare ? (differ ? " ANSWERS DIFFER" : " answers equal the plain query's") : "")
            << "\n";
  std::cout << "search corpus of " << queries.size() << " queries" << at << ": p99 " << p99(timed)
            << " ms, " << over(timed, slowest_target) << " over " << slowest_target
            << " ms (reference: the slowest's target)\n";
  // The same queries each as the first search of a newly opened store, which has learnt nothing
  // of the index yet and reads every page for the first time; while a word is typed, each
  // search asks about the trigrams of the one before.
  std::cout << "first search of a store, each of the corpus" << at << ": median "
            << first[first.size() / 2].ms << " ms, p99 " << p99(first) << " ms, slowest "
            << first.front().ms << " ms (" << first.front().what << "), "
            << over(first, slowest_target) << " over " << slowest_target
            << " ms (reference: the targets above)\n";
  std::cout << "typed a character at a time, " << typed.size() << " searches" << at << ": median "
            << typed[typed.size() / 2].ms << " ms, slowest " << typed.front().ms << " ms ("
            << typed.front().what << ") (reference: the target above)\n";
  return differ == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::size_t> sizes;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]).starts_with("--")) continue;  // options of the bench runner
    sizes.push_back(std::strtoull(argv[i], nullptr, 10));
  }
  if (sizes.empty()) sizes = {100'000, 1'000'000};
  bool ok = true;
  for (std::size_t n : sizes) ok = run(n) && ok;
  return ok ? 0 : 1;
}
