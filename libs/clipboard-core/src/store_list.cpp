// Listing and searching the history.
//
// The answer is always the one of the plain query: every word as a LIKE substring test over
// the five searched columns, in list order. Two things make it fast without changing it:
// idx_items_order reads a page in list order without sorting, and for words of three or more
// characters the trigram index names the rows that can hold all words, a superset that LIKE
// then narrows. Which way reads less is decided per query from what the newest rows hold: when
// the words are common, a scan in list order fills a page after a few rows; when they are rare,
// the candidates are few.
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>

#include "clipboard_core/fuzzy.hpp"
#include "clipboard_core/sqlite.hpp"
#include "clipboard_core/store.hpp"
#include "contains.hpp"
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

// A word is tested as LIKE '%word%' would test it, by the faster vorlix_contains (contains.hpp);
// a word holding a NUL character, which LIKE reads up to it, by LIKE itself.
constexpr std::string_view kWordCondition =
    "(vorlix_contains(text, ?) OR vorlix_contains(title, ?) OR vorlix_contains(files, ?) OR "
    "vorlix_contains(source_app, ?) OR vorlix_contains(preview, ?))";
constexpr std::string_view kLikeCondition =
    "(text LIKE ? ESCAPE '\\' OR title LIKE ? ESCAPE '\\' OR files LIKE ? ESCAPE '\\' OR "
    "source_app LIKE ? ESCAPE '\\' OR preview LIKE ? ESCAPE '\\')";

// How a search reads the history. A scan tests the words on every row in list order until a
// page is full: cheap when the words are common. Otherwise the trigram index names candidates,
// a superset of the matches, which are put in list order, either by looking each up or by
// walking the list order and keeping the candidates, and tested until the page is full. The
// newest kSampleRows rows tell how common the words are; each way's cost is counted in rows
// scanned for one word (figures measured at 100,000 and 1,000,000 entries).
constexpr std::int64_t kSampleRows = 8192;
constexpr double kWordCost = 0.2;        // each further word, on a row scanned
constexpr double kListEntryCost = 0.08;  // an entry of a trigram's list of rows, read
constexpr double kWalkCost = 0.1;        // an entry of the list order, walked
constexpr double kLookupCost = 2.5;      // a candidate looked up for its place in list order
constexpr double kInOrderCost = 0.5;     // a candidate read in the order of its id
constexpr double kTestCost = 1.5;        // a candidate read and tested, for each word
// Steps of the database engine a scan in list order may take for each page of the default
// size that it must fill, before the candidates are read instead: a scan chosen on the newest
// rows meets words rarer further down.
constexpr int kScanBudget = 100'000;
constexpr double kStepsPerRow = 20;  // of a row scanned for one word
// What a scan costs varies more with what the rows hold: it is chosen when clearly cheaper.
constexpr double kScanMargin = 0.75;
// Words of this many characters or more are looked up in the whole index before a search,
// as are words whose rarest trigram no newest row holds: a typo's trigrams are rarely found
// together. Not when a newest row holds all of a word's trigrams, which tells as much.
constexpr std::size_t kProbedWordChars = 10;

std::atomic<SearchPlan> g_plan{SearchPlan::Chosen};

struct Turn {
  const SearchTurns* turns;
  std::uint64_t turn;
};

// Asked by SQLite every few thousand steps of a statement; non-zero ends it with "interrupted".
int superseded(void* data) {
  const Turn* t = static_cast<const Turn*>(data);
  return t->turns->superseded(t->turn) ? 1 : 0;
}

constexpr int kStepsBetweenLooks = 4000;

// The turn of the search running on this thread, if it has one.
thread_local const Turn* t_turn = nullptr;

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
  std::vector<std::string> patterns;  // per word: the word, or its LIKE pattern (kLikeCondition)
  bool by_like = false;               // some word is tested with LIKE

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
    const bool like = word.find('\0') != std::string_view::npos;
    f.patterns.push_back(like ? std::move(pattern) : std::string(word));
    f.by_like = f.by_like || like;
    add_part(f.words, like ? kLikeCondition : kWordCondition);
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

std::string json_ids(const std::vector<std::int64_t>& ids) {
  std::string out = "[";
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) out += ',';
    out += decimal(ids[i]);
  }
  out += ']';
  return out;
}

// Appends up to `n` more candidate ids, in list order; false when none are left.
using CandidateSource = std::function<bool(std::size_t n, std::vector<std::int64_t>& ids)>;

