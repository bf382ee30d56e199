#include "search_index.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

#include "clipboard_core/sqlite.hpp"
#include "foundation/utf8.hpp"

namespace clipboard_core::search_index {

namespace {

namespace utf8 = foundation::utf8;

constexpr std::string_view kColumns[] = {"text", "title", "files", "source_app", "preview"};

constexpr std::string_view kObjects[] = {
    "idx_items_order",  "idx_items_kind_order", "idx_items_fav_order", "idx_ci_order",
    "idx_items_images", "idx_items_unindexed",  "items_fts",           "items_fts_insert",
    "items_fts_delete", "items_fts_update"};

// Distinguish the index in use from earlier ones, which folded case and had no end marks.
constexpr std::string_view kTokenizer = "tokenize='trigram case_sensitive 1'";
constexpr std::string_view kEndMarks = " || char(1, 1)";

// Row ids WindowRows holds before it starts again: 4 MiB.
constexpr std::size_t kMaxRowsKept = std::size_t{1} << 19;
// Rows added or changed before WindowRows starts again.
constexpr std::int64_t kStaleRows = 256;

// Index terms a word of one or two characters may stand for before the index no longer pays.
constexpr std::size_t kMaxShortWordTerms = 512;

std::string cap_text() {
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, kIndexedChars);
  return std::string(buf, r.ptr);
}

// "new.text || char(1, 1), …": the same values go in on insert and out on delete, as an
// external-content index must be told exactly what it holds for a row. The two marker characters
// at the end give every character of a value a trigram that starts with it, so a word of one or
// two characters finds its rows through the trigrams it begins.
std::string values_of(std::string_view row) {
  std::string out;
  for (std::string_view col : kColumns) {
    if (!out.empty()) out += ", ";
    out += row;
    out += '.';
    out += col;
    out += kEndMarks;
  }
  return out;
}

// Only rows whose values all fit go into the index: the others are always tested whole (see
// unindexed_rows), and indexing a part of a text of megabytes would cost its capture and its
// removal tens of thousands of trigrams for nothing.
constexpr std::string_view kOnlyIndexed = " WHERE NOT (";

std::string indexed(std::string_view row) {
  std::string condition;
  for (std::string_view col : kColumns) {
    // A missing value (NULL) fits.
    if (!condition.empty()) condition += " OR ";
    condition += "ifnull(length(";
    condition += row;
    condition += '.';
    condition += col;
    condition += "), 0) > " + cap_text();
  }
  return std::string(kOnlyIndexed) + condition + ")";
}

const std::string kInsertColumns = "rowid, text, title, files, source_app, preview";

std::string fill_sql() {
  return "INSERT INTO items_fts(" + kInsertColumns + ") SELECT id, " + values_of("items") +
         " FROM items" + indexed("items");
}

std::string insert_new() {
  return "INSERT INTO items_fts(" + kInsertColumns + ") SELECT new.id, " + values_of("new") +
         indexed("new") + ";";
}

std::string insert_trigger_sql() {
  return "CREATE TRIGGER IF NOT EXISTS items_fts_insert AFTER INSERT ON items BEGIN " +
         insert_new() + " END;";
}

std::string delete_old() {
  return "INSERT INTO items_fts(items_fts, " + kInsertColumns + ") SELECT 'delete', old.id, " +
         values_of("old") + indexed("old") + ";";
}

std::string delete_trigger_sql() {
  return "CREATE TRIGGER IF NOT EXISTS items_fts_delete AFTER DELETE ON items BEGIN " +
         delete_old() + " END;";
}

std::string schema_sql() {
  std::string s =
      // Serve ORDER BY pinned DESC, used_at DESC, id DESC by a backward scan, alone, for one
      // kind and for favourites, so a page is read in order instead of sorting the history.
      "CREATE INDEX IF NOT EXISTS idx_items_order ON items(pinned, used_at);"
      "CREATE INDEX IF NOT EXISTS idx_items_kind_order ON items(kind, pinned, used_at);"
      "CREATE INDEX IF NOT EXISTS idx_items_fav_order ON items(favorite, pinned, used_at);"
      // A collection's page in its own order, without reading all its entries.
      "CREATE INDEX IF NOT EXISTS idx_ci_order ON collection_items(collection_id, position);"
      // Lets a removal check cheaply whether another entry still uses an image file.
      "CREATE INDEX IF NOT EXISTS idx_items_images ON items(image_path, thumb_path) "
      "WHERE image_path IS NOT NULL;";
  s +=
      "CREATE INDEX IF NOT EXISTS idx_items_unindexed ON items(id) WHERE " + unindexed_rows() + ";";
  // Detail "none" records only which rows hold a trigram: far smaller than a positional index
  // and enough for a prefilter, because LIKE tests every candidate. Case is kept, as LIKE keeps
  // it outside ASCII: a word in a case no entry has then has no candidates, where a folding
  // index would name every entry holding the word in another case.
  s += "CREATE VIRTUAL TABLE IF NOT EXISTS items_fts USING fts5(text, title, files, source_app, "
       "preview, content='items', content_rowid='id', " +
       std::string(kTokenizer) + ", detail='none', columnsize=0);";
  s += insert_trigger_sql();
  s += delete_trigger_sql();
  // A change of the use time or the flags leaves the index alone, and so does a capture
  // saved again, which sets the source application to what it often already was.
  s += "CREATE TRIGGER IF NOT EXISTS items_fts_update AFTER UPDATE OF id, text, title, files, "
       "source_app, preview ON items WHEN old.id IS NOT new.id OR old.text IS NOT new.text OR "
       "old.title IS NOT new.title OR old.files IS NOT new.files OR old.source_app IS NOT "
       "new.source_app OR old.preview IS NOT new.preview BEGIN " +
       delete_old() + " " + insert_new() + " END;";
  return s;
}

bool exists(sqlite::Connection& db, std::string_view name) {
  auto st = db.prepare("SELECT 1 FROM sqlite_master WHERE name = ?1");
  st.bind_text(1, name);
  return st.step();
}

// A full-text index of an earlier form: it is dropped with its triggers and made anew.
bool stale(sqlite::Connection& db) {
  auto holds = [&](std::string_view name, std::string_view part) {
    auto st = db.prepare("SELECT sql FROM sqlite_master WHERE name = ?1");
    st.bind_text(1, name);
    return !st.step() || st.column_text(0).find(part) != std::string_view::npos;
  };
  return !holds("items_fts", kTokenizer) || !holds("items_fts_insert", kEndMarks) ||
         !holds("items_fts_insert", kOnlyIndexed) || !holds("items_fts_delete", kOnlyIndexed);
}

// The spellings of `s` with each ASCII letter in either case, as LIKE matches them.
std::vector<std::string> ascii_case_spellings(std::string_view s) {
  std::vector<std::size_t> letters;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) letters.push_back(i);
  }
  std::vector<std::string> out;
  for (std::size_t mask = 0; mask < (std::size_t{1} << letters.size()); ++mask) {
    std::string spelling(s);
    for (std::size_t b = 0; b < letters.size(); ++b) {
      char& c = spelling[letters[b]];
      c = static_cast<char>((mask >> b) & 1 ? (c & ~0x20) : (c | 0x20));
    }
    out.push_back(std::move(spelling));
  }
  return out;
}

