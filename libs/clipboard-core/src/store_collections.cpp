// Collections: named, hand-ordered groups of history entries.
#include "clipboard_core/collection.hpp"

#include "clipboard_core/sqlite.hpp"
#include "clipboard_core/store.hpp"
#include "foundation/utf8.hpp"

namespace clipboard_core {

namespace json = foundation::json;
namespace utf8 = foundation::utf8;

// Stores and reads the named groups of history entries and turns them into JSON. A group is a row
// in collections, its membership a row in collection_items, and each table has its own position
// column for hand ordering. Reading builds the group rows first and then fills in previews and
// kinds, which the JSON writers output as they stand. Methods that take a list of entries work in
// one transaction, committed after the last entry. Names pass one shared check before they are
// written.
void write_json(json::Writer& w, const Collection& c) {
  w.begin_object();
  w.key("id").integer(c.id);
  w.key("name").string(c.name);
  w.key("icon").string(c.icon);
  w.key("color").string(c.color);
  w.key("createdAt").integer(c.created_at);
  w.key("itemCount").integer(c.item_count);
  w.key("thumbs").begin_array();
  for (const std::string& t : c.thumbs) w.string(t);
  w.end_array();
  w.key("kinds").begin_array();
  for (ClipKind k : c.kinds) write_json(w, k);
  w.end_array();
  w.end_object();
}

std::string to_json(const std::vector<Collection>& collections) {
  json::Writer w;
  w.begin_array();
  for (const Collection& c : collections) write_json(w, c);
  w.end_array();
  return w.take();
}

namespace {

// Returns an owned copy without the surrounding white space, so " Work " is stored as "Work" and a
// name of spaces alone is refused before any SQL runs.
std::string checked_name(std::string_view name) {
  std::string_view trimmed = utf8::trim(name);
  if (trimmed.empty()) throw StoreError::invalid("name must not be empty");
  return std::string(trimmed);
}

// Stored bytes that are not valid UTF-8 are converted rather than refused, so one damaged label
// does not keep the whole list from loading.
std::string text_of(const sqlite::Statement& row, int col) {
  std::string_view raw = row.column_text(col);
  return utf8::valid(raw) ? std::string(raw) : utf8::lossy(raw);
}

}  // namespace

std::vector<Collection> Store::collections() const {
  sqlite::Connection& db = *db_;
  std::vector<Collection> out;
  {
    // The LEFT JOIN keeps collections without members, and counting ci.item_id rather than rows
    // gives them 0, since the joined column is NULL there. Equal positions fall back to the
    // creation time.
    sqlite::Statement st = db.prepare(
        "SELECT c.id, c.name, c.icon, c.color, c.created_at, COUNT(ci.item_id)\n"
        "  FROM collections c LEFT JOIN collection_items ci ON ci.collection_id = c.id\n"
        "  GROUP BY c.id ORDER BY c.position, c.created_at");
    while (st.step()) {
      Collection c;
      c.id = st.column_int(0);
      c.name = text_of(st, 1);
      c.icon = text_of(st, 2);
      c.color = text_of(st, 3);
      c.created_at = st.column_int(4);
      c.item_count = st.column_int(5);
      out.push_back(std::move(c));
    }
  }
  for (Collection& c : out) {
    {
      // Entries without a thumbnail are filtered out before the limit applies, so the four
      // previews may come from members further down the order.
      auto st = db.cached(
          "SELECT i.thumb_path FROM collection_items ci JOIN items i ON i.id = ci.item_id\n"
          "  WHERE ci.collection_id = ?1 AND i.thumb_path IS NOT NULL ORDER BY ci.position "
          "LIMIT 4");
      st->bind_int(1, c.id);
      // Kept byte for byte: the page loads the file by this path.
      while (st->step()) c.thumbs.emplace_back(st->column_text(0));
    }
    auto st = db.cached(
        "SELECT DISTINCT i.kind FROM collection_items ci JOIN items i ON i.id = ci.item_id "
        "WHERE ci.collection_id = ?1");
    st->bind_int(1, c.id);
    while (st->step()) {
      // A kind that is not text, or that parse_clip_kind does not know, is left out instead of
      // failing the list.
      if (st->type(0) != sqlite::Type::Text) continue;
      if (std::optional<ClipKind> k = parse_clip_kind(st->column_text(0))) c.kinds.push_back(*k);
    }
  }
  return out;
}

std::int64_t Store::create_collection(std::string_view name, std::string_view icon,
                                      std::string_view color) {
  std::string trimmed = checked_name(name);
  std::int64_t position = 1;
  {
    // A new collection goes last: positions 1, 2 and 5 give 6, and an empty table gives 1.
    auto st = db_->cached("SELECT COALESCE(MAX(position), 0) + 1 FROM collections");
    if (st->step()) position = st->column_int(0);
  }
  auto st = db_->cached(
      "INSERT INTO collections (name, icon, color, created_at, position) "
      "VALUES (?1, ?2, ?3, ?4, ?5)");
  st->bind_text(1, trimmed).bind_text(2, icon).bind_text(3, color);
  st->bind_int(4, model::now_ms()).bind_int(5, position);
  st->run();
  return db_->last_insert_rowid();
}

void Store::update_collection(std::int64_t id, std::string_view name, std::string_view icon,
                              std::string_view color) {
  std::string trimmed = checked_name(name);
  auto st = db_->cached("UPDATE collections SET name = ?2, icon = ?3, color = ?4 WHERE id = ?1");
  st->bind_int(1, id).bind_text(2, trimmed).bind_text(3, icon).bind_text(4, color);
  st->run();
  // SQLite counts matched rows even when the values stay the same, so zero means the id does not
  // exist, not that nothing differed.
  if (db_->changes() == 0) throw StoreError::not_found();
}

// Appends the entries in the order given and returns how many were new. With a highest position of
// 3 and ids 7, 8, 9, where 8 is already a member, 7 gets 4, 9 gets 6 and the result is 2.
std::uint64_t Store::add_to_collection(std::int64_t collection_id,
                                       const std::vector<std::int64_t>& item_ids) {
  sqlite::Connection& db = *db_;
  sqlite::Transaction tx(db);
  std::int64_t position = 0;
  {
    auto st = db.cached(
        "SELECT COALESCE(MAX(position), 0) FROM collection_items WHERE collection_id = ?1");
    st->bind_int(1, collection_id);
    if (st->step()) position = st->column_int(0);
  }
  std::uint64_t added = 0;
  for (std::int64_t item_id : item_ids) {
    ++position;  // also for members skipped below, which leaves a gap
    auto st = db.cached(
        "INSERT OR IGNORE INTO collection_items (collection_id, item_id, position, added_at) "
        "VALUES (?1, ?2, ?3, ?4)");
    st->bind_int(1, collection_id).bind_int(2, item_id).bind_int(3, position);
    st->bind_int(4, model::now_ms());
    st->run();
    // An ignored insert changes no row and so adds 0.
    added += static_cast<std::uint64_t>(db.changes());
  }
  tx.commit();
  return added;
}

// Numbers the listed members from 0 in list order. Members missing from the list keep their old
// positions and can tie with or fall between the new ones, so callers pass the full order. An id
// that is not a member updates nothing but still uses up a number.
void Store::reorder_collection(std::int64_t collection_id,
                               const std::vector<std::int64_t>& item_ids) {
  sqlite::Connection& db = *db_;
  sqlite::Transaction tx(db);
  std::int64_t position = 0;
  for (std::int64_t item_id : item_ids) {
    auto st = db.cached(
        "UPDATE collection_items SET position = ?3 WHERE collection_id = ?1 AND item_id = ?2");
    st->bind_int(1, collection_id).bind_int(2, item_id).bind_int(3, position++);
    st->run();
  }
  tx.commit();
}

// Ends memberships only; the entries stay in the history. Ids that are not members are passed over
// silently, and the remaining positions are not renumbered, which keeps their order.
void Store::remove_from_collection(std::int64_t collection_id,
                                   const std::vector<std::int64_t>& item_ids) {
  sqlite::Connection& db = *db_;
  sqlite::Transaction tx(db);
  for (std::int64_t item_id : item_ids) {
    auto st = db.cached("DELETE FROM collection_items WHERE collection_id = ?1 AND item_id = ?2");
    st->bind_int(1, collection_id).bind_int(2, item_id);
    st->run();
  }
  tx.commit();
}

// Unlike update_collection, an unknown id is not an error here, so deleting twice is harmless.
void Store::delete_collection(std::int64_t id) {
  auto st = db_->cached("DELETE FROM collections WHERE id = ?1");
  st->bind_int(1, id);
  st->run();
}

}  // namespace clipboard_core
