// Listing and searching the history.
//
// The answer is always the one of the plain query: every word as a LIKE substring test over
// the five searched columns, in list order. Two things make it fast without changing it:
// idx_items_order reads a page in list order without sorting, and for words of three or more
// characters the trigram index names the rows that can hold all words, a superset that LIKE
// then narrows. Which plan reads less is decided per query: when the words are common, a scan in
// list order fills a page after a few rows; when they are rare, the candidates are few.
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <limits>
#include <optional>
#include <unordered_map>

#include "clipboard_core/fuzzy.hpp"
#include "clipboard_core/sqlite.hpp"
#include "clipboard_core/store.hpp"
#include "foundation/json.hpp"
#include "foundation/utf8.hpp"
#include "search_index.hpp"

namespace clipboard_core {

namespace json = foundation::json;
namespace utf8 = foundation::utf8;

ListQuery read_list_query(const json::Value& v) {
  const json::Record r(v, "struct ListQuery",
                       {"query", "kind", "favoritesOnly", "collection", "limit", "offset"});
  ListQuery q;
  if (const json::Value* f = r.optional("query")) q.query = json::as_string(*f);
  if (const json::Value* f = r.non_null("kind")) q.kind = read_clip_kind(*f);
  if (const json::Value* f = r.optional("favoritesOnly")) q.favorites_only = json::as_bool(*f);
  if (const json::Value* f = r.non_null("collection")) q.collection = json::as_i64(*f);
  if (const json::Value* f = r.optional("limit")) q.limit = json::as_u32(*f);
  if (const json::Value* f = r.optional("offset")) q.offset = json::as_u32(*f);
  return q;
}

namespace {

constexpr std::size_t kMaxWords = 8;
constexpr int kFuzzyCandidates = 3000;
constexpr std::int32_t kFuzzyMinScore = 20;  // kept only when above

constexpr std::string_view kWordCondition =
    "(text LIKE ? ESCAPE '\\' OR title LIKE ? ESCAPE '\\' OR files LIKE ? ESCAPE '\\' OR "
    "source_app LIKE ? ESCAPE '\\' OR preview LIKE ? ESCAPE '\\')";

// Choosing between the two plans for a search (see the top of this file). The share of
// candidates among the newest rows predicts how far a scan in list order must read for a page;
// reading the candidates costs about as much per row as scanning costs per kScanPerCandidate
// rows (measured at 100,000 entries).
constexpr std::int64_t kSampleRows = 8192;
constexpr double kScanPerCandidate = 3.0;
// Steps of the database engine a scan in list order may take for each page of the default
// size that it must fill, before the candidates are read instead: a few milliseconds,
// a few thousand entries.
constexpr int kScanBudget = 100'000;
std::atomic<int> g_scan_budget{kScanBudget};
// At most kCandidateTrigrams trigrams over all words (at least kWordTrigrams per word, and at
// most the index's own cap) name the candidates, and the words whose trigrams make the
// estimate. Each further trigram costs a look-up of its spellings, but the one a typo spans
// may be the only rare one.
constexpr std::size_t kCandidateTrigrams = 24;
// Words of this many characters or more are looked up before a scan (has_absent_word).
constexpr std::size_t kProbedWordChars = 10;
constexpr std::size_t kWordTrigrams = 3;
constexpr std::size_t kEstimateWords = 4;

std::string decimal(std::int64_t n) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  return std::string(buf, r.ptr);
}

// The words of a query: split at runs of white space, the first kMaxWords only.
std::vector<std::string_view> split_words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t start = std::string_view::npos;
  for (std::size_t i = 0; i < text.size() && words.size() < kMaxWords;) {
    std::size_t at = i;
    char32_t cp = utf8::next(text, i);
    if (utf8::is_white_space(cp)) {
      if (start != std::string_view::npos) words.push_back(text.substr(start, at - start));
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = at;
    }
  }
  if (start != std::string_view::npos && words.size() < kMaxWords) {
    words.push_back(text.substr(start));
  }
  return words;
}

// "%word%" with the LIKE escape character "\" in front of "\", "%" and "_".
std::string like_pattern(std::string_view word) {
  std::string p = "%";
  for (char c : word) {
    if (c == '\\' || c == '%' || c == '_') p += '\\';
    p += c;
  }
  p += '%';
  return p;
}

