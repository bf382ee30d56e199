#include "scrub.hpp"

#include <sqlite3.h>

#include <cstdio>
#include <string>

#include "clipboard_core/error.hpp"
#include "clipboard_core/sqlite.hpp"

namespace clipboard_core::scrub {

void ensure(sqlite::Connection& db) {
  db.exec("CREATE TABLE IF NOT EXISTS scrub_pending (pending INTEGER NOT NULL)");
}

void mark(sqlite::Connection& db) {
  db.cached("UPDATE scrub_pending SET pending = pending + 1")->run();
  if (db.changes() == 0) db.cached("INSERT INTO scrub_pending (pending) VALUES (1)")->run();
}

bool pending(sqlite::Connection& db) {
  return db.cached("SELECT 1 FROM scrub_pending LIMIT 1")->step();
}

void run(sqlite::Connection& db) {
  if (!pending(db)) return;
  {
    sqlite::Transaction tx(db);
    db.exec("INSERT INTO items_fts(items_fts) VALUES ('optimize'); DELETE FROM scrub_pending");
    tx.commit();
  }
  reset_log(db, "search index rewrite");
}

namespace {

// Pages of merged index one step writes: a millisecond or two of work.
constexpr std::string_view kMergeStart =
    "INSERT INTO items_fts(items_fts, rank) VALUES ('merge', -64)";
constexpr std::string_view kMergeOn = "INSERT INTO items_fts(items_fts, rank) VALUES ('merge', 64)";

}  // namespace

bool step(sqlite::Connection& db, std::optional<std::int64_t>& started) {
  std::optional<std::int64_t> note;
  {
    auto st = db.cached("SELECT pending FROM scrub_pending LIMIT 1");
    if (st->step()) note = st->column_int(0);
  }
  if (!note) {
    started.reset();
    return false;
  }
  sqlite::Transaction tx(db);
  // A negative count gathers every segment into one level and merges them as the optimize of
  // run() does; the steps after it carry that merge on without starting it again for segments
  // that captures add meanwhile. Fewer than two changes: the merge is complete.
  const bool first = !started;
  if (first) started = note;
  const std::int64_t before = sqlite3_total_changes64(db.handle());
  db.exec(first ? kMergeStart : kMergeOn);
  const bool worked = sqlite3_total_changes64(db.handle()) - before >= 2;
  if (!worked) {
    const bool newer = *note != *started;
    started.reset();
    if (!newer) {
      db.exec("DELETE FROM scrub_pending");
      tx.commit();
      return false;
    }
  }
  tx.commit();
  return true;
}

void reset_log(sqlite::Connection& db, std::string_view what) {
  try {
    sqlite::Statement st = db.prepare("PRAGMA wal_checkpoint(TRUNCATE)");
    // One row: busy, frames in the log, frames copied. Busy means a reader held the log.
    if (st.step() && st.column_int(0) != 0) {
      std::fprintf(stderr, "%.*s: the write-ahead log was busy and not reset\n",
                   static_cast<int>(what.size()), what.data());
    }
  } catch (const StoreError& e) {
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(what.size()), what.data(), e.what());
  }
}

}  // namespace clipboard_core::scrub
