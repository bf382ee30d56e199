// Snippets: reusable texts kept beside the history, never captured, cleared or retired.
#include "clipboard_core/snippet.hpp"
#include "clipboard_core/sqlite.hpp"
#include "clipboard_core/store.hpp"
#include "foundation/utf8.hpp"

namespace clipboard_core {

namespace {

namespace utf8 = foundation::utf8;

std::string text_of(const sqlite::Statement& row, int col) {
  std::string_view raw = row.column_text(col);
  return utf8::valid(raw) ? std::string(raw) : utf8::lossy(raw);
}

}  // namespace

std::vector<Snippet> Store::snippets() const {
  sqlite::Statement st = db_->prepare(
      "SELECT id, title, body, category, tags, favorite, created_at, updated_at FROM snippets\n"
      "  ORDER BY favorite DESC, category, title COLLATE NOCASE");
  std::vector<Snippet> out;
  while (st.step()) {
    Snippet s;
    s.id = st.column_int(0);
    s.title = text_of(st, 1);
    s.body = text_of(st, 2);
    s.category = text_of(st, 3);
    s.tags = snippet::tags_from_text(st.column_text(4));
    s.favorite = st.column_int(5) != 0;
    s.created_at = st.column_int(6);
    s.updated_at = st.column_int(7);
    out.push_back(std::move(s));
  }
  return out;
}

std::int64_t Store::save_snippet(const Snippet& s) {
  std::string_view title = utf8::trim(s.title);
  if (title.empty()) throw StoreError::invalid("title must not be empty");
  const std::string tags = snippet::tags_to_text(s.tags);
  const std::int64_t now = model::now_ms();
  const std::string_view category = utf8::trim(s.category);
  if (s.id != 0) {
    auto st = db_->cached(
        "UPDATE snippets SET title = ?2, body = ?3, category = ?4, tags = ?5, favorite = ?6, "
        "updated_at = ?7 WHERE id = ?1");
    st->bind_int(1, s.id).bind_text(2, title).bind_text(3, s.body).bind_text(4, category);
    st->bind_text(5, tags).bind_bool(6, s.favorite).bind_int(7, now);
    st->run();
    if (db_->changes() == 0) throw StoreError::not_found();
    return s.id;
  }
  auto st = db_->cached(
      "INSERT INTO snippets (title, body, category, tags, favorite, created_at, updated_at)\n"
      "  VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6)");
  st->bind_text(1, title).bind_text(2, s.body).bind_text(3, category).bind_text(4, tags);
  st->bind_bool(5, s.favorite).bind_int(6, now);
  st->run();
  return db_->last_insert_rowid();
}

void Store::delete_snippet(std::int64_t id) {
  auto st = db_->cached("DELETE FROM snippets WHERE id = ?1");
  st->bind_int(1, id);
  st->run();
}

}  // namespace clipboard_core