// Tests the words on candidates in list order until the page is full, so a long row is read
// only when it can still reach the page.
std::vector<ClipItem> first_matches(sqlite::Connection& db, const ListQuery& q, const Filter& f,
                                    const CandidateSource& next) {
  const std::size_t needed = std::size_t{q.offset} + q.effective_limit();
  std::string sql = light_select() + " WHERE i.id IN (SELECT value FROM json_each(?))";
  if (!f.words.empty()) sql += " AND " + f.words;
  std::vector<ClipItem> found;
  std::vector<std::int64_t> batch;
  std::unordered_map<std::int64_t, std::size_t> rank;
  while (found.size() < needed) {
    // Most candidates usually hold the words; a batch a little larger than what is missing
    // rarely needs a second one.
    batch.clear();
    if (!next(std::max<std::size_t>((needed - found.size()) * 5 / 4 + 16, 64), batch)) break;
    rank.clear();
    for (std::size_t i = 0; i < batch.size(); ++i) rank.emplace(batch[i], i);
    std::vector<std::pair<std::size_t, ClipItem>> got;
    {
      auto st = db.cached(sql);
      st->bind_text(1, json_ids(batch));
      bind_words(*st, f, 2);
      while (st->step()) {
        ClipItem item = item_from_row(*st);
        got.emplace_back(rank.at(item.id), std::move(item));
      }
    }
    std::sort(got.begin(), got.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& g : got) found.push_back(std::move(g.second));
  }
  std::vector<ClipItem> out;
  for (std::size_t i = q.offset; i < found.size() && out.size() < q.effective_limit(); ++i) {
    out.push_back(std::move(found[i]));
  }
  return out;
}

// The rows the index names for `match`, and the few whose values it holds only in part; an
// empty `match` stands for a word no indexed row holds.
std::string candidate_rows(const std::string& match) {
  std::string sql;
  if (!match.empty()) sql += "SELECT rowid FROM items_fts WHERE items_fts MATCH ?1 UNION ALL ";
  return sql + "SELECT id FROM items WHERE " + search_index::unindexed_rows();
}

// Of `rows`, those the filters pass, each row read once and its values tested here: a statement
// that tests them as well would first copy the row ids into a table of its own.
std::vector<std::int64_t> rows_holding(sqlite::Connection& db, const Filter& f,
                                       const std::vector<std::int64_t>& rows) {
  // CROSS JOIN keeps the ids as the outer loop, each row looked up by its id.
  std::string sql =
      "SELECT i.text, i.title, i.files, i.source_app, i.preview, i.id FROM json_each(?1) AS j "
      "CROSS JOIN items AS i WHERE i.id = j.value";
  if (!f.flags.empty()) sql += " AND " + f.flags;
  auto st = db.cached(sql);
  st->bind_text(1, json_ids(rows));
  bind_flags(*st, f, 2);
  std::vector<std::int64_t> out;
  while (st->step()) {
    const bool holds = std::all_of(f.patterns.begin(), f.patterns.end(), [&](const auto& word) {
      for (int column = 0; column < 5; ++column) {
        if (contains::column_contains(st->handle(), column, word)) return true;
      }
      return false;
    });
    if (holds) out.push_back(st->column_int(5));
  }
  return out;
}

// How candidates are put in list order: by looking each up, which suits few of them; or by
// walking the list order (of a kind, or of favourites), which reads only an index and stops
// with the page, and suits many of them or a kind rarer than they are. The walk turns to
// looking up when that costs less than walking on. Or every candidate is read in the order of
// its id and tested, and only the matches sorted: no walk and no look-up, but no stop at a full
// page either, which suits candidates of which few match. Tests choose one of these.
enum class Order { Cheaper, LookUp, Walk, WalkBriefly, TestAll };

// What the newest rows tell of the whole history: the rows the kind and favourite filters pass,
// their share of all rows, and the share of them in list order a page is likely to need.
struct Reach {
  double flagged = 0;
  double passing = 1.0;
  double share = 1.0;
};

// Steps of the walk between two looks at what is left of it.
constexpr std::size_t kWalkCheck = 1024;