void append_string(std::string& out, std::string_view s) {
  out += '"';
  for (char c : s) {
    if (c == '"') out += '"';  // a quote inside an FTS5 string is doubled
    out += c;
  }
  out += '"';
}

// Character boundaries of a word as the tokenizer reads them, with the end; empty for a word
// LIKE and the tokenizer may read differently (a NUL character, invalid UTF-8).
std::vector<std::size_t> char_starts(std::string_view word) {
  std::vector<std::size_t> starts;
  if (word.find('\0') != std::string_view::npos || !utf8::valid(word)) return starts;
  for (std::size_t i = 0; i < word.size();) {
    starts.push_back(i);
    utf8::next(word, i);
  }
  starts.push_back(word.size());
  return starts;
}

}  // namespace

const std::string& unindexed_rows() {
  static const std::string condition = [] {
    std::string s;
    for (std::string_view col : kColumns) {
      if (!s.empty()) s += " OR ";
      s += "length(";
      s += col;
      s += ") > " + cap_text();
    }
    return s;
  }();
  return condition;
}

void ensure(sqlite::Connection& db) {
  bool complete = true;
  for (std::string_view name : kObjects) complete = complete && exists(db, name);
  const bool earlier = stale(db);
  if ((complete && !earlier) || !exists(db, "items")) return;

  // One transaction, so the full-text index is never left created but unfilled.
  sqlite::Transaction tx(db);
  if (earlier) {
    db.exec(
        "DROP TRIGGER IF EXISTS items_fts_insert; DROP TRIGGER IF EXISTS items_fts_delete; "
        "DROP TRIGGER IF EXISTS items_fts_update; DROP TABLE items_fts;");
  }
  bool fill = !exists(db, "items_fts");
  db.exec(schema_sql());
  if (fill) db.exec(fill_sql());
  tx.commit();
}

void remove_and_rebuild(sqlite::Connection& db, const std::function<void()>& remove) {
  db.exec("DROP TRIGGER items_fts_delete");
  remove();
  // "delete-all" drops every index segment, tombstones included; secure_delete zeroes the pages.
  db.exec("INSERT INTO items_fts(items_fts) VALUES ('delete-all')");
  db.exec(fill_sql());
  db.exec(delete_trigger_sql());
}

void attach_terms(sqlite::Connection& db) {
  if (!exists(db, "items_fts")) return;
  db.exec(
      "CREATE VIRTUAL TABLE IF NOT EXISTS temp.items_fts_terms USING fts5vocab(main, items_fts, "
      "row)");
}

