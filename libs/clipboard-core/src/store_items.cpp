// Flags and titles of entries, and every removal from the history: by id, clearing, retention.
#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>

#include "clipboard_core/sqlite.hpp"
#include "clipboard_core/store.hpp"
#include "foundation/utf8.hpp"
#include "scrub.hpp"
#include "search_index.hpp"

namespace clipboard_core {

namespace {

namespace utf8 = foundation::utf8;

// Pinned entries, favourites and entries in a collection are never removed by retention or by
// clearing with saved entries kept.
constexpr std::string_view kUnprotected =
    "pinned = 0 AND favorite = 0 AND id NOT IN (SELECT item_id FROM collection_items)";

constexpr std::int64_t kMsPerDay = 86'400'000;

// Above this many rows a removal may rebuild the full-text index rather than update it per row.
constexpr std::uint64_t kBulkRemoval = 1000;

constexpr std::string_view kReferenced =
    "SELECT image_path, thumb_path FROM items WHERE image_path IS NOT NULL";

void update_one(sqlite::Connection& db, std::string_view sql, std::int64_t id,
                const std::optional<std::string>& value) {
  auto st = db.cached(sql);
  st->bind_int(1, id).bind_text(2, value);
  st->run();
  if (db.changes() == 0) throw StoreError::not_found();
}

void update_flag(sqlite::Connection& db, std::string_view sql, std::int64_t id, bool on) {
  auto st = db.cached(sql);
  st->bind_int(1, id).bind_bool(2, on);
  st->run();
  if (db.changes() == 0) throw StoreError::not_found();
}

void add_paths(const sqlite::Statement& row, std::vector<std::string>& files) {
  // Paths are kept byte for byte: they name files to delete.
  if (!row.is_null(0)) files.emplace_back(row.column_text(0));
  if (!row.is_null(1)) files.emplace_back(row.column_text(1));
}

// Keeps each path once, and only when no remaining entry refers to it: identical images share
// one file. Runs inside the removal's transaction, so it sees exactly what the removal leaves.
void keep_unreferenced(sqlite::Connection& db, std::vector<std::string>& files) {
  if (files.empty()) return;
  std::unordered_map<std::string, bool> referenced;  // path → still used
  for (const std::string& f : files) referenced.emplace(f, false);
  auto st = db.cached(kReferenced);
  while (st->step()) {
    for (int col = 0; col < 2; ++col) {
      if (st->is_null(col)) continue;
      auto it = referenced.find(std::string(st->column_text(col)));
      if (it != referenced.end()) it->second = true;
    }
  }
  std::vector<std::string> kept;
  for (std::string& f : files) {
    auto it = referenced.find(f);
    if (it->second) continue;
    it->second = true;  // listed once
    kept.push_back(std::move(f));
  }
  files = std::move(kept);
}

// Removes the entries that match `condition` (a fixed text of this file, never user input) in
// one transaction. With `purge_index`, or when most of the history goes, the full-text index is
// rebuilt from what remains instead of being told about every removed row.
DeletedItems delete_where(sqlite::Connection& db, std::string_view condition,
                          const std::vector<std::int64_t>& params, bool purge_index = false) {
  auto bound = [&](std::string_view head) {
    sqlite::Statement st = db.prepare(std::string(head) + std::string(condition));
    for (std::size_t i = 0; i < params.size(); ++i) {
      st.bind_int(static_cast<int>(i) + 1, params[i]);
    }
    return st;
  };
  DeletedItems out;
  sqlite::Transaction tx(db);
  std::uint64_t matching = 0;
  {
    sqlite::Statement st = bound("SELECT image_path, thumb_path FROM items WHERE ");
    while (st.step()) {
      add_paths(st, out.files);
      ++matching;
    }
  }
  if (!purge_index && matching > kBulkRemoval) {
    auto st = db.cached("SELECT COUNT(*) FROM items");
    purge_index = st->step() && static_cast<std::uint64_t>(st->column_int(0)) < 2 * matching;
  }
  auto remove = [&] {
    bound("DELETE FROM items WHERE ").run();
    out.count = static_cast<std::uint64_t>(db.changes());
  };
  if (purge_index) {
    search_index::remove_and_rebuild(db, remove);
  } else {
    remove();
  }
  // A rebuilt index holds nothing of the removed rows, an updated one still does; either way
  // the log holds the removal's pages until the scrub resets it.
  if (out.count > 0) scrub::mark(db);
  keep_unreferenced(db, out.files);
  tx.commit();
  return out;
}

// The count rule in batches: listing the entries beyond the limit reads the whole history's
// order, so one listing serves the batches of a pass. An entry used, saved or removed since it
// was listed is left alone (one that moved in its place waits for the next pass); the list is
// made anew by the call that finds it empty.
DeletedItems queued(sqlite::Connection& db, std::uint32_t item_limit, std::int64_t left,
                    RetentionQueue& queue) {
  if (queue.item_limit != item_limit) queue.entries.clear();
  queue.item_limit = item_limit;
  if (queue.entries.empty()) {
    auto st = db.prepare("SELECT id, used_at FROM items WHERE " + std::string(kUnprotected) +
                         " ORDER BY used_at DESC LIMIT -1 OFFSET ?1");
    st.bind_int(1, item_limit);
    while (st.step()) queue.entries.push_back({st.column_int(0), st.column_int(1)});
    // Newest first as listed; taken from the back, the least recently used go first.
  }
  DeletedItems out;
  if (queue.entries.empty()) return out;
  sqlite::Transaction tx(db);
  const std::string still =
      "SELECT image_path, thumb_path FROM items WHERE id = ?1 AND used_at = ?2 AND " +
      std::string(kUnprotected);
  while (static_cast<std::int64_t>(out.count) < left && !queue.entries.empty()) {
    const RetentionQueue::Entry entry = queue.entries.back();
    queue.entries.pop_back();
    {
      auto st = db.cached(still);
      st->bind_int(1, entry.id).bind_int(2, entry.used_at);
      if (!st->step()) continue;
      add_paths(*st, out.files);
    }
    auto st = db.cached("DELETE FROM items WHERE id = ?1");
    st->bind_int(1, entry.id);
    st->run();
    ++out.count;
  }
  if (out.count > 0) scrub::mark(db);
  keep_unreferenced(db, out.files);
  tx.commit();
  return out;
}

}  // namespace

void Store::set_pinned(std::int64_t id, bool on) {
  update_flag(*db_, "UPDATE items SET pinned = ?2 WHERE id = ?1", id, on);
}

void Store::set_favorite(std::int64_t id, bool on) {
  update_flag(*db_, "UPDATE items SET favorite = ?2 WHERE id = ?1", id, on);
}

void Store::set_title(std::int64_t id, const std::optional<std::string>& title) {
  std::optional<std::string> stored;
  if (title) {
    std::string_view trimmed = utf8::trim(*title);
    if (!trimmed.empty()) stored = std::string(trimmed);
  }
  update_one(*db_, "UPDATE items SET title = ?2 WHERE id = ?1", id, stored);
}

DeletedItems Store::delete_items(const std::vector<std::int64_t>& ids) {
  retention_queue_.entries.clear();  // fewer entries are beyond the limit now
  sqlite::Connection& db = *db_;
  DeletedItems out;
  sqlite::Transaction tx(db);
  for (std::int64_t id : ids) {
    {
      auto st = db.cached("SELECT image_path, thumb_path FROM items WHERE id = ?1");
      st->bind_int(1, id);
      if (!st->step()) continue;  // unknown, or deleted earlier in this list
      add_paths(*st, out.files);
    }
    auto st = db.cached("DELETE FROM items WHERE id = ?1");
    st->bind_int(1, id);
    st->run();
    ++out.count;
  }
  if (out.count > 0) scrub::mark(db);
  keep_unreferenced(db, out.files);
  tx.commit();
  return out;
}

DeletedItems Store::clear(bool keep_saved) {
  retention_queue_.entries.clear();
  return delete_where(*db_, keep_saved ? kUnprotected : std::string_view("1 = 1"), {}, true);
}

namespace {

// Both rules of retention; with `at_most`, each removes only that many of its entries, the least
// recently used first, and the second only what the first left of the number. In batches the
// count rule takes its entries from `queue` (see RetentionQueue in store.hpp).
DeletedItems retention(sqlite::Connection& db, std::uint32_t item_limit, std::uint32_t day_limit,
                       std::optional<std::uint32_t> at_most, RetentionQueue& queue) {
  auto rule = [&](std::string condition, std::vector<std::int64_t> params,
                  std::int64_t left) -> DeletedItems {
    if (at_most) {
      condition =
          "id IN (SELECT id FROM items WHERE " + condition + " ORDER BY used_at ASC LIMIT ?)";
      params.push_back(left);
    }
    return delete_where(db, condition, params);
  };
  const std::int64_t most = at_most ? std::max<std::int64_t>(*at_most, 1) : 0;
  DeletedItems out;
  if (day_limit != 0) {
    // 64-bit arithmetic: the largest day limit reaches back about 11 million years, it must
    // not wrap around into the future.
    const std::int64_t cutoff = model::now_ms() - std::int64_t{day_limit} * kMsPerDay;
    out = rule(std::string(kUnprotected) + " AND used_at < ?", {cutoff}, most);
    if (out.count > 0) queue.entries.clear();  // fewer entries are beyond the limit now
  }
  const std::int64_t left = most - static_cast<std::int64_t>(out.count);
  if (item_limit != 0 && (!at_most || left > 0)) {
    DeletedItems more =
        at_most ? queued(db, item_limit, left, queue)
                : rule(std::string(kUnprotected) + " AND id NOT IN (SELECT id FROM items WHERE " +
                           std::string(kUnprotected) + " ORDER BY used_at DESC LIMIT ?)",
                       {std::int64_t{item_limit}}, left);
    out.files.insert(out.files.end(), std::make_move_iterator(more.files.begin()),
                     std::make_move_iterator(more.files.end()));
    out.count += more.count;
  }
  return out;
}

}  // namespace

DeletedItems Store::enforce_retention(std::uint32_t item_limit, std::uint32_t day_limit) {
  retention_queue_.entries.clear();
  return retention(*db_, item_limit, day_limit, std::nullopt, retention_queue_);
}

DeletedItems Store::enforce_retention(std::uint32_t item_limit, std::uint32_t day_limit,
                                      std::uint32_t at_most) {
  return retention(*db_, item_limit, day_limit, at_most, retention_queue_);
}

std::vector<std::string> Store::referenced_files() const {
  std::vector<std::string> files;
  auto st = db_->cached(kReferenced);
  while (st->step()) add_paths(*st, files);
  return files;
}

}  // namespace clipboard_core
