/*
 * Makes a copy of a store's database without its search and ordering indexes, and answers list
 * queries on it with LIKE scans. The connection plain_copy returns is the one plain_list reads. A
 * query becomes one SELECT built from its filters and words; if a first page outside a collection
 * finds nothing for its words, recently used rows are ranked by fuzzy score instead. A last
 * statement adds the collection ids to whichever rows were found.
 */
#include "plain_query.hpp"

#include <algorithm>
#include <unordered_map>

#include <sqlite3.h>

#include "clipboard_core/fuzzy.hpp"
#include "clipboard_core/test_access.hpp"

namespace vorlix_bench {

using clipboard_core::ClipItem;
using clipboard_core::ListQuery;
namespace sqlite = clipboard_core::sqlite;

std::unique_ptr<sqlite::Connection> plain_copy(clipboard_core::Store& store,
                                               const std::string& path) {
  // VACUUM INTO fails if the target already exists and is not empty, so path must name a new or
  // empty file.
  clipboard_core::test_connection(store).exec("VACUUM INTO '" + path + "'");
  auto plain = std::make_unique<sqlite::Connection>(path, SQLITE_OPEN_READWRITE);
  // The closing VACUUM rebuilds the file, so pages freed by the drops do not stay in it.
  plain->exec(
      "DROP TRIGGER items_fts_insert; DROP TRIGGER items_fts_delete; "
      "DROP TRIGGER items_fts_update; DROP TABLE items_fts; DROP INDEX idx_items_order; "
      "DROP INDEX idx_items_kind_order; DROP INDEX idx_items_images; "
      "DROP INDEX idx_items_unindexed; DROP INDEX idx_items_fav_order; DROP INDEX idx_ci_order; "
      "VACUUM");
  return plain;
}

std::vector<ClipItem> plain_list(sqlite::Connection& db, const ListQuery& q) {
  std::vector<std::string> words;
  {
    std::string w;
    // The added space ends the last word inside the loop. Repeated spaces give no empty words, and
    // words past the eighth are ignored.
    for (char c : q.query + " ") {
      if (c == ' ') {
        if (!w.empty() && words.size() < 8) words.push_back(w);
        w.clear();
      } else {
        w += c;
      }
    }
  }
  std::string sql = "SELECT " + std::string(clipboard_core::ITEM_COLUMNS_LIGHT) + " FROM items i";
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
  for (std::size_t i = 0; i < parts.size(); ++i) sql += (i == 0 ? " WHERE " : " AND ") + parts[i];
  sql += q.collection ? " ORDER BY ci.position ASC" : " ORDER BY pinned DESC, used_at DESC";
  sql += " LIMIT " + std::to_string(q.effective_limit()) + " OFFSET " + std::to_string(q.offset);
  std::vector<ClipItem> items;
  {
    auto st = db.cached(sql);
    // Values are bound in the order their placeholders appear in the SQL: with a collection, a
    // kind and two words, they take 1, 2, 3 to 7 and 8 to 12.
    int n = 1;
    if (q.collection) st->bind_int(n++, *q.collection);
    if (q.kind) st->bind_text(n++, clipboard_core::clip_kind_name(*q.kind));
    for (const std::string& w : words) {
      for (int i = 0; i < 5; ++i) st->bind_text(n++, "%" + w + "%");  // no escapes needed here
    }
    while (st->step()) items.push_back(clipboard_core::item_from_row(*st));
  }
  if (items.empty() && !q.collection && q.offset == 0 && !words.empty()) {
    std::string f = "SELECT " + std::string(clipboard_core::ITEM_COLUMNS_LIGHT) + " FROM items";
    if (q.kind) f += " WHERE kind = '" + std::string(clipboard_core::clip_kind_name(*q.kind)) + "'";
    f += " ORDER BY used_at DESC LIMIT 3000";
    auto st = db.cached(f);
    std::vector<std::pair<int, ClipItem>> kept;
    while (st->step()) {
      ClipItem item = clipboard_core::item_from_row(*st);
      // This filter runs after the SQL limit, so only favourites among the 3000 rows read can be
      // found.
      if (q.favorites_only && !item.favorite) continue;
      auto m = clipboard_core::fuzzy_match(q.query, item.title.value_or("") + " " + item.preview);
      if (m && m->score > 20) kept.emplace_back(m->score, std::move(item));
    }
    // Rows arrive latest used first, and the stable sort keeps that order among equal scores.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& k : kept) {
      if (items.size() == q.effective_limit()) break;
      items.push_back(std::move(k.second));
    }
  }
  if (!items.empty()) {
    std::string in;
    // Maps an item id back to its position, so membership rows may arrive in any item order.
    std::unordered_map<std::int64_t, std::size_t> at;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i > 0) in += ',';
      in += std::to_string(items[i].id);
      at[items[i].id] = i;
    }
    auto st = db.prepare("SELECT item_id, collection_id FROM collection_items WHERE item_id IN (" +
                         in + ")");
    while (st.step()) items[at[st.column_int(0)]].collections.push_back(st.column_int(1));
  }
  return items;
}

}  // namespace vorlix_bench