// The filters of a query, with their parameters in binding order.
struct Filter {
  std::string flags;  // kind and favourite parts, " AND "-joined; may be empty
  std::string words;  // one part per word, " AND "-joined; may be empty
  std::optional<std::string> kind;
  std::vector<std::string> patterns;

  std::string all() const {
    if (flags.empty() || words.empty()) return flags + words;
    return flags + " AND " + words;
  }
};

void add_part(std::string& to, std::string_view part) {
  if (!to.empty()) to += " AND ";
  to += part;
}

Filter build_filter(const ListQuery& q, const std::vector<std::string_view>& words,
                    int pattern_limit) {
  Filter f;
  if (q.kind) {
    add_part(f.flags, "kind = ?");
    f.kind = std::string(clip_kind_name(*q.kind));
  }
  if (q.favorites_only) add_part(f.flags, "favorite = 1");
  for (std::string_view word : words) {
    std::string pattern = like_pattern(word);
    // LIKE refuses a longer pattern, but only when a row is there to test it against; refusing
    // it up front gives the same error on every history instead of an empty answer on some.
    if (pattern.size() > static_cast<std::size_t>(pattern_limit)) {
      throw StoreError::db("LIKE or GLOB pattern too complex");
    }
    f.patterns.push_back(std::move(pattern));
    add_part(f.words, kWordCondition);
  }
  return f;
}

// Binds from parameter `n` on; returns the next free number.
int bind_flags(sqlite::Statement& st, const Filter& f, int n) {
  if (f.kind) st.bind_text(n++, *f.kind);
  return n;
}

int bind_words(sqlite::Statement& st, const Filter& f, int n) {
  for (const std::string& p : f.patterns) {
    for (int i = 0; i < 5; ++i) st.bind_text(n++, p);
  }
  return n;
}

std::vector<ClipItem> read_rows(sqlite::Statement& st) {
  std::vector<ClipItem> out;
  while (st.step()) out.push_back(item_from_row(st));
  return out;
}

std::string page(const ListQuery& q) {
  return " LIMIT " + decimal(q.effective_limit()) + " OFFSET " + decimal(q.offset);
}

const std::string& light_select() {
  static const std::string s = "SELECT " + std::string(ITEM_COLUMNS_LIGHT) + " FROM items i";
  return s;
}

// Ties in the last-use time fall back to the newest row, so every plan and every page agree.
constexpr std::string_view kListOrder = " ORDER BY pinned DESC, used_at DESC, id DESC";

std::vector<ClipItem> plain_list(sqlite::Connection& db, const ListQuery& q, const Filter& f) {
  std::string sql = light_select();
  if (q.collection)
    sql += " JOIN collection_items ci ON ci.item_id = i.id AND ci.collection_id = ?";
  const std::string where = f.all();
  if (!where.empty()) sql += " WHERE " + where;
  sql += q.collection ? std::string(" ORDER BY ci.position ASC") : std::string(kListOrder);
  sql += page(q);
  auto st = db.cached(sql);
  int n = 1;
  if (q.collection) st->bind_int(n++, *q.collection);
  bind_words(*st, f, bind_flags(*st, f, n));
  return read_rows(*st);
}

std::string json_ids(const std::vector<std::int64_t>& ids, std::size_t from, std::size_t to) {
  std::string out = "[";
  for (std::size_t i = from; i < to; ++i) {
    if (i > from) out += ',';
    out += decimal(ids[i]);
  }
  out += ']';
  return out;
}

