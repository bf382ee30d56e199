#include <algorithm>
#include <functional>
#include <limits>
#include <random>
#include <unordered_map>

#include "clipboard_core/fuzzy.hpp"
#include "clipboard_core/query.hpp"
#include "clipboard_core/sensitive.hpp"
#include "clipboard_core/store.hpp"
#include "clipboard_core/test_access.hpp"
#include "foundation/json.hpp"
#include "foundation/utf8.hpp"
#include "store_fixture.hpp"

namespace clipboard_core {
namespace {

namespace json = foundation::json;
using testing::StoreTest;

ListQuery read(std::string_view text) {
  return json::decode_text(text, [](const json::Value& v) { return read_list_query(v); });
}

std::string read_error(std::string_view text) {
  try {
    read(text);
  } catch (const json::Error& e) {
    return e.message();
  }
  return "(read)";
}

TEST(ListQueryJson, DefaultsMembersAndRefusals) {
  ListQuery d = read("{}");
  EXPECT_EQ(d.query, "");
  EXPECT_FALSE(d.kind || d.collection || d.favorites_only);
  EXPECT_EQ(d.limit, 0u);
  EXPECT_EQ(d.offset, 0u);

  ListQuery q =
      read(R"({"query":"a b","kind":"url","favoritesOnly":true,"collection":-4,"limit":5000,)"
           R"("offset":4294967295,"extra":[1]})");
  EXPECT_EQ(q.query, "a b");
  EXPECT_EQ(q.kind, ClipKind::Url);
  EXPECT_TRUE(q.favorites_only);
  EXPECT_EQ(q.collection, -4);
  EXPECT_EQ(q.offset, 4294967295u);
  EXPECT_EQ(read(R"({"kind":null,"collection":null})").kind, std::nullopt);

  EXPECT_EQ(read_error(R"({"kind":"Text"})"),
            "unknown variant `Text`, expected one of `text`, `rich`, `url`, `code`, `color`, "
            "`table`, `image`, `files`");
  EXPECT_EQ(read_error(R"({"limit":-1})"), "invalid value: integer `-1`, expected u32");
  EXPECT_EQ(read_error(R"({"limit":1.5})"), "invalid type: floating point `1.5`, expected u32");
  EXPECT_EQ(read_error(R"({"collection":"3"})"), "invalid type: string \"3\", expected i64");
  EXPECT_EQ(read_error(R"({"query":"a","query":"b"})"), "duplicate field `query`");
}

TEST(ListQueryJson, EffectiveLimit) {
  for (auto [limit, want] : {std::pair{0u, 200u},
                             {1u, 1u},
                             {2000u, 2000u},
                             {5000u, 2000u},
                             {std::numeric_limits<std::uint32_t>::max(), 2000u}}) {
    ListQuery q;
    q.limit = limit;
    EXPECT_EQ(q.effective_limit(), want) << limit;
  }
}

// The substring query and its fuzzy fallback exactly as first designed, without the indexes'
// help: every optimised answer must equal this one.
std::vector<std::int64_t> plain_ids(Store& store, const ListQuery& q) {
  namespace utf8 = foundation::utf8;
  std::vector<std::string> words;
  std::string word;
  for (std::size_t i = 0; i < q.query.size();) {
    std::size_t at = i;
    char32_t cp = utf8::next(q.query, i);
    if (utf8::is_white_space(cp)) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += q.query.substr(at, i - at);
    }
  }
  if (!word.empty()) words.push_back(word);
  if (words.size() > 8) words.resize(8);

  std::string sql = "SELECT " + std::string(ITEM_COLUMNS_LIGHT) + " FROM items i";
  if (q.collection)
    sql += " JOIN collection_items ci ON ci.item_id = i.id AND ci.collection_id = ?";
  std::vector<std::string> parts;
  if (q.kind) parts.push_back("kind = ?");
  if (q.favorites_only) parts.push_back("favorite = 1");
  for (std::size_t i = 0; i < words.size(); ++i) {
    parts.push_back(
        "(text LIKE ? ESCAPE '\\' OR title LIKE ? ESCAPE '\\' OR files LIKE ? ESCAPE '\\' OR "
        "source_app LIKE ? ESCAPE '\\' OR preview LIKE ? ESCAPE '\\')");
  }
  for (std::size_t i = 0; i < parts.size(); ++i) sql += (i ? " AND " : " WHERE ") + parts[i];
  sql += q.collection ? " ORDER BY ci.position ASC" : " ORDER BY pinned DESC, used_at DESC";
  sql += " LIMIT " + std::to_string(q.effective_limit()) + " OFFSET " + std::to_string(q.offset);
  sqlite::Statement st = clipboard_core::test_connection(store).prepare(sql);
  int n = 1;
  if (q.collection) st.bind_int(n++, *q.collection);
  if (q.kind) st.bind_text(n++, clip_kind_name(*q.kind));
  for (const std::string& w : words) {
    std::string p;
    for (char c : w) p += c == '\\' ? "\\\\" : std::string(1, c);
    std::string p2;
    for (char c : p) p2 += c == '%' ? "\\%" : std::string(1, c);
    std::string p3;
    for (char c : p2) p3 += c == '_' ? "\\_" : std::string(1, c);
    for (int i = 0; i < 5; ++i) st.bind_text(n++, "%" + p3 + "%");
  }
  std::vector<std::int64_t> ids;
  while (st.step()) ids.push_back(st.column_int(0));
  if (!ids.empty() || q.collection || q.offset != 0 || utf8::trim(q.query).empty()) return ids;

