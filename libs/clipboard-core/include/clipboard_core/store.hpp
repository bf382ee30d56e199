// The history database: one SQLite connection that every store operation runs on.
//
// A Store is used by one thread at a time (the application keeps it behind a mutex). No
// transaction is held open between two calls. The operations are spread over src/store*.cpp
// by job; all of them are members of this class and reach the connection through db_.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clipboard_core/collection.hpp"
#include "clipboard_core/deleted.hpp"
#include "clipboard_core/error.hpp"
#include "clipboard_core/model.hpp"
#include "clipboard_core/query.hpp"
#include "clipboard_core/snippet.hpp"

namespace clipboard_core {

namespace sqlite {
class Connection;
class Statement;
}  // namespace sqlite

// The answer of Store::save_capture.
struct SaveOutcome {
  enum class Kind {
    Inserted,  // a new row was added; id is the new row's
    Existing,  // an entry with the same capture hash was marked used; id is that entry's
    Empty,     // nothing to save; the database was not touched; id is 0
  };
  Kind kind = Kind::Empty;
  std::int64_t id = 0;

  static SaveOutcome inserted(std::int64_t id) { return {Kind::Inserted, id}; }
  static SaveOutcome existing(std::int64_t id) { return {Kind::Existing, id}; }
  static SaveOutcome empty() { return {Kind::Empty, 0}; }
  // The id of the entry that now holds the content; nothing for Empty.
  std::optional<std::int64_t> item_id() const {
    return kind == Kind::Empty ? std::nullopt : std::optional<std::int64_t>(id);
  }
  bool operator==(const SaveOutcome&) const = default;
};

// The twenty columns every read of entries selects, in the order item_from_row maps them. The
// light form, for lists, sends NULL for the two large texts but still tells whether HTML exists.
inline constexpr std::string_view ITEM_COLUMNS =
    "id, kind, created_at, used_at, title, preview, text, html, html IS NOT NULL, files, "
    "image_path, thumb_path, width, height, bytes, image_hash, source_app, char_count, pinned, "
    "favorite";
inline constexpr std::string_view ITEM_COLUMNS_LIGHT =
    "id, kind, created_at, used_at, title, preview, NULL, NULL, html IS NOT NULL, files, "
    "image_path, thumb_path, width, height, bytes, image_hash, source_app, char_count, pinned, "
    "favorite";

// Maps the current row of a statement selecting ITEM_COLUMNS (or the light form) to an entry
// with an empty `collections`. Strict about storage types: NULL or text in a required integer
// column, or a width or height outside 32 bits, throws StoreError::db. Lenient in two places: an
// unknown kind reads as "text", and a `files` text that is not a JSON array of strings reads as
// no files. Text is repaired to valid UTF-8 on the way out; image paths are kept as stored.
ClipItem item_from_row(const sqlite::Statement& row);

// 32 lower-case hex digits: the first 16 bytes of SHA-256 over the kind's name, a zero byte and
// the content (the text as captured; for images the image hash; for files every path followed
// by a zero byte). HTML and source application do not enter it.
std::string capture_hash(ClipKind kind, const Capture& capture);

// How a search reads the history, for tests that compare the ways: as the store chooses; the
// index's candidates put in list order by looking each up, by walking the list order, or by
// walking a few rows and looking up the rest; every candidate tested and the matches sorted; or
// a scan in list order wherever no word is absent from the index. Process-wide.
enum class SearchPlan {
  Chosen,
  CandidatesLookedUp,
  CandidatesWalked,
  CandidatesWalkedBriefly,
  CandidatesTested,
  Scan
};
void set_search_plan_for_testing(SearchPlan plan);

namespace search_index {
class WindowRows;
}

// The answer of Store::statistics.
struct StoreStatistics {
  std::int64_t items = 0;
  std::int64_t images = 0;       // entries of kind image
  std::int64_t image_bytes = 0;  // the sum of every entry's bytes
  bool operator==(const StoreStatistics&) const = default;
};

// Tests and benchmarks that look at rows or seed them the way no caller of the program may; it
// is defined in clipboard_core/test_access.hpp, which only they can include.
struct StoreTestAccess;

// Whose turn it is to search: each search takes a turn, and taking one ends the turns before it.
// Shared between threads; take() needs no lock of the store.
class SearchTurns {
 public:
  std::uint64_t take() { return latest_.fetch_add(1, std::memory_order_relaxed) + 1; }
  // Takes `turn` when it is later than every turn taken so far, for callers that number their
  // searches in the order they were asked for, whichever thread starts first.
  void take(std::uint64_t turn) {
    std::uint64_t seen = latest_.load(std::memory_order_relaxed);
    while (seen < turn && !latest_.compare_exchange_weak(seen, turn, std::memory_order_relaxed)) {
    }
  }
  bool superseded(std::uint64_t turn) const {
    return latest_.load(std::memory_order_relaxed) != turn;
  }