// The candidates the trigram index names, and the few rows whose values it holds only in part,
// put in list order first; then the words are tested on them in that order until the page is
// full, so a long row is read only when it can still reach the page.
// An empty `match` stands for a word that no indexed row holds.
std::vector<ClipItem> candidate_list(sqlite::Connection& db, const ListQuery& q, const Filter& f,
                                     const std::string& match) {
  std::vector<std::int64_t> order;
  {
    std::string sql = "SELECT id FROM items WHERE id IN (";
    if (!match.empty()) sql += "SELECT rowid FROM items_fts WHERE items_fts MATCH ?1 UNION ALL ";
    sql += "SELECT id FROM items WHERE " + search_index::unindexed_rows() + ")";
    // The unary "+" keeps the planner from walking a whole kind or all favourites in list
    // order instead of looking the candidates up.
    if (q.kind) sql += " AND +kind = ?2";
    if (q.favorites_only) sql += " AND +favorite = 1";
    sql += kListOrder;
    auto st = db.cached(sql);
    if (!match.empty()) st->bind_text(1, match);
    bind_flags(*st, f, 2);
    while (st->step()) order.push_back(st->column_int(0));
  }
  std::unordered_map<std::int64_t, std::size_t> rank;
  rank.reserve(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) rank.emplace(order[i], i);

  const std::size_t needed = std::size_t{q.offset} + q.effective_limit();
  std::string sql = light_select() + " WHERE i.id IN (SELECT value FROM json_each(?))";
  if (!f.words.empty()) sql += " AND " + f.words;
  std::vector<std::pair<std::size_t, ClipItem>> found;
  std::size_t next = 0;
  while (next < order.size() && found.size() < needed) {
    // Most candidates usually hold the words; a batch a little larger than what is missing
    // rarely needs a second one.
    std::size_t batch = std::max<std::size_t>((needed - found.size()) * 5 / 4 + 16, 64);
    std::size_t end = std::min(order.size(), next + batch);
    auto st = db.cached(sql);
    st->bind_text(1, json_ids(order, next, end));
    bind_words(*st, f, 2);
    std::size_t before = found.size();
    while (st->step()) {
      ClipItem item = item_from_row(*st);
      std::size_t r = rank.at(item.id);
      found.emplace_back(r, std::move(item));
    }
    std::sort(found.begin() + static_cast<std::ptrdiff_t>(before), found.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    next = end;
  }
  std::vector<ClipItem> out;
  for (std::size_t i = q.offset; i < found.size() && out.size() < q.effective_limit(); ++i) {
    out.push_back(std::move(found[i].second));
  }
  return out;
}

// Whether reading the trigram candidates is cheaper than scanning in list order.
bool prefer_candidates(sqlite::Connection& db, const ListQuery& q, const std::string& match) {
  std::int64_t last = 0;
  {
    auto st = db.cached("SELECT max(id) FROM items");  // read from the end of the b-tree
    if (st->step()) last = st->column_int(0);
  }
  if (last <= 0) return false;
  const std::int64_t window = std::min(last, kSampleRows);
  std::int64_t sample = 0;
  {
    auto st = db.cached("SELECT count(*) FROM items_fts WHERE items_fts MATCH ?1 AND rowid > ?2");
    st->bind_text(1, match).bind_int(2, last - window);
    if (st->step()) sample = st->column_int(0);
  }
  std::int64_t unindexed = 0;
  {
    auto st = db.cached("SELECT count(*) FROM items WHERE " + search_index::unindexed_rows());
    if (st->step()) unindexed = st->column_int(0);
  }
  if (sample == 0) return true;
  const double density = static_cast<double>(sample) / static_cast<double>(window);
  const double needed = static_cast<double>(q.offset) + q.effective_limit();
  const double scan_rows = needed / density;
  const double candidates = density * static_cast<double>(last) + static_cast<double>(unindexed);
  return candidates * kScanPerCandidate < scan_rows;
}

// The substring search found nothing on a first page: the newest entries scored on title and
// preview, best first, equal scores most recently used first.
std::vector<ClipItem> fuzzy_list(sqlite::Connection& db, const ListQuery& q) {
  std::string sql = "SELECT " + std::string(ITEM_COLUMNS_LIGHT) + " FROM items";
  // The kind names are fixed words of the program; nothing from outside reaches the text.
  if (q.kind) sql += " WHERE kind = '" + std::string(clip_kind_name(*q.kind)) + "'";
  sql += " ORDER BY used_at DESC, id DESC LIMIT " + decimal(kFuzzyCandidates);
  auto st = db.cached(sql);
  std::vector<std::pair<std::int32_t, ClipItem>> kept;
  std::string scored;
  while (st->step()) {
    // The favourite flag and the two scored texts are read before building the whole entry.
    if (q.favorites_only && st->column_int(19) == 0) continue;
    const sqlite::Type title = st->type(4);
    if ((title != sqlite::Type::Null && title != sqlite::Type::Text) ||
        st->type(5) != sqlite::Type::Text) {
      item_from_row(*st);  // reports the broken row as any read does
    }
    scored.clear();
    if (title == sqlite::Type::Text) scored += st->column_text(4);
    scored += ' ';
    scored += st->column_text(5);
    if (!utf8::valid(scored)) scored = utf8::lossy(scored);
    std::optional<FuzzyMatch> m = fuzzy_match(q.query, scored);
    if (!m || m->score <= kFuzzyMinScore) continue;
    kept.emplace_back(m->score, item_from_row(*st));
  }
  std::stable_sort(kept.begin(), kept.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<ClipItem> out;
  std::size_t n = std::min<std::size_t>(kept.size(), q.effective_limit());
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) out.push_back(std::move(kept[i].second));
  return out;
}

// The words' trigram queries joined with AND; empty when no word has one.
std::string trigram_match(const std::vector<std::string_view>& words, std::size_t per_word) {
  std::string match;
  for (std::string_view word : words) {
    std::string part = search_index::trigram_query(word, per_word);
    if (part.empty()) continue;
    if (!match.empty()) match += " AND ";
    match += part;
  }
  return match;
}

// Whether no indexed row can hold some word: a word of one or two characters that begins no
// index term, or a long word whose trigrams no row holds together, as a typo's mostly are. Then
// only the rows the index holds in part can match, where a scan would read the whole history
// to find that out. One look-up per word; shorter words are left to the scan, as they are
// seldom typos and mostly common.
bool has_absent_word(sqlite::Connection& db, const std::vector<std::string_view>& words) {
  auto st = db.cached("SELECT 1 FROM items_fts WHERE items_fts MATCH ?1 LIMIT 1");
  for (std::string_view word : words) {
    if (search_index::trigram_groups(word, 1).empty()) {
      if (search_index::short_word_absent(db, word)) return true;
      continue;
    }
    if (utf8::count(word) < kProbedWordChars) continue;
    st->bind_text(1, search_index::trigram_query(word, search_index::kMaxTrigrams));
    const bool found = st->step();
    st->reset();
    if (!found) return true;
  }
  return false;
}

// A cheap query for the estimate of how common the words are: the first and the last trigram
// of the longest few words. It names more rows than all words would, which favours the scan,
// and a scan that finds the words rarer than they looked stops early (scan_within_budget).
std::string estimate_match(std::vector<std::string_view> words) {
  std::stable_sort(words.begin(), words.end(),
                   [](std::string_view a, std::string_view b) { return a.size() > b.size(); });
  if (words.size() > kEstimateWords) words.resize(kEstimateWords);
  return trigram_match(words, 2);
}

// The query naming the candidates of all words, short ones included; an empty text when no
// indexed row can hold them all; nothing when no word narrows the search.
std::optional<std::string> candidate_match(sqlite::Connection& db,
                                           const std::vector<std::string_view>& words) {
  std::string match =
      trigram_match(words, std::min(search_index::kMaxTrigrams,
                                    std::max(kWordTrigrams, kCandidateTrigrams / words.size())));
  bool narrowed = !match.empty();
  for (std::string_view word : words) {
    if (!search_index::trigram_query(word, 1).empty()) continue;
    std::optional<std::string> part = search_index::short_word_query(db, word);
    if (!part) continue;
    if (part->empty()) return std::string();
    narrowed = true;
    if (!match.empty()) match += " AND ";
    match += *part;
  }
  if (!narrowed) return std::nullopt;
  return match;
}

// Whether fewer of the newest entries pass the kind and favourite filters than are candidates
// of the words: then reading all entries of the kind (through its index in list order) costs
// less than reading the candidates, such as for a word common everywhere but in that kind.
bool flags_rarer(sqlite::Connection& db, const Filter& f, const std::string& match) {
  if (f.flags.empty()) return false;
  std::int64_t last = 0;
  {
    auto st = db.cached("SELECT max(id) FROM items");
    if (st->step()) last = st->column_int(0);
  }
  const std::int64_t from = last - kSampleRows;
  std::int64_t passing = 0;
  {
    auto st = db.cached("SELECT count(*) FROM items WHERE id > ?1 AND " + f.flags);
    st->bind_int(1, from);
    bind_flags(*st, f, 2);
    if (st->step()) passing = st->column_int(0);
  }
  std::int64_t candidates = 0;
  {
    auto st = db.cached("SELECT count(*) FROM items_fts WHERE items_fts MATCH ?1 AND rowid > ?2");
    st->bind_text(1, match).bind_int(2, from);
    if (st->step()) candidates = st->column_int(0);
  }
  return passing < candidates;
}

// The plain query in list order, given up once it has run kScanBudget steps of the database
// engine per page it must fill without filling them: words rarer than they looked are then found
// through the index instead. True with `out` filled when the scan finished.
bool scan_within_budget(sqlite::Connection& db, const ListQuery& q, const Filter& f,
                        std::vector<ClipItem>& out) {
  struct Budget {
    sqlite3* db;
    bool spent = false;
    ~Budget() { sqlite3_progress_handler(db, 0, nullptr, nullptr); }
  } budget{db.handle()};
  const std::int64_t pages =
      (std::int64_t{q.offset} + q.effective_limit() + ListQuery::kDefaultLimit - 1) /
      ListQuery::kDefaultLimit;
  // Each word adds its five tests to every row read.
  const auto words = static_cast<std::int64_t>(std::max<std::size_t>(f.patterns.size(), 1));
  const std::int64_t steps =
      std::min<std::int64_t>(std::numeric_limits<int>::max(),
                             g_scan_budget.load(std::memory_order_relaxed) * pages * words);
  sqlite3_progress_handler(
      db.handle(), static_cast<int>(steps),
      [](void* b) {
        static_cast<Budget*>(b)->spent = true;
        return 1;
      },
      &budget);
  try {
    out = plain_list(db, q, f);
    return true;
  } catch (const StoreError&) {
    if (!budget.spent) throw;
    return false;
  }
}

void attach_collections(sqlite::Connection& db, std::vector<ClipItem>& items) {
  if (items.empty()) return;
  std::unordered_map<std::int64_t, std::size_t> index;
  std::string sql = "SELECT item_id, collection_id FROM collection_items WHERE item_id IN (";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) sql += ',';
    sql += decimal(items[i].id);
    index.emplace(items[i].id, i);
  }
  sql += ')';
  // The id list differs every time; caching it would only push useful statements out.
  sqlite::Statement st = db.prepare(sql);
  while (st.step()) {
    auto it = index.find(st.column_int(0));
    if (it != index.end()) items[it->second].collections.push_back(st.column_int(1));
  }
}

}  // namespace

