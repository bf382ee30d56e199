#include "scrub.hpp"

#include <cstdio>
#include <string>

#include "clipboard_core/error.hpp"
#include "clipboard_core/sqlite.hpp"

namespace clipboard_core::scrub {

void ensure(sqlite::Connection& db) {
  db.exec("CREATE TABLE IF NOT EXISTS scrub_pending (pending INTEGER NOT NULL)");
}

void mark(sqlite::Connection& db) {
  db.cached(
        "INSERT INTO scrub_pending (pending) SELECT 1 WHERE NOT EXISTS "
        "(SELECT 1 FROM scrub_pending)")
      ->run();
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