std::vector<ClipItem> candidate_list(sqlite::Connection& db, const ListQuery& q, const Filter& f,
                                     const std::string& match, Reach reach, Order order) {
  std::vector<std::int64_t> members;
  {
    auto st = db.cached(candidate_rows(match));
    if (!match.empty()) st->bind_text(1, match);
    while (st->step()) members.push_back(st->column_int(0));
  }
  std::sort(members.begin(), members.end());
  const double candidates = static_cast<double>(members.size());
  const double look_up_cost = candidates * kLookupCost;
  if (order == Order::Cheaper) {
    const double walk_cost = reach.flagged * reach.share * kWalkCost;
    const double tests = candidates * reach.passing * kTestCost *
                         static_cast<double>(std::max<std::size_t>(f.patterns.size(), 1));
    if (candidates * kInOrderCost + tests <=
        std::min(look_up_cost, walk_cost) + tests * reach.share) {
      order = Order::TestAll;
    } else {
      order = look_up_cost <= walk_cost ? Order::LookUp : Order::Walk;
    }
  }
  if (order == Order::TestAll) {
    std::string sql = light_select() + " WHERE i.id IN (SELECT value FROM json_each(?1))";
    if (f.by_like) {
      if (!f.flags.empty()) sql += " AND " + f.flags;
      if (!f.words.empty()) sql += " AND " + f.words;
    } else {
      members = rows_holding(db, f, members);
    }
    sql += std::string(kListOrder) + page(q);
    auto st = db.cached(sql);
    st->bind_text(1, json_ids(members));
    if (f.by_like) bind_words(*st, f, bind_flags(*st, f, 2));
    return read_rows(*st);
  }

  // All candidates the filters pass, in list order, once looked up; the first `seen` of them
  // the walk has handed out already.
  std::vector<std::int64_t> looked;
  std::size_t seen = 0;
  auto look_up = [&] {
    std::string sql = "SELECT id FROM items WHERE id IN (SELECT value FROM json_each(?1))";
    // The unary "+" keeps the planner from walking a whole kind or all favourites in list
    // order instead of looking the candidates up.
    if (q.kind) sql += " AND +kind = ?2";
    if (q.favorites_only) sql += " AND +favorite = 1";
    sql += kListOrder;
    auto st = db.cached(sql);
    st->bind_text(1, json_ids(members));
    bind_flags(*st, f, 2);
    while (st->step()) looked.push_back(st->column_int(0));
  };
  bool walking = order != Order::LookUp;
  if (!walking) look_up();

  std::string sql = "SELECT id FROM items";
  if (!f.flags.empty()) sql += " WHERE " + f.flags;
  sql += kListOrder;
  auto walk = db.cached(sql);
  bind_flags(*walk, f, 1);
  std::size_t walked = 0;
  return first_matches(db, q, f, [&](std::size_t n, std::vector<std::int64_t>& ids) {
    while (walking && ids.size() < n) {
      if (walked % kWalkCheck == kWalkCheck - 1 || (order == Order::WalkBriefly && walked == 16)) {
        // Past twice the expected length, the page is further than the newest rows let think.
        const double done = static_cast<double>(walked);
        const double left = std::max(0.0, reach.flagged - done);
        if (order == Order::WalkBriefly ||
            (done > 2 * reach.flagged * reach.share && look_up_cost < left * kWalkCost)) {
          walking = false;
          look_up();
          break;
        }
      }
      if (!walk->step()) {
        walking = false;  // and nothing looked up: the walk has seen every candidate
        break;
      }
      ++walked;
      const std::int64_t id = walk->column_int(0);
      if (std::binary_search(members.begin(), members.end(), id)) {
        ids.push_back(id);
        ++seen;
      }
    }
    while (!walking && ids.size() < n && seen < looked.size()) ids.push_back(looked[seen++]);
    return !ids.empty();
  });
}