 private:
  std::atomic<std::uint64_t> latest_{0};
};

// The entries a pass of retention in batches found beyond the item limit, each with the use time
// it had then; the batches remove them from the back.
struct RetentionQueue {
  struct Entry {
    std::int64_t id;
    std::int64_t used_at;
  };
  std::uint32_t item_limit = 0;
  std::vector<Entry> entries;
};

class Store {
 public:
  // Opens or creates the database at `path` (the folder must exist) and creates the schema on a
  // new file. The file is readable by its owner only, and so are SQLite's -wal and -shm files
  // beside it, whatever the umask: a new file is created so, an existing one that others may
  // read is tightened to 0600. Fails with StoreError::db, e.g. "database error: file is not a
  // database".
  static Store open(const std::string& path);

  Store(Store&&) noexcept;
  Store& operator=(Store&&) noexcept;
  ~Store();

  // A read-only connection to the same file, for reads that must not wait while this store
  // writes: in write-ahead-log mode a reader sees the last commit and never waits for a writer,
  // so it needs no lock shared with this store. Its write operations fail with StoreError::db.
  // Nothing for a database without a file (in memory).
  std::optional<Store> open_reader() const;
  // Another read-write connection to the same file, for upkeep that must not hold this store
  // while it runs: checkpoint() on it copies the write-ahead log while this store goes on
  // writing. Nothing for a database without a file.
  std::optional<Store> open_peer() const;

  // ---- saving and editing (store_save.cpp) ----

  // Adds the capture, or marks the identical entry (same capture hash) used and takes the
  // capture's source application when it has one. Empty when there is no non-blank text, no
  // image and no files; HTML alone is nothing to save.
  SaveOutcome save_capture(const Capture& capture);
  // Saves a text of the program's own; the id of the new or identical entry. Invalid
  // "empty text" for a blank text.
  std::int64_t add_text(std::string_view text, std::string_view source_app);
  // Replaces an entry's text (and drops its HTML), reclassifying it. Invalid "only text entries
  // can be edited" for images and file lists; Invalid "identical entry already exists (#{id})"
  // when another entry has the same content; NotFound.
  void update_text(std::int64_t id, std::string_view text);
  // One entry with its text, HTML and collection ids; NotFound.
  ClipItem get(std::int64_t id) const;
  // Marks an entry used now. An unknown id changes nothing and is no error.
  void touch(std::int64_t id);

  // ---- the write-ahead log (store.cpp) ----

  // Commits leave their pages in the write-ahead log. Copying them into the database costs tens
  // of milliseconds once megabytes have gathered, so the program does it at an idle moment:
  // checkpoint_due() tells when the log holds kCheckpointPages pages or more, checkpoint() copies
  // what no reader still needs (a passive checkpoint). When nobody does, the commit that takes
  // the log past kForcedCheckpointPages copies it, so the log stays bounded.
  static constexpr int kCheckpointPages = 1000;
  static constexpr int kForcedCheckpointPages = 16384;
  bool checkpoint_due() const;
  void checkpoint();

