// Removed content leaving the disk: SQLite's secure_delete zeroes it in the database file, but
// older copies stay in the write-ahead log until the log is reset, and the full-text index keeps
// a removed row's trigrams in older segments, marked deleted, until they are merged.
//
// Zeroing every freed page inside the removal makes removing a text of megabytes write
// megabytes while it holds the store. A database in incremental auto-vacuum mode (every new one)
// therefore zeroes only the b-tree pages a removal writes anyway (secure_delete FAST) and leaves
// whole freed pages, such as a long text's overflow pages, on the free list; the scrub then
// gives them up in short steps of SQLite's incremental vacuum, which moves the file's last pages
// into the free ones and cuts the file there, so no free page is left to hold anything. A free
// page is work whatever freed it, so a crash at any point leaves nothing undone: the next scrub
// or open gives up every free page there is.
//
// Every removal or text change therefore notes, in its own transaction, that the index needs
// rewriting, and leaves the rewrite, which takes about a second per 100,000 entries, and the
// log's reset to Store::scrub (or to its steps, for callers that must not hold the store that
// long). The note survives a crash, so a later scrub (at the latest the next Store::open) still
// finishes the job.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace clipboard_core::sqlite {
class Connection;
}

namespace clipboard_core::scrub {

// Creates the one-row table of the note when it is missing.
void ensure(sqlite::Connection& db);

// Sets secure_delete for the database's mode: FAST when it is in incremental auto-vacuum mode,
// whose scrub gives up the free pages, else ON. Call on every connection that writes, and again
// after a VACUUM, which may change the mode.
void set_delete_mode(sqlite::Connection& db);

// Notes that the full-text index holds removed text. Cheap; runs inside the caller's transaction.
// Each note counts up, so a rewrite can tell whether another removal came while it ran.
void mark(sqlite::Connection& db);

// Whether a note is waiting.
bool pending(sqlite::Connection& db);

// Merges every segment of the full-text index into one, dropping removed rows' trigrams, clears
// the note in the same transaction, gives up every free page, and resets the log.
void run(sqlite::Connection& db);

// The same merge a few pages at a time, each step its own transaction: true while work remains.
// `started` is the note under which the running merge began (nothing before the first step); a
// merge that ends under a newer note starts once more, as the newer removal's trigrams may lie
// outside it. Once the merge is complete, each step gives up a few free pages instead, until none
// is left. Does not reset the log.
bool step(sqlite::Connection& db, std::optional<std::int64_t>& started);

// Copies the write-ahead log into the database file and truncates it to nothing. Runs after a
// commit, so a failure is only reported on standard error, with `what` saying after what.
void reset_log(sqlite::Connection& db, std::string_view what);

}  // namespace clipboard_core::scrub