  std::string f = "SELECT " + std::string(ITEM_COLUMNS_LIGHT) + " FROM items";
  if (q.kind) f += " WHERE kind = '" + std::string(clip_kind_name(*q.kind)) + "'";
  f += " ORDER BY used_at DESC LIMIT 3000";
  sqlite::Statement fs = clipboard_core::test_connection(store).prepare(f);
  std::vector<std::pair<int, std::int64_t>> kept;
  while (fs.step()) {
    ClipItem item = item_from_row(fs);
    if (q.favorites_only && !item.favorite) continue;
    auto m = fuzzy_match(q.query, item.title.value_or("") + " " + item.preview);
    if (m && m->score > 20) kept.emplace_back(m->score, item.id);
  }
  std::stable_sort(kept.begin(), kept.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& k : kept) {
    if (ids.size() == q.effective_limit()) break;
    ids.push_back(k.second);
  }
  return ids;
}

std::vector<std::int64_t> ids_of(const std::vector<ClipItem>& items) {
  std::vector<std::int64_t> ids;
  for (const ClipItem& i : items) ids.push_back(i.id);
  return ids;
}

class ListTest : public StoreTest {
 protected:
  // Each entry one second newer than the one before.
  std::int64_t add(const std::string& text) {
    clock_ += 1000;
    return store_.add_text(text, "Editor");
  }
  std::int64_t add(const Capture& c) {
    clock_ += 1000;
    return store_.save_capture(c).id;
  }
  std::vector<std::int64_t> search(const std::string& text) {
    ListQuery q;
    q.query = text;
    return ids_of(store_.list(q));
  }
  std::string list_error(const ListQuery& q) {
    try {
      store_.list(q);
    } catch (const StoreError& e) {
      EXPECT_EQ(e.kind(), StoreError::Kind::Db);
      return e.what();
    }
    return "(listed)";
  }
  using V = std::vector<std::int64_t>;
};

TEST_F(ListTest, OrderLimitAndOffset) {
  {
    sqlite::Transaction tx(clipboard_core::test_connection(store_));
    for (int i = 0; i < 2100; ++i) add("entry " + std::to_string(i));
    tx.commit();
  }
  store_.set_pinned(5, true);
  ListQuery q;
  std::vector<ClipItem> page = store_.list(q);
  ASSERT_EQ(page.size(), 200u);
  EXPECT_EQ(page[0].id, 5);  // pinned first, then the most recently used
  EXPECT_EQ(page[1].id, 2100);
  EXPECT_EQ(page[2].id, 2099);

  clock_ += 1000;
  store_.touch(7);
  EXPECT_EQ(ids_of(store_.list(q))[1], 7);

  for (auto [limit, want] :
       {std::pair{1u, 1u}, {5000u, 2000u}, {std::numeric_limits<std::uint32_t>::max(), 2000u}}) {
    q.limit = limit;
    EXPECT_EQ(store_.list(q).size(), want) << limit;
  }
  q.limit = 10;
  q.offset = 2095;
  EXPECT_EQ(store_.list(q).size(), 5u);
  q.offset = std::numeric_limits<std::uint32_t>::max();
  EXPECT_TRUE(store_.list(q).empty());
  q.query = "entry";
  EXPECT_TRUE(store_.list(q).empty());  // a later page never falls back to fuzzy results
}

TEST_F(ListTest, WordsMatchLiterallyAndFoldAsciiOnly) {
  std::int64_t percent = add("100% sure");
  std::int64_t hundred = add("1000 sure");
  std::int64_t under = add("snake_case");
  std::int64_t nounder = add("snakeXcase");
  std::int64_t back = add("C:\\temp");
  std::int64_t noback = add("C:/temp");
  std::int64_t quote = add("it's \"quoted\"");
  std::int64_t lower_umlaut = add("\u00e4pfel");
  std::int64_t upper_umlaut = add("\u00c4PFEL");
  std::int64_t hello = add("hello world");

  const std::vector<std::pair<std::string, V>> cases = {
      {"%", {percent}},
      {"0%", {percent}},
      {"e_c", {under}},
      {"_", {under}},
      {"\\", {back}},
      {":\\t", {back}},
      {"it's", {quote}},
      {"\"quoted\"", {quote}},
      {"HELLO", {hello}},
      {"WoRlD hello", {hello}},        // every word, any order
      {"\u00c4PFEL", {upper_umlaut}},  // LIKE folds ASCII letters only
      {"\u00e4pfel", {lower_umlaut}},
      {"\u00c4pfel", {upper_umlaut}},  // Ä only itself, the ASCII letters either case
      {"sure", {hundred, percent}},
      {"  \t\u3000 ",
       {hello, upper_umlaut, lower_umlaut, quote, noback, back, nounder, under, hundred,
        percent}},  // blank: lists everything
  };
  for (const auto& [query, want] : cases) {
    EXPECT_EQ(search(query), want) << query;
  }
}

TEST_F(ListTest, WordsSearchFiveColumnsAndOnlyTheFirstEight) {
  Capture files;
  files.files = {"/home/u/Reports/q3-summary.pdf"};
  files.source_app = "Files";
  std::int64_t f = add(files);
  std::int64_t titled = add("body text");
  store_.set_title(titled, std::string("Quarterly plan"));
  std::int64_t other = add("body of another");

  EXPECT_EQ(search("q3-summary"), V{f});
  EXPECT_EQ(search("Reports/q3"), V{f});  // any part of the path
  EXPECT_EQ(search("files"), V{f});       // source application
  files.source_app = "Terminal";          // the same capture again, from elsewhere
  EXPECT_EQ(add(files), f);
  EXPECT_EQ(search("terminal"), V{f});
  EXPECT_EQ(search("files"), V{});
  EXPECT_EQ(search("quarterly body"), V{titled});  // title and text together
  EXPECT_EQ(search("body"), (V{other, titled}));
  // Words after the eighth are ignored.
  EXPECT_EQ(search("b o d y t e x t nowhere"), V{titled});
  EXPECT_EQ(search("b o d y t e x nowhere"), V{});
}

TEST_F(ListTest, PatternBeyondTheDatabaseLimitIsAnError) {
  ListQuery q;
  q.query = "short " + std::string(60'000, 'a');
  // Also on an empty history, where LIKE would never be asked and the answer would be empty.
  EXPECT_EQ(list_error(q), "database error: LIKE or GLOB pattern too complex");
  add(std::string(100, 'a'));
  EXPECT_EQ(list_error(q), "database error: LIKE or GLOB pattern too complex");
  q.query = std::string(49'998, 'a');  // with its two "%" exactly at the limit
  EXPECT_EQ(ids_of(store_.list(q)), V{});
}

TEST_F(ListTest, FuzzyFallbackAndItsGates) {
  // Untitled entries are scored on " " + preview; neither contains "qz" as a substring.
  std::string p21 = "qxxxxxxx-z" + std::string(89, 'x');   // 100 characters scored: 21
  std::string p20 = "qxxxxxxx-z" + std::string(101, 'x');  // 112 characters scored: 20
  ASSERT_EQ(fuzzy_match("qz", " " + p21)->score, 21);
  ASSERT_EQ(fuzzy_match("qz", " " + p20)->score, 20);
  std::int64_t s21 = add(p21);
  std::int64_t s20 = add(p20);
  std::int64_t tie_old = add("q z one");                 // 34
  std::int64_t tie_new = add("q z two");                 // 34
  std::int64_t fav_code = add("q z(a);\nreturn b;\n}");  // code, 33
  store_.set_favorite(fav_code, true);
  std::int64_t collection = store_.create_collection("c", "folder", "amber");
  store_.add_to_collection(collection, {tie_old});

  std::vector<ClipItem> found = store_.list([] {
    ListQuery q;
    q.query = " qz ";
    return q;
  }());
  // Best first; equal scores most recently used first; 20 is not enough.
  ASSERT_EQ(ids_of(found), (V{tie_new, tie_old, fav_code, s21}));
  EXPECT_EQ(found[1].collections, V{collection});
  EXPECT_FALSE(found[0].text.has_value());
  (void)s20;  // scored 20: left out above

  ListQuery q;
  q.query = "qz";
  q.favorites_only = true;
  q.kind = ClipKind::Code;
  EXPECT_EQ(ids_of(store_.list(q)), V{fav_code});
  q.kind = ClipKind::Url;
  EXPECT_EQ(ids_of(store_.list(q)), V{});

  q = ListQuery{};
  q.query = "qz";
  q.limit = 1;
  EXPECT_EQ(ids_of(store_.list(q)), V{tie_new});
  q.limit = 0;
  q.offset = 10;
  EXPECT_EQ(ids_of(store_.list(q)), V{});
  q.offset = 0;
  q.collection = collection;
  EXPECT_EQ(ids_of(store_.list(q)), V{});
}

// The fallback scores the 3000 most recently used entries, whether pinned or not, and of two
// entries used at the same time the newer one is among them when only one fits.
TEST_F(ListTest, FuzzyFallbackScoresTheMostRecentlyUsed) {
  const std::int64_t tie_out = add("q z a");
  const std::int64_t tie_in = add("q z b");
  const std::int64_t pinned_in = add("q z c");
  const std::int64_t pinned_out = add("q z d");
  const std::int64_t code_in = add("q z(a);\nreturn b;\n}");
  sql("UPDATE items SET used_at = 5000 WHERE id IN (" + std::to_string(tie_out) + ", " +
      std::to_string(tie_in) + ")");
  sql("UPDATE items SET pinned = 1, used_at = 20000 WHERE id = " + std::to_string(pinned_in));
  sql("UPDATE items SET pinned = 1, used_at = 100 WHERE id = " + std::to_string(pinned_out));
  sql("UPDATE items SET used_at = 4000 WHERE id = " + std::to_string(code_in));
  // 2998 entries used after the two tied ones and before the pinned one, none matching.
  sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2998) "
      "INSERT INTO items(kind, created_at, used_at, preview, text, hash, char_count) "
      "SELECT 'text', 10000 + i, 10000 + i, 'filler', 'filler', 'h' || i, 6 FROM n");
  ListQuery q;
  q.query = "qz";
  EXPECT_EQ(ids_of(store_.list(q)), (V{pinned_in, tie_in}));
  // Of one kind, the 3000 most recently used of that kind.
  q.kind = ClipKind::Code;
  EXPECT_EQ(ids_of(store_.list(q)), V{code_in});
  // With a pinned value the program never writes, the same answer.
  sql("UPDATE items SET pinned = 2 WHERE id = " + std::to_string(pinned_out));
  q.kind.reset();
  EXPECT_EQ(ids_of(store_.list(q)), (V{pinned_in, tie_in}));
}

TEST_F(ListTest, CollectionOrderAndLightEntriesWithCollections) {
  Capture rich = text_capture("rich body");
  rich.html = "<b>rich body</b>";
  std::int64_t a = add(rich);
  std::int64_t b = add("plain body");
  std::int64_t c = add("third body");
  std::int64_t other = add("not a member");
  std::int64_t c1 = store_.create_collection("one", "folder", "amber");
  std::int64_t c2 = store_.create_collection("two", "folder", "amber");
  store_.add_to_collection(c1, {c, a, b});
  store_.add_to_collection(c2, {a});
  store_.set_pinned(b, true);

  ListQuery q;
  q.collection = c1;
  std::vector<ClipItem> items = store_.list(q);
  // Collection order, whatever the pinned flag.
  ASSERT_EQ(ids_of(items), (V{c, a, b}));
  std::vector<std::int64_t> of_a = items[1].collections;
  std::sort(of_a.begin(), of_a.end());
  EXPECT_EQ(of_a, (V{c1, c2}));
  for (const ClipItem& item : items) {
    EXPECT_FALSE(item.text.has_value());
    EXPECT_FALSE(item.html.has_value());
  }
  EXPECT_TRUE(items[1].has_html);
  EXPECT_FALSE(items[0].has_html);

  q.query = "body";  // narrows without reordering
  store_.reorder_collection(c1, {b, c});
  EXPECT_EQ(ids_of(store_.list(q)), (V{b, c, a}));
  q.query = "member";
  EXPECT_EQ(ids_of(store_.list(q)), V{});
  EXPECT_EQ(search("member"), V{other});
}

TEST_F(ListTest, LongValuesAreSearchedBeyondWhatTheTrigramIndexHolds) {
  std::string big(70'000, 'x');
  big += " needle-at-the-end";
  std::int64_t id = add(big);
  add("no needle here");
  std::int64_t titled = add("short");
  store_.set_title(titled, std::string(66'000, 'y') + "titleneedle");
  EXPECT_EQ(search("needle-at-the-end"), V{id});
  EXPECT_EQ(search("titleneedle"), V{titled});
  store_.set_title(titled, std::nullopt);
  EXPECT_EQ(search("titleneedle"), V{});
}

// Huge captures go through classification, preview, hashing and both search paths whole.
TEST_F(ListTest, HugeTextsAndTitles) {
  std::string code;
  while (code.size() < (2u << 20)) code += "  if (a == b && c) { return x; }\n";
  code += "final_marker();\n";
  ASSERT_FALSE(looks_like_secret(code));
  std::int64_t big = add(code);
  ClipItem item = store_.get(big);
  EXPECT_EQ(item.kind, ClipKind::Code);
  EXPECT_EQ(foundation::utf8::count(item.preview), 241u);  // 240 and "…"
  EXPECT_EQ(search("final_marker"), V{big});

  // A 1 MB title takes part in the fuzzy fallback like any other.
  std::int64_t titled = add("short");
  std::string title;
  while (title.size() < (1u << 20)) title += "ab ";
  store_.set_title(titled, title + "Quarterly Zeta Kappa");
  EXPECT_EQ(search("qzk"), V{titled});
  EXPECT_EQ(search("Zeta"), V{titled});
}

TEST_F(ListTest, ExistingHistoryIsIndexedWhenOpened) {
  std::string path = clipboard_core::test_connection(store_).file_name();
  add("older entry alpha");
  add("older entry beta");
  sql("DROP TRIGGER items_fts_insert; DROP TRIGGER items_fts_delete; "
      "DROP TRIGGER items_fts_update; DROP TABLE items_fts; DROP INDEX idx_items_order");
  store_ = Store::open(path);
  EXPECT_EQ(search("alpha"), V{1});
  sqlite::Statement st = clipboard_core::test_connection(store_).prepare(
      "SELECT rowid FROM items_fts WHERE items_fts MATCH '\"bet\"'");
  ASSERT_TRUE(st.step());
  EXPECT_EQ(st.column_int(0), 2);
}

// A text longer than the index holds stays out of the index, and of its rewrites, but every
// way of searching still finds it by any word, wherever the word lies in it.
TEST_F(ListTest, ATextLongerThanTheIndexHoldsIsFoundByItsWords) {
  const std::int64_t small = add("opening words and a needle");
  const std::int64_t big = add("opening words " + std::string(70'000, 'x') +
                               " a needle at the end, and " + "\u00fcbergro\u00df");
  EXPECT_EQ(scalar("SELECT count(*) FROM items_fts WHERE items_fts MATCH '\"ope\"'"), 1);
  for (SearchPlan plan :
       {SearchPlan::Chosen, SearchPlan::CandidatesLookedUp, SearchPlan::CandidatesWalked,
        SearchPlan::CandidatesTested, SearchPlan::Scan}) {
    set_search_plan_for_testing(plan);
    EXPECT_EQ(search("opening"), (V{big, small})) << static_cast<int>(plan);
    EXPECT_EQ(search("needle"), (V{big, small})) << static_cast<int>(plan);
    EXPECT_EQ(search("\u00fcbergro\u00df"), V{big}) << static_cast<int>(plan);
    EXPECT_EQ(search("xx"), V{big}) << static_cast<int>(plan);
  }
  set_search_plan_for_testing(SearchPlan::Chosen);
  // Shortened below the cap, it is indexed again; removed, it leaves the index as it was.
  store_.update_text(big, "opening words, now short");
  EXPECT_EQ(scalar("SELECT count(*) FROM items_fts WHERE items_fts MATCH '\"ope\"'"), 2);
  store_.delete_items({big});
  store_.scrub();
  EXPECT_EQ(scalar("SELECT count(*) FROM items_fts WHERE items_fts MATCH '\"ope\"'"), 1);
  EXPECT_EQ(search("opening"), V{small});
}

// An index made by an earlier version folded case and lacked the end marks that short words
// are found by: it is made anew on opening, and words in another case are no candidates.
TEST_F(ListTest, EarlierFullTextIndexIsMadeAnew) {
  std::string path = clipboard_core::test_connection(store_).file_name();
  add("Gr\u00fc\u00dfe aus M\u00fcnchen");
  add("gr\u00fc\u00dfe x");
  sql("DROP TRIGGER items_fts_insert; DROP TRIGGER items_fts_delete; "
      "DROP TRIGGER items_fts_update; DROP TABLE items_fts; "
      "CREATE VIRTUAL TABLE items_fts USING fts5(text, title, files, source_app, preview, "
      "content='items', content_rowid='id', tokenize='trigram', detail='none', columnsize=0); "
      "INSERT INTO items_fts(items_fts) VALUES ('rebuild')");
  store_ = Store::open(path);
  EXPECT_EQ(scalar("SELECT count(*) FROM items_fts WHERE items_fts MATCH '\"Gr\u00fc\"'"), 1);
  EXPECT_EQ(scalar("SELECT count(*) FROM items_fts WHERE items_fts MATCH '\"x\x01\x01\"'"), 1);
  set_search_plan_for_testing(SearchPlan::CandidatesLookedUp);
  EXPECT_EQ(search("GR\u00fc\u00dfE"), (V{2, 1}));
  EXPECT_EQ(search("x"), V{2});
  set_search_plan_for_testing(SearchPlan::Chosen);
  EXPECT_NO_THROW(sql("INSERT INTO items_fts(items_fts) VALUES ('integrity-check')"));
}

// Candidates are tested in list order a batch at a time; here the newest hold both trigrams of
// "zebra" that the index is asked about but not the word, so the matches come in a later batch.
TEST_F(ListTest, MatchesBehindManyFalseCandidates) {
  {
    sqlite::Transaction tx(clipboard_core::test_connection(store_));
    for (int i = 0; i < 50; ++i) add("zebra " + std::to_string(i));
    for (int i = 0; i < 1200; ++i) add("filler " + std::to_string(i));
    for (int i = 0; i < 340; ++i) add("zebu cobra " + std::to_string(i));
    tx.commit();
  }
  for (auto [limit, offset] : {std::pair{0u, 0u}, {25u, 0u}, {10u, 45u}, {10u, 50u}}) {
    ListQuery q;
    q.query = "zebra";
    q.limit = limit;
    q.offset = offset;
    EXPECT_EQ(ids_of(store_.list(q)), plain_ids(store_, q)) << limit << " " << offset;
  }
  ListQuery q;
  q.query = "zebra";
  EXPECT_EQ(store_.list(q).size(), 50u);
}

// Words are tested by the store's own substring function instead of LIKE; on any value, text
// that is not UTF-8 and blobs included, it must answer what LIKE '%word%' answers.
TEST_F(ListTest, WordTestAnswersAsLike) {
  const std::vector<std::string> pieces = {
      "a", "A", "b", "Z", "z", "%", "_", "\\", " ", "\u00e4", "\u00c4", "\u00df", "\u212a", "k",
      "\u03c3", "\u03a3", "\xef\xbf\xbd", "\xef\xbf\xbe", "\xef\xbf\xbf", "\U0001F600",
      // Bytes SQLite reads its own way: lone continuation and lead bytes, overlong and
      // surrogate forms, a lead byte followed by more continuation bytes than it takes.
      "\x80", "\xbf", "\xc3", "\xe2\x82", "\xc0\xa1", "\xed\xa0\x80", "\xc3\xa4\xa4", "\xf8\x88",
      "\xff"};
  const std::vector<std::string> words = {"a", "A", "ab", "\u00e4", "\u00c4", "k", "\u212a",
                                          "\u03c3", "%", "_a", "\\", "\xef\xbf\xbd", "\xef\xbf\xbe",
                                          "a\u00e4", "zz", "\U0001F600", "b a",
                                          // Looked for from a later, rarer byte than the first.
                                          "aZ", "a a Z", "\u00e4b", "A%b"};
  std::mt19937 rng(3);
  sqlite::Statement st = clipboard_core::test_connection(store_).prepare(
      "SELECT vorlix_contains(?1, ?2) IS (?1 LIKE ?3 ESCAPE '\\'), ?1 LIKE ?3 ESCAPE '\\'");
  auto pattern = [](const std::string& word) {
    std::string p = "%";
    for (char c : word) {
      if (c == '\\' || c == '%' || c == '_') p += '\\';
      p += c;
    }
    return p + "%";
  };
  int matched = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string value;
    const int count = static_cast<int>(rng() % 12);
    for (int i = 0; i < count; ++i) value += pieces[rng() % pieces.size()];
    if (rng() % 8 == 0) value += std::string(1, '\0') + pieces[rng() % pieces.size()];
    const std::string& word = words[rng() % words.size()];
    st.reset();
    st.bind_text(1, value).bind_text(2, word).bind_text(3, pattern(word));
    ASSERT_TRUE(st.step());
    ASSERT_EQ(st.column_int(0), 1) << "value '" << value << "' word '" << word << "'";
    matched += static_cast<int>(st.column_int(1));
  }
  EXPECT_GT(matched, 1000);  // the table holds matches as well as misses
  // NULL, numbers and blobs.
  for (const char* sql : {"SELECT vorlix_contains(NULL, 'a') IS (NULL LIKE '%a%')",
                          "SELECT vorlix_contains(123, '23') IS (123 LIKE '%23%')",
                          "SELECT vorlix_contains(1.5, '.5') IS (1.5 LIKE '%.5%')",
                          "SELECT vorlix_contains(x'616263', 'b') IS (x'616263' LIKE '%b%')"}) {
    sqlite::Statement one = clipboard_core::test_connection(store_).prepare(sql);
    ASSERT_TRUE(one.step());
    EXPECT_EQ(one.column_int(0), 1) << sql;
  }
}

// Candidates whose values are tested one by one outside SQL answer as LIKE does for values that
// are blobs, numbers, or texts with a NUL character before the word.
TEST_F(ListTest, CandidatesTestedOutsideSqlAnswerAsLike) {
  const std::int64_t text = add("alpha one 12345");
  const std::int64_t blob = add("blob entry");
  const std::int64_t nul = add("nul entry");
  const std::int64_t number = add("number entry");
  sql("UPDATE items SET text = CAST('alpha two' AS BLOB), preview = 'p' WHERE id = " +
      std::to_string(blob));
  sql("UPDATE items SET text = 'x' || char(0) || 'alpha', preview = 'p' WHERE id = " +
      std::to_string(nul));
  sql("UPDATE items SET source_app = 12345, preview = 'p' WHERE id = " + std::to_string(number));
  for (SearchPlan plan : {SearchPlan::CandidatesTested, SearchPlan::Chosen}) {
    set_search_plan_for_testing(plan);
    for (const char* word : {"alpha", "ALPHA two", "234", "two"}) {
      ListQuery q;
      q.query = word;
      EXPECT_EQ(ids_of(store_.list(q)), plain_ids(store_, q)) << word;
    }
  }
  set_search_plan_for_testing(SearchPlan::Chosen);
  ListQuery q;
  q.query = "234";
  EXPECT_EQ(ids_of(store_.list(q)), (V{number, text}));
}

// Random histories and random queries: the answer of Store::list is the plain query's, id for
// id, whichever way it was reached, also after edits, deletions and re-captures.
// A newer turn taken while a search runs (here from SQLite's trace of the query that reads the
// page, so the search is surely under way) stops it, also where the store's own budget for a
// scan watches the scan; the store then answers the newer turn and plain lists in full, with
// nothing of the stopped search left on the connection.
TEST_F(ListTest, NewerSearchTurnStopsTheRunningOne) {
  sql("BEGIN");
  for (int i = 0; i < 1200; ++i) add("entry " + std::to_string(i) + " of a long history");
  sql("COMMIT");
  for (SearchPlan plan : {SearchPlan::Scan, SearchPlan::Chosen}) {
    set_search_plan_for_testing(plan);
    ListQuery q;
    q.query = "history";
    q.limit = 1000;
    const V all = ids_of(store_.list(q));
    ASSERT_EQ(all.size(), 1000u);

    struct Hook {
      SearchTurns* turns;
      bool taken = false;
    } hook{store_.search_turns().get()};
    auto on_statement = [](unsigned, void* data, void*, void* sql_text) {
      auto* h = static_cast<Hook*>(data);
      const std::string_view text = static_cast<const char*>(sql_text);
      if (text.find("id DESC LIMIT") != std::string_view::npos) {
        h->turns->take();
        h->taken = true;
      }
      return 0;
    };
    sqlite3* db = clipboard_core::test_connection(store_).handle();
    const std::uint64_t older = store_.search_turns()->take();
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, on_statement, &hook);
    std::string error = "(listed)";
    try {
      store_.list(q, older);
    } catch (const StoreError& e) {
      error = e.what();
    }
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    EXPECT_TRUE(hook.taken);
    EXPECT_EQ(error, "database error: interrupted") << static_cast<int>(plan);

    // A superseded turn stops before any work; the latest runs to its end.
    const std::uint64_t newest = store_.search_turns()->take();
    EXPECT_THROW(store_.list(q, newest - 1), StoreError);
    EXPECT_EQ(ids_of(store_.list(q, newest)), all);
    EXPECT_EQ(ids_of(store_.list(q)), all);
  }
  set_search_plan_for_testing(SearchPlan::Chosen);
}

TEST_F(ListTest, OptimisedAnswersEqualThePlainQuery) {
  const std::vector<std::string> vocab = {
      "alpha", "beta", "gamma", "Delta", "delta", "\u00c4rger", "\u00e4rger", "stra\u00dfe",
      "STRASSE", "100%", "a_b", "back\\slash", "x", "yz", "\u212aelvin", "kelvin", "na\u00efve",
      "\u65e5\u672c\u8a9e", "\U0001F600", "quo\"te", "it's", "https://example.com/a", "#ff0000",
      "{\n", "};", "a\tb",
      // Hold the first and the last trigram of "zebra" without holding "zebra".
      "zebu", "cobra", "zebu-cobra", "zebra"};
  std::mt19937 rng(7);
  auto pick = [&](const std::vector<std::string>& v) { return v[rng() % v.size()]; };
  auto text = [&](int max_words) {
    std::string t;
    int words = 1 + static_cast<int>(rng() % max_words);
    for (int i = 0; i < words; ++i) {
      // "alpha" is in most entries, so its candidates are too many to read one by one.
      std::string w = rng() % 3 != 0 ? std::string("alpha") : pick(vocab);
      if (rng() % 4 == 0) w = pick(vocab);
      t += w;
      t += std::vector<std::string>{" ", "\n", "", "-", "  "}[rng() % 5];
    }
    return t + std::to_string(rng() % 100000);
  };
  std::vector<std::int64_t> collections;
  for (int i = 0; i < 3; ++i) collections.push_back(store_.create_collection("c", "", ""));
  std::vector<std::vector<std::int64_t>> members(3);
  {
    sqlite::Transaction tx(clipboard_core::test_connection(store_));
    for (int i = 0; i < 1600; ++i) {
      Capture c = text_capture(text(10));
      if (rng() % 10 == 0) c.html = "<p>" + *c.text + "</p>";
      if (rng() % 12 == 0) c.files = {"/home/u/" + pick(vocab) + "/" + text(2) + ".txt"};
      if (rng() % 3 == 0) c.source_app = pick({"Editor", "Terminal", "Web alpha", "Caf\u00e9"});
      std::int64_t id = add(c);
      if (rng() % 8 == 0) store_.set_title(id, text(3));
      if (rng() % 20 == 0) store_.set_pinned(id, true);
      if (rng() % 7 == 0) store_.set_favorite(id, true);
      if (rng() % 10 == 0) members[rng() % 3].push_back(id);
    }
    tx.commit();
  }
  for (int i = 0; i < 3; ++i) store_.add_to_collection(collections[i], members[i]);
  std::vector<std::string> words;
  for (const std::string& w : vocab) {
    words.push_back(w);
    std::string upper = w;
    for (char& ch : upper) {
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
    words.push_back(upper);
    std::size_t len = foundation::utf8::count(w);
    for (std::size_t from : {std::size_t{0}, len / 2}) {
      std::size_t a = foundation::utf8::byte_offset(w, from);
      std::size_t b = foundation::utf8::byte_offset(w, from + 3);
      words.push_back(w.substr(a, b - a));
    }
  }
  words.insert(words.end(), {"alp", "lph", "zzz", "qzx", "%", "_", "\\", "ph\"", "a b"});
  // Words of one and two characters, found through the trigrams they begin, in any case; and
  // typos whose trigrams no entry holds.
  words.insert(words.end(), {"a", "A", "Lp", "\u00e4", "\u00c4", "\u00df", "\u65e5", "z", "ZZ",
                             "\"", "5", "7a", "-", "{", "alpah", "ALPHAA", "delat"});

  auto check_random_queries = [&](int count) {
    for (int i = 0; i < count; ++i) {
      ListQuery q;
      int n = static_cast<int>(rng() % 10);
      for (int w = 0; w < n; ++w) {
        // Often only words most entries hold, so that the candidates can be too many to read.
        const bool common = i % 3 == 0 || rng() % 3 == 0;
        q.query += (w ? " " : "") + (common ? pick({"alpha", "ALPHA", "lph", "Alp"}) : pick(words));
      }
      if (rng() % 5 == 0) q.kind = static_cast<ClipKind>(rng() % 8);
      if (rng() % 5 == 0) q.favorites_only = true;
      if (rng() % 10 == 0) q.collection = collections[rng() % 3];
      q.offset = std::vector<std::uint32_t>{0, 0, 0, 3, 40, 700}[rng() % 6];
      q.limit = std::vector<std::uint32_t>{0, 0, 1, 25, 2000}[rng() % 5];
      const std::vector<std::int64_t> want = plain_ids(store_, q);
      // The plan the store picks, and each way it can take.
      for (SearchPlan plan :
           {SearchPlan::Chosen, SearchPlan::CandidatesLookedUp, SearchPlan::CandidatesWalked,
            SearchPlan::CandidatesWalkedBriefly, SearchPlan::CandidatesTested, SearchPlan::Scan}) {
        set_search_plan_for_testing(plan);
        ASSERT_EQ(ids_of(store_.list(q)), want)
            << "query '" << q.query << "' offset " << q.offset << " limit " << q.limit << " plan "
            << static_cast<int>(plan);
      }
      set_search_plan_for_testing(SearchPlan::Chosen);
      std::vector<ClipItem> got = store_.list(q);
      for (std::size_t k = 0; k < got.size() && k < 10; ++k) {
        const ClipItem& item = got[k];
        std::vector<std::int64_t> mine = item.collections;
        std::vector<std::int64_t> stored = store_.get(item.id).collections;
        std::sort(mine.begin(), mine.end());
        std::sort(stored.begin(), stored.end());
        ASSERT_EQ(mine, stored);
      }
    }
  };
  check_random_queries(250);

  // Edits and removals must reach the trigram index.
  for (int i = 0; i < 150; ++i) {
    std::int64_t id = 1 + static_cast<std::int64_t>(rng() % 1600);
    switch (rng() % 5) {
      case 0:
        store_.delete_items({id});
        break;
      case 1:
        store_.set_title(id, text(3));
        break;
      case 2:
        try {
          store_.update_text(id, text(5));
        } catch (const StoreError&) {  // deleted, or not a text entry
        }
        break;
      case 3:
        add(text_capture(text(6)));
        break;
      default:
        clock_ += 1000;
        store_.touch(id);
        break;
    }
  }
  check_random_queries(150);
  store_.enforce_retention(900, 0);
  check_random_queries(50);
  // The index holds exactly the rows' values.
  EXPECT_NO_THROW(sql("INSERT INTO items_fts(items_fts) VALUES ('integrity-check')"));
}

}  // namespace
}  // namespace clipboard_core