  // ---- settings values, statistics, upkeep (store_settings.cpp) ----

  // The settings table keeps the application's values as texts by key (compared exactly, case
  // included); the store does not read them. The value under `key`, or nothing.
  std::optional<std::string> setting(std::string_view key) const;
  // Writes `value` under `key`, replacing the old one; answers the rows written (1).
  std::int64_t set_setting(std::string_view key, std::string_view value);
  // Replaces the value under `key` in one transaction. When a value was there and `keep_old`
  // says so, it is first copied under the first key of `aside`, "{aside}-2", "{aside}-3"… that
  // no row holds; answers that key, or nothing when no value was kept.
  std::optional<std::string> replace_setting(
      std::string_view key, std::string_view value,
      const std::function<bool(std::string_view old)>& keep_old, std::string_view aside);

  // How many entries, how many of them images, and their bytes (StoreStatistics).
  StoreStatistics statistics() const;
  // Rebuilds the database file without its free pages (SQLite's VACUUM), so a cleared history
  // gives its space back. Fails with StoreError::db, e.g. while another statement runs.
  void vacuum();

  // Listing, flags, deletion, retention, collections, snippets are declared below.

  // ---- listing and search (store_list.cpp) ----

  // One page of entries in their light form (no text, no HTML), each with its collection ids.
  // Every word of the query (the first 8; split at white space) must occur in the text, title,
  // file paths, source application or preview, ignoring ASCII case only; "%", "_" and "\" match
  // themselves. Order: pinned first, then last use, newest first; a collection's own order when
  // one is given. When a search finds nothing on the first page outside a collection, the newest
  // 3000 entries (of the kind) are scored fuzzily on title and preview instead, those above 20
  // best first. A word too long for the database's pattern limit fails with StoreError::db.
  std::vector<ClipItem> list(const ListQuery& query) const;
  // The same, stopping early once a turn newer than `turn` was taken from search_turns(): it then
  // fails with StoreError::db "interrupted", so a search for what was typed last never waits
  // long for one that nobody wants any more.
  std::vector<ClipItem> list(const ListQuery& query, std::uint64_t turn) const;
  std::shared_ptr<SearchTurns> search_turns() const { return search_turns_; }

  // ---- flags, deletion and retention (store_items.cpp) ----
  // Pinned entries, favourites and entries in a collection are "saved": retention and clearing
  // with keep_saved never remove them. Every removal is one transaction.

  // NotFound for an unknown id. The last-use time does not change.
  void set_pinned(std::int64_t id, bool on);
  void set_favorite(std::int64_t id, bool on);
  // Stores the title trimmed; absent or blank removes it. NotFound for an unknown id.
  void set_title(std::int64_t id, const std::optional<std::string>& title);
  //
  // Removed text leaves the disk once scrub() (or its steps) has run after the removal:
  // secure_delete zeroes it in the pages the removal writes to the write-ahead log; the scrub
  // rewrites the full-text index, whose older segments still hold removed rows' trigrams, gives
  // up the pages the removal freed whole (see scrub.hpp), copies the log over the database file
  // and truncates it. The removal itself does none of it, so it holds the store only as long as
  // its own transaction.