std::vector<std::string> trigram_groups(std::string_view word, std::size_t max_trigrams) {
  const std::vector<std::size_t> starts = char_starts(word);
  if (starts.size() < 4) return {};  // fewer than three characters
  const std::size_t trigrams = starts.size() - 3;
  const std::size_t used = std::min(trigrams, std::max<std::size_t>(max_trigrams, 1));
  std::vector<std::string_view> picked;
  for (std::size_t n = 0; n < used; ++n) {
    std::size_t k = used == 1 ? 0 : n * (trigrams - 1) / (used - 1);
    std::string_view t = word.substr(starts[k], starts[k + 3] - starts[k]);
    if (std::find(picked.begin(), picked.end(), t) == picked.end()) picked.push_back(t);
  }
  std::vector<std::string> groups;
  for (std::string_view t : picked) {
    std::string group = "(";
    for (const std::string& spelling : ascii_case_spellings(t)) {
      if (group.size() > 1) group += " OR ";
      append_string(group, spelling);
    }
    groups.push_back(group + ")");
  }
  return groups;
}

std::string trigram_query(std::string_view word, std::size_t max_trigrams) {
  std::string out;
  for (const std::string& group : trigram_groups(word, max_trigrams)) {
    if (!out.empty()) out += " AND ";
    out += group;
  }
  return out;
}

bool short_word_absent(sqlite::Connection& db, std::string_view word) {
  const std::vector<std::size_t> starts = char_starts(word);
  if (starts.size() < 2 || starts.size() > 3 || !exists(db, "items_fts")) return false;
  auto st =
      db.cached("SELECT term FROM temp.items_fts_terms WHERE term >= ?1 AND term < ?2 LIMIT 1");
  for (const std::string& prefix : ascii_case_spellings(word)) {
    st->bind_text(1, prefix).bind_text(2, prefix + "\xFF");
    const bool found = st->step() && st->column_text(0).starts_with(prefix);
    st->reset();
    if (found) return false;
  }
  return true;
}

std::optional<std::string> short_word_query(sqlite::Connection& db, std::string_view word) {
  const std::vector<std::size_t> starts = char_starts(word);
  if (starts.size() < 2 || starts.size() > 3 || !exists(db, "items_fts")) return std::nullopt;
  std::vector<std::string> terms;
  auto st = db.cached("SELECT term FROM temp.items_fts_terms WHERE term >= ?1 AND term < ?2");
  for (const std::string& prefix : ascii_case_spellings(word)) {
    // No UTF-8 text has the byte 0xFF, so this bounds every term that begins with the prefix.
    st->bind_text(1, prefix).bind_text(2, prefix + "\xFF");
    while (st->step()) {
      std::string_view term = st->column_text(0);
      if (!term.starts_with(prefix)) continue;
      if (terms.size() == kMaxShortWordTerms) {
        st->reset();
        return std::nullopt;
      }
      terms.emplace_back(term);
    }
    st->reset();
  }
  std::string out;
  for (const std::string& term : terms) {
    if (!out.empty()) out += " OR ";
    append_string(out, term);
  }
  if (terms.size() > 1) out = "(" + out + ")";
  return out;
}

WindowRows::Rows WindowRows::get(sqlite::Connection& db, const std::string& key, std::int64_t from,
                                 const std::function<void(std::vector<std::int64_t>&)>& load) {
  // A few new or changed rows make the lists a little old, which only estimates rely on.
  const std::int64_t changes = sqlite3_total_changes64(db.handle());
  if (changes_ < 0 || changes - changes_ > kStaleRows || from - from_ > kStaleRows ||
      from < from_ || changes < changes_ || kept_ > kMaxRowsKept) {
    rows_.clear();
    kept_ = 0;
    changes_ = changes;
    from_ = from;
  }
  if (auto it = rows_.find(key); it != rows_.end()) return it->second;
  auto rows = std::make_shared<std::vector<std::int64_t>>();
  load(*rows);
  kept_ += rows->size() + 1;
  rows_.emplace(key, rows);
  return rows;
}

WindowRows::Rows WindowRows::named(sqlite::Connection& db, const std::string& match,
                                   std::int64_t from) {
  return get(db, match, from, [&](std::vector<std::int64_t>& rows) {
    // Read from the newest row down: the index then finds the end of each list of rows through
    // its own index of the list, where reading upwards from `from` would read most of the list
    // before it.
    auto st = db.cached(
        "SELECT rowid FROM items_fts WHERE items_fts MATCH ?1 AND rowid > ?2 ORDER BY rowid DESC");
    st->bind_text(1, match).bind_int(2, from);
    while (st->step()) rows.push_back(st->column_int(0));
    std::reverse(rows.begin(), rows.end());
  });
}

}  // namespace clipboard_core::search_index