// The substring search found nothing on a first page: the newest entries scored on title and
// preview, best first, equal scores most recently used first.
std::vector<ClipItem> fuzzy_list(sqlite::Connection& db, const ListQuery& q) {
  // The newest entries by last use, ties newest row first, read in two runs from the list
  // order's index, unpinned and pinned entries, and merged: the index by last use alone leaves
  // the ties to a sort that is started again for every entry. The program writes only 0 and 1
  // as pinned; with any other value the entries are read in one sorted run.
  bool other_pinned = false;
  {
    auto st = db.cached(
        "SELECT 1 FROM items WHERE pinned < 0 OR pinned > 1 OR (pinned > 0 AND pinned < 1) "
        "LIMIT 1");
    other_pinned = st->step();
  }
  struct Run {
    sqlite::CachedStatement st;
    bool more;
  };
  std::vector<std::unique_ptr<Run>> runs;
  for (std::string_view pinned : other_pinned
                                     ? std::vector<std::string_view>{"1"}
                                     : std::vector<std::string_view>{"pinned = 1", "pinned = 0"}) {
    std::string sql = "SELECT id, used_at, title, preview, favorite FROM items WHERE ";
    if (q.kind) sql += "kind = ?1 AND ";
    sql += std::string(pinned) + " ORDER BY used_at DESC, id DESC";
    std::unique_ptr<Run> run(new Run{db.cached(sql), false});
    if (q.kind) run->st->bind_text(1, clip_kind_name(*q.kind));
    run->more = run->st->step();
    runs.push_back(std::move(run));
  }
  auto light = db.cached(light_select() + " WHERE i.id = ?1");
  // An entry removed since the runs read it is left out.
  auto read_item = [&](std::int64_t id) {
    light->bind_int(1, id);
    std::optional<ClipItem> item;
    if (light->step()) item = item_from_row(*light);
    light->reset();
    return item;
  };
  std::vector<std::pair<std::int32_t, std::int64_t>> kept;
  std::string scored;
  for (int n = 0; n < kFuzzyCandidates; ++n) {
    Run* next = nullptr;
    for (auto& run : runs) {
      if (!run->more) continue;
      if (next == nullptr) {
        next = run.get();
        continue;
      }
      const std::int64_t used = run->st->column_int(1);
      const std::int64_t best = next->st->column_int(1);
      if (used > best || (used == best && run->st->column_int(0) > next->st->column_int(0))) {
        next = run.get();
      }
    }
    if (next == nullptr) break;
    sqlite::Statement& st = *next->st;
    const std::int64_t id = st.column_int(0);
    // The favourite flag and the two scored texts are read before building the whole entry.
    if (!q.favorites_only || st.column_int(4) != 0) {
      const sqlite::Type title = st.type(2);
      if ((title != sqlite::Type::Null && title != sqlite::Type::Text) ||
          st.type(3) != sqlite::Type::Text) {
        read_item(id);  // reports the broken row as any read does
      }
      scored.clear();
      if (title == sqlite::Type::Text) scored += st.column_text(2);
      scored += ' ';
      scored += st.column_text(3);
      if (!utf8::valid(scored)) scored = utf8::lossy(scored);
      std::optional<FuzzyMatch> m = fuzzy_match(q.query, scored);
      if (m && m->score > kFuzzyMinScore) kept.emplace_back(m->score, id);
    }
    next->more = st.step();
  }
  std::stable_sort(kept.begin(), kept.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<ClipItem> out;
  for (std::size_t i = 0; i < kept.size() && out.size() < q.effective_limit(); ++i) {
    if (std::optional<ClipItem> item = read_item(kept[i].second)) out.push_back(std::move(*item));
  }
  return out;
}

// A trigram of a word in every ASCII case, with the newest rows holding it.
struct Part {
  std::string match;
  search_index::WindowRows::Rows rows;
  std::size_t sampled() const { return rows->size(); }
};

// What the index tells of the words of a search.
struct Words {
  bool absent = false;         // some word is in no indexed row
  std::vector<Part> rarest;    // each word's rarest trigram, for words of three or more characters
  std::vector<Part> trigrams;  // all their trigrams the index is asked about, rarest first, once
};

std::vector<std::int64_t> both(const std::vector<std::int64_t>& a,
                               const std::vector<std::int64_t>& b) {
  std::vector<std::int64_t> out;
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

// Trigrams of its words a query asks the index about, and the fewest for each word.
constexpr std::size_t kTrigramsPerQuery = 16;
constexpr std::size_t kLeastTrigrams = 2;

Words read_words(sqlite::Connection& db, search_index::WindowRows& newest,
                 const std::vector<std::string_view>& words, std::int64_t from) {
  Words out;
  auto probe = db.cached("SELECT 1 FROM items_fts WHERE items_fts MATCH ?1 LIMIT 1");
  auto known = [](const std::vector<Part>& parts, const std::string& match) {
    return std::any_of(parts.begin(), parts.end(), [&](const Part& p) { return p.match == match; });
  };
  // Each trigram asked about costs a read of its newest rows, which a search that has not asked
  // about it before pays in full: the shorter words of a longer query share a few. A long word
  // keeps all, as its pieces may each be common and only the trigrams across them narrow.
  const std::size_t shared = std::min(search_index::kMaxTrigrams,
                                      std::max(kLeastTrigrams, kTrigramsPerQuery / words.size()));
  for (std::string_view word : words) {
    const std::size_t per_word =
        utf8::count(word) >= kProbedWordChars ? search_index::kMaxTrigrams : shared;
    const std::vector<std::string> groups = search_index::trigram_groups(word, per_word);
    if (groups.empty()) {
      // One or two characters: absent when no index term begins with them.
      out.absent = search_index::short_word_absent(db, word);
      if (out.absent) return out;
      continue;
    }
    std::optional<Part> rarest;
    std::optional<std::vector<std::int64_t>> together;  // newest rows holding all of them
    for (const std::string& g : groups) {
      Part part{g, newest.named(db, g, from)};
      together = together ? both(*together, *part.rows) : *part.rows;
      if (!rarest || part.sampled() < rarest->sampled()) rarest = part;
      if (!known(out.trigrams, g)) out.trigrams.push_back(std::move(part));
    }
    // A newest row holding all the trigrams answers the probe already.
    if (together->empty() && (rarest->sampled() == 0 || utf8::count(word) >= kProbedWordChars)) {
      probe->bind_text(1, search_index::trigram_query(word, per_word));
      out.absent = !probe->step();
      probe->reset();
      if (out.absent) return out;
    }
    if (!known(out.rarest, rarest->match)) out.rarest.push_back(std::move(*rarest));
  }
  auto by_count = [](const Part& a, const Part& b) { return a.sampled() < b.sampled(); };
  std::stable_sort(out.rarest.begin(), out.rarest.end(), by_count);
  std::stable_sort(out.trigrams.begin(), out.trigrams.end(), by_count);
  return out;
}

// Rows of a sample tested for the words themselves.
constexpr std::size_t kTestedSample = 48;

// The share of `rows` that hold the words, from an evenly spread sample of them: a word whose
// trigrams are all common (a typo, words typed without their space) may still be in none.
double share_holding(sqlite::Connection& db, const Filter& f,
                     const std::vector<std::int64_t>& rows) {
  if (rows.empty()) return 1.0;
  std::vector<std::int64_t> sample;
  const std::size_t n = std::min(rows.size(), kTestedSample);
  for (std::size_t i = 0; i < n; ++i) sample.push_back(rows[i * rows.size() / n]);
  auto st = db.cached(
      "SELECT count(*) FROM items WHERE id IN (SELECT value FROM json_each(?1)) AND " + f.words);
  st->bind_text(1, json_ids(sample));
  bind_words(*st, f, 2);
  const double held = st->step() ? static_cast<double>(st->column_int(0)) : 0.0;
  return held / static_cast<double>(n);
}

struct Plan {
  bool scan = false;  // or read the candidates
  double scan_cost = 0;
  std::string match;  // the trigrams that name the candidates
  Reach reach;
};

// Trigrams that may narrow the candidates further, beyond the rarest. All are weighed: the
// trigrams of one part of a word are mostly found together, and the one that narrows may be the
// last of them.
constexpr int kMostNarrowings = 4;

// Chooses the cheapest way from what the newest rows hold. The rows holding all the words'
// trigrams, and how many of a sample of them hold the words, tell how many rows match, and so
// how far a scan must read for the page. The candidates are
// named by the rarest trigram, and by further ones (first the rarest of each other word) as long
// as one more list of rows costs less to read than the candidates it removes among the newest.
Plan choose(sqlite::Connection& db, search_index::WindowRows& newest, const ListQuery& q,
            const Filter& f, const Words& seen, std::size_t words, std::int64_t last,
            std::int64_t window) {
  const std::int64_t from = last - window;
  // The newest rows holding every trigram the index was asked about, rarest first.
  std::vector<std::int64_t> all = *seen.trigrams.front().rows;
  for (std::size_t i = 1; i < seen.trigrams.size() && !all.empty(); ++i) {
    all = both(all, *seen.trigrams[i].rows);
  }
  // Of the newest rows, those the kind and favourite filters pass, and those that hold the words
  // among them.
  auto passing = static_cast<std::size_t>(window);
  double matching = 0;
  if (!f.flags.empty()) {
    // A key no index query has: those begin with a parenthesis or a quote.
    const std::string key = "flags " + f.flags + " " + f.kind.value_or("");
    const auto flagged_rows = newest.get(db, key, from, [&](std::vector<std::int64_t>& rows) {
      auto st = db.cached("SELECT id FROM items WHERE id > ?1 AND " + f.flags + " ORDER BY id");
      st->bind_int(1, from);
      bind_flags(*st, f, 2);
      while (st->step()) rows.push_back(st->column_int(0));
    });
    passing = flagged_rows->size();
    all = both(all, *flagged_rows);
  }
  matching = static_cast<double>(all.size()) * share_holding(db, f, all);
  const double rows = static_cast<double>(last);
  const double per_sampled = rows / static_cast<double>(window);
  const double share = static_cast<double>(passing) / static_cast<double>(window);
  const double flagged = share * rows;
  const double matches = matching * per_sampled;
  const double needed = static_cast<double>(q.offset) + q.effective_limit();
  const double reach = matches > needed ? needed / matches : 1.0;  // share of the order read
  const double scan = flagged * reach * (1.0 + kWordCost * static_cast<double>(words - 1));

  Plan plan;
  plan.reach = Reach{flagged, share, reach};
  std::vector<const Part*> order;
  for (const Part& p : seen.rarest) order.push_back(&p);
  for (const Part& p : seen.trigrams) {
    if (std::none_of(order.begin(), order.end(),
                     [&](const Part* o) { return o->match == p.match; })) {
      order.push_back(&p);
    }
  }
  plan.match = order.front()->match;
  std::vector<std::int64_t> named = *order.front()->rows;
  double candidates = static_cast<double>(named.size()) * per_sampled;
  double lists = candidates * kListEntryCost;
  int narrowings = 0;
  for (std::size_t i = 1; i < order.size() && narrowings < kMostNarrowings; ++i) {
    const double cost = static_cast<double>(order[i]->sampled()) * per_sampled * kListEntryCost;
    if (cost >= candidates * kLookupCost) continue;
    std::vector<std::int64_t> narrower = both(named, *order[i]->rows);
    const double after = static_cast<double>(narrower.size()) * per_sampled;
    if ((candidates - after) * kLookupCost <= cost) continue;
    plan.match += " AND " + order[i]->match;
    ++narrowings;
    named = std::move(narrower);
    candidates = after;
    lists += cost;
  }
  const double tests = candidates * share * reach * kTestCost * static_cast<double>(words);
  const double look_up = lists + candidates * kLookupCost + tests;
  const double walk = lists + flagged * reach * kWalkCost + tests;
  const double test_all =
      lists + candidates * (kInOrderCost + share * kTestCost * static_cast<double>(words));
  plan.scan = scan <= kScanMargin * std::min({look_up, walk, test_all});
  plan.scan_cost = scan;
  return plan;
}

// The query naming the candidates of words of one or two characters, when only such words
// narrow the search; nothing when they do not.
std::optional<std::string> short_words_match(sqlite::Connection& db,
                                             const std::vector<std::string_view>& words) {
  std::string match;
  for (std::string_view word : words) {
    std::optional<std::string> part = search_index::short_word_query(db, word);
    if (!part || part->empty()) continue;
    if (!match.empty()) match += " AND ";
    match += *part;
  }
  if (match.empty()) return std::nullopt;
  return match;
}

// The plain query in list order, given up once it has run kScanBudget steps of the database
// engine per page it must fill without filling them, or half as much again as the scan was
// expected to take (`expected`, in rows scanned for one word): words rarer than they looked are
// then found through the index instead. True with `out` filled when the scan finished.
bool scan_within_budget(sqlite::Connection& db, const ListQuery& q, const Filter& f,
                        std::vector<ClipItem>& out, double expected = 0) {
  // The budget's handler replaces the one of a search's turn while the scan runs, so it asks
  // about the turn too, as often, and gives the turn its handler back afterwards.
  struct Budget {
    sqlite3* db;
    const Turn* turn;
    std::int64_t left = 0;  // calls of the handler before the budget is spent
    bool spent = false;
    ~Budget() {
      if (turn != nullptr) {
        sqlite3_progress_handler(db, kStepsBetweenLooks, superseded, const_cast<Turn*>(turn));
      } else {
        sqlite3_progress_handler(db, 0, nullptr, nullptr);
      }
    }
  } budget{db.handle(), t_turn};
  const std::int64_t pages =
      (std::int64_t{q.offset} + q.effective_limit() + ListQuery::kDefaultLimit - 1) /
      ListQuery::kDefaultLimit;
  // Each word adds its five tests to every row read.
  const auto words = static_cast<std::int64_t>(std::max<std::size_t>(f.patterns.size(), 1));
  const double steps =
      std::max(static_cast<double>(kScanBudget * pages * words), 1.5 * expected * kStepsPerRow);
  const auto limit =
      static_cast<int>(std::min(static_cast<double>(std::numeric_limits<int>::max()), steps));
  const int every = budget.turn != nullptr ? std::min(limit, kStepsBetweenLooks) : limit;
  budget.left = std::max(1, limit / every);
  sqlite3_progress_handler(
      db.handle(), every,
      [](void* data) {
        auto* b = static_cast<Budget*>(data);
        if (b->turn != nullptr && superseded(const_cast<Turn*>(b->turn)) != 0) return 1;
        if (--b->left > 0) return 0;
        b->spent = true;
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

void set_search_plan_for_testing(SearchPlan plan) {
  g_plan.store(plan, std::memory_order_relaxed);
}

std::vector<ClipItem> Store::list(const ListQuery& q) const {
  sqlite::Connection& db = *db_;
  const std::vector<std::string_view> words = split_words(q.query);
  const Filter filter =
      build_filter(q, words, sqlite3_limit(db.handle(), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1));
  const SearchPlan forced = g_plan.load(std::memory_order_relaxed);

  std::vector<ClipItem> items;
  std::int64_t last = 0;
  if (!q.collection && !words.empty()) {
    auto st = db.cached("SELECT max(id) FROM items");  // read from the end of the b-tree
    if (st->step()) last = st->column_int(0);
  }
  Order order = Order::Cheaper;
  if (forced == SearchPlan::CandidatesLookedUp) order = Order::LookUp;
  if (forced == SearchPlan::CandidatesWalked) order = Order::Walk;
  if (forced == SearchPlan::CandidatesWalkedBriefly) order = Order::WalkBriefly;
  if (forced == SearchPlan::CandidatesTested) order = Order::TestAll;
  const bool candidates_forced = order != Order::Cheaper;
  if (last <= 0) {
    items = plain_list(db, q, filter);
  } else {
    const std::int64_t window = std::min(last, kSampleRows);
    const Words seen = read_words(db, *window_rows_, words, last - window);
    if (seen.absent) {
      items = candidate_list(db, q, filter, std::string(), Reach{}, Order::LookUp);
    } else if (seen.trigrams.empty()) {
      // Only words of one or two characters (or ones the index cannot read): mostly common.
      bool done = false;
      if (forced == SearchPlan::Scan) {
        items = plain_list(db, q, filter);
        done = true;
      } else if (!candidates_forced) {
        done = scan_within_budget(db, q, filter, items);
      }
      if (!done) {
        const std::optional<std::string> match = short_words_match(db, words);
        items = match
                    ? candidate_list(db, q, filter, *match, Reach{static_cast<double>(last)}, order)
                    : plain_list(db, q, filter);
      }
    } else {
      const Plan plan = choose(db, *window_rows_, q, filter, seen, words.size(), last, window);
      bool done = false;
      if (forced == SearchPlan::Scan) {
        items = plain_list(db, q, filter);
        done = true;
      } else if (plan.scan && !candidates_forced) {
        done = scan_within_budget(db, q, filter, items, plan.scan_cost);
      }
      if (!done) {
        Reach reach = plan.reach;
        // A scan given up found the words rarer than the newest rows let think.
        if (plan.scan) reach.share = 1.0;
        items = candidate_list(db, q, filter, plan.match, reach, order);
      }
    }
  }

  if (items.empty() && !q.collection && q.offset == 0 && !utf8::is_blank(q.query)) {
    items = fuzzy_list(db, q);
  }
  attach_collections(db, items);
  return items;
}

std::vector<ClipItem> Store::list(const ListQuery& q, std::uint64_t turn) const {
  Turn t{search_turns_.get(), turn};
  sqlite3* handle = db_->handle();
  sqlite3_progress_handler(handle, kStepsBetweenLooks, superseded, &t);
  t_turn = &t;
  struct Off {
    sqlite3* handle;
    ~Off() {
      t_turn = nullptr;
      sqlite3_progress_handler(handle, 0, nullptr, nullptr);
    }
  } off{handle};
  if (superseded(&t)) throw StoreError::db("interrupted");
  return list(q);
}

}  // namespace clipboard_core