  // Removes the entries in the given order; unknown and repeated ids are skipped.
  DeletedItems delete_items(const std::vector<std::int64_t>& ids);
  // Removes every entry, or every unsaved one. Collections stay (emptied when not keep_saved).
  DeletedItems clear(bool keep_saved);
  // Removes unsaved entries last used more than `day_limit` days ago (0: no age limit), then all
  // but the `item_limit` most recently used unsaved ones (0: no count limit).
  DeletedItems enforce_retention(std::uint32_t item_limit, std::uint32_t day_limit);
  // The same, removing no more than `at_most` entries (at least 1), the least recently used
  // first: a caller that must not hold the store long calls it until it removes fewer. The
  // entries beyond the item limit are listed once for such a pass, not in every call.
  DeletedItems enforce_retention(std::uint32_t item_limit, std::uint32_t day_limit,
                                 std::uint32_t at_most);
  // Image and thumbnail paths of all entries with an image, so unreferenced files can be swept.
  std::vector<std::string> referenced_files() const;
  // Whether a removal or text update since the last scrub left trigrams in the full-text index.
  bool scrub_pending() const;
  // Rewrites the full-text index into one segment when scrub_pending(), so no trigram of
  // removed text remains, then truncates the write-ahead log. About a second per 100,000
  // entries: callers run it off the main thread, soon after the removal. open() runs one that a
  // crash left pending.
  void scrub();
  // The same rewrite in steps of a millisecond or two, each its own transaction, so the store is
  // held only for one step at a time: true while steps remain. The log is left to reset_log().
  bool scrub_step();
  // Copies the write-ahead log into the database file and truncates it. Quick once a peer's
  // checkpoint() has copied the log (see open_peer); a failure goes to standard error.
  void reset_log();

  // ---- collections (store_collections.cpp) ----

  // Ordered by position, then creation time, each with up to four thumbnails and its kinds.
  std::vector<Collection> collections() const;
  // Invalid "name must not be empty" for a blank name; the name is stored trimmed, icon and
  // color as given. The new collection comes last.
  std::int64_t create_collection(std::string_view name, std::string_view icon,
                                 std::string_view color);
  // Same name rule as create_collection; NotFound for an unknown id.
  void update_collection(std::int64_t id, std::string_view name, std::string_view icon,
                         std::string_view color);
  // Appends the entries after the collection's last position, in the given order; members
  // already present are skipped but still advance the position. Returns how many were added.
  // An unknown entry or collection fails with StoreError::db and adds nothing.
  std::uint64_t add_to_collection(std::int64_t collection_id,
                                  const std::vector<std::int64_t>& item_ids);
  // Gives the listed members positions 0, 1, 2 …; unlisted members keep theirs, non-members
  // are ignored.
  void reorder_collection(std::int64_t collection_id, const std::vector<std::int64_t>& item_ids);
  // Non-members are ignored; the remaining members keep their positions.
  void remove_from_collection(std::int64_t collection_id,
                              const std::vector<std::int64_t>& item_ids);
  // The entries stay in the history. An unknown id is no error.
  void delete_collection(std::int64_t id);

  // ---- snippets (store_snippets.cpp) ----

  // Favourites first, then by category (byte order), then by title ignoring ASCII case.
  std::vector<Snippet> snippets() const;
  // Inserts (id 0) or updates the snippet; returns its id. Title and category are stored
  // trimmed; the times come from the clock, never from the argument. Invalid "title must not be
  // empty"; NotFound when no snippet has a non-zero id.
  std::int64_t save_snippet(const Snippet& snippet);
  // An unknown id is no error.
  void delete_snippet(std::int64_t id);

 private:
  friend struct StoreTestAccess;

  explicit Store(std::unique_ptr<sqlite::Connection> db);

  // Collection ids of one entry, in the order the database returns them.
  std::vector<std::int64_t> collection_ids(std::int64_t item_id) const;

  // Pages in the write-ahead log after the last commit, kept by the connection's commit hook;
  // declared first so that it outlives the connection.
  std::unique_ptr<int> wal_pages_;
  std::unique_ptr<sqlite::Connection> db_;
  // What searches learnt of the index, for the searches after them.
  std::unique_ptr<search_index::WindowRows> window_rows_;
  std::shared_ptr<SearchTurns> search_turns_ = std::make_shared<SearchTurns>();
  // The note under which the running stepwise rewrite began (scrub_step).
  std::optional<std::int64_t> scrub_started_;
  RetentionQueue retention_queue_;
};

}  // namespace clipboard_core