void set_scan_budget_for_testing(int steps) {
  g_scan_budget.store(steps > 0 ? steps : kScanBudget, std::memory_order_relaxed);
}

std::vector<ClipItem> Store::list(const ListQuery& q) const {
  sqlite::Connection& db = *db_;
  const std::vector<std::string_view> words = split_words(q.query);
  const Filter filter =
      build_filter(q, words, sqlite3_limit(db.handle(), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1));

  std::vector<ClipItem> items;
  if (q.collection || words.empty()) {
    items = plain_list(db, q, filter);
  } else {
    bool scanned = false;
    if (has_absent_word(db, words)) {
      items = candidate_list(db, q, filter, std::string());
      scanned = true;
    } else if (const std::string estimate = estimate_match(words);
               estimate.empty() || !prefer_candidates(db, q, estimate)) {
      scanned = scan_within_budget(db, q, filter, items);
    }
    if (!scanned) {
      std::optional<std::string> match = candidate_match(db, words);
      if (match && !match->empty() && flags_rarer(db, filter, *match)) match.reset();
      items = match ? candidate_list(db, q, filter, *match) : plain_list(db, q, filter);
    }
  }

  if (items.empty() && !q.collection && q.offset == 0 && !utf8::is_blank(q.query)) {
    items = fuzzy_list(db, q);
  }
  attach_collections(db, items);
  return items;
}

}  // namespace clipboard_core
