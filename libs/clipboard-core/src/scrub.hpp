// Removed content leaving the disk: SQLite's secure_delete zeroes it in the database file, but
// older copies stay in the write-ahead log until the log is reset, and the full-text index keeps
// a removed row's trigrams in older segments, marked deleted, until they are merged.
//
// Every removal or text change therefore notes, in its own transaction, that the index needs
// rewriting; resets the log once it has committed; and leaves the rewrite, which takes about a
// second per 100,000 entries, to Store::scrub. The note survives a crash, so a later scrub (at
// the latest the next Store::open) still finishes the job.
#pragma once

#include <string_view>

namespace clipboard_core::sqlite {
class Connection;
}

namespace clipboard_core::scrub {

// Creates the one-row table of the note when it is missing.
void ensure(sqlite::Connection& db);

// Notes that the full-text index holds removed text. Cheap; runs inside the caller's transaction.
void mark(sqlite::Connection& db);

// Whether a note is waiting.
bool pending(sqlite::Connection& db);

// Merges every segment of the full-text index into one, dropping removed rows' trigrams, clears
// the note in the same transaction, and resets the log. Does nothing without a note.
void run(sqlite::Connection& db);

// Copies the write-ahead log into the database file and truncates it to nothing. Runs after a
// commit, so a failure is only reported on standard error, with `what` saying after what.
void reset_log(sqlite::Connection& db, std::string_view what);

}  // namespace clipboard_core::scrub
