#include "search_index.hpp"

#include <algorithm>
#include <charconv>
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

constexpr std::size_t kMaxTrigrams = 6;

std::string cap_text() {
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, kIndexedChars);
  return std::string(buf, r.ptr);
}

// "substr(new.text, 1, N), …": the same capped values go in on insert and out on delete, as an
// external-content index must be told exactly what it holds for a row.
std::string values_of(std::string_view row) {
  std::string out;
  for (std::string_view col : kColumns) {
    if (!out.empty()) out += ", ";
    out += "substr(";
    out += row;
    out += '.';
    out += col;
    out += ", 1, " + cap_text() + ")";
  }
  return out;
}

const std::string kInsertColumns = "rowid, text, title, files, source_app, preview";

std::string fill_sql() {
  return "INSERT INTO items_fts(" + kInsertColumns + ") SELECT id, " + values_of("items") +
         " FROM items";
}

std::string insert_trigger_sql() {
  return "CREATE TRIGGER IF NOT EXISTS items_fts_insert AFTER INSERT ON items BEGIN "
         "INSERT INTO items_fts(" +
         kInsertColumns + ") VALUES (new.id, " + values_of("new") + "); END;";
}

std::string delete_old() {
  return "INSERT INTO items_fts(items_fts, " + kInsertColumns + ") VALUES ('delete', old.id, " +
         values_of("old") + ");";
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
  // and enough for a prefilter, because LIKE tests every candidate.
  s += "CREATE VIRTUAL TABLE IF NOT EXISTS items_fts USING fts5(text, title, files, source_app, "
       "preview, content='items', content_rowid='id', tokenize='trigram', detail='none', "
       "columnsize=0);";
  s += insert_trigger_sql();
  s += delete_trigger_sql();
  // A change of the use time or the flags leaves the index alone, and so does a capture
  // saved again, which sets the source application to what it often already was.
  s += "CREATE TRIGGER IF NOT EXISTS items_fts_update AFTER UPDATE OF id, text, title, files, "
       "source_app, preview ON items WHEN old.id IS NOT new.id OR old.text IS NOT new.text OR "
       "old.title IS NOT new.title OR old.files IS NOT new.files OR old.source_app IS NOT "
       "new.source_app OR old.preview IS NOT new.preview BEGIN " +
       delete_old() + " INSERT INTO items_fts(" + kInsertColumns + ") VALUES (new.id, " +
       values_of("new") + "); END;";
  return s;
}

bool exists(sqlite::Connection& db, std::string_view name) {
  auto st = db.prepare("SELECT 1 FROM sqlite_master WHERE name = ?1");
  st.bind_text(1, name);
  return st.step();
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
  if (complete || !exists(db, "items")) return;

  // One transaction, so the full-text index is never left created but unfilled.
  sqlite::Transaction tx(db);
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

std::string trigram_query(std::string_view word) {
  if (word.find('\0') != std::string_view::npos || !utf8::valid(word)) return {};
  std::vector<std::size_t> starts;  // character boundaries, as the tokenizer reads them
  for (std::size_t i = 0; i < word.size();) {
    starts.push_back(i);
    utf8::next(word, i);
  }
  const std::size_t chars = starts.size();
  if (chars < 3) return {};
  starts.push_back(word.size());
  const std::size_t trigrams = chars - 2;
  // The first and the last trigram, and one more per 8 characters of a longer word: each
  // further trigram narrows less than the one before but costs a whole list of rows.
  std::size_t used = std::min({trigrams, 2 + (chars > 8 ? (chars - 8) / 8 : 0), kMaxTrigrams});
  std::string out;
  for (std::size_t n = 0; n < used; ++n) {
    std::size_t k = used == 1 ? 0 : n * (trigrams - 1) / (used - 1);
    if (!out.empty()) out += " AND ";
    out += '"';
    for (char c : word.substr(starts[k], starts[k + 3] - starts[k])) {
      if (c == '"') out += '"';  // a quote inside an FTS5 string is doubled
      out += c;
    }
    out += '"';
  }
  return out;
}

}  // namespace clipboard_core::search_index
