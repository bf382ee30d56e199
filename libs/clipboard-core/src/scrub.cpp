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

namespace {

// Pages one vacuum step moves or cuts off: each moved page also rewrites the page that points
// to it, so a step writes a few hundred kilobytes at most.
constexpr std::string_view kVacuumStep = "PRAGMA incremental_vacuum(32)";

bool incremental(sqlite::Connection& db) {
  auto st = db.prepare("PRAGMA auto_vacuum");
  return st.step() && st.column_int(0) == 2;
}

std::int64_t free_pages(sqlite::Connection& db) {
  auto st = db.cached("PRAGMA freelist_count");
  return st->step() ? st->column_int(0) : 0;
}

// Gives up some free pages, or all of them; false when there was none to give up.
bool vacuum(sqlite::Connection& db, bool all) {
  if (!incremental(db) || free_pages(db) == 0) return false;
  // The pragma answers a row per page; stepping it to the end does the work.
  auto st = db.prepare(all ? "PRAGMA incremental_vacuum" : kVacuumStep);
  while (st.step()) {
  }
  return true;
}

}  // namespace

void set_delete_mode(sqlite::Connection& db) {
  db.exec(incremental(db) ? "PRAGMA secure_delete = FAST" : "PRAGMA secure_delete = ON");
}

void mark(sqlite::Connection& db) {
  db.cached("UPDATE scrub_pending SET pending = pending + 1")->run();
  if (db.changes() == 0) db.cached("INSERT INTO scrub_pending (pending) VALUES (1)")->run();
}

bool pending(sqlite::Connection& db) {
  return db.cached("SELECT 1 FROM scrub_pending LIMIT 1")->step();
}

void run(sqlite::Connection& db) {
  const bool merge = pending(db);
  if (merge) {
    sqlite::Transaction tx(db);
    db.exec("INSERT INTO items_fts(items_fts) VALUES ('optimize'); DELETE FROM scrub_pending");
    tx.commit();
  }
  vacuum(db, true);
  // Also with nothing else to do: a crash between the last step and the reset leaves removed
  // text in the log and in pages the log has replaced.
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
    return vacuum(db, false);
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
      return true;  // the free pages the merge left come next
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
