// The substring test of a search word, as `value LIKE '%word%' ESCAPE '\'` (with "%", "_" and
// "\" of the word escaped) answers it in this SQLite, without LIKE's general pattern matcher:
// ASCII letters match in either case, every other character only itself, and a text is read up
// to its first NUL character. Texts that are well-formed UTF-8 are searched byte by byte; any
// other is read character by character the way SQLite reads it, so the answers agree on every
// text.
#pragma once

#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace clipboard_core::contains {

// Whether `value` holds `word` by the rules above, read whole: callers cut `value` at its first
// NUL character, as LIKE reads it. `word` may not hold one (a word with one is left to LIKE).
bool like_contains(std::string_view value, std::string_view word);

// Whether the value in `column` of the row `st` stands on holds `word`, as vorlix_contains
// answers for it, a NULL holding nothing. For a search that tests rows itself.
bool column_contains(sqlite3_stmt* st, int column, std::string_view word);

// Registers the SQL function vorlix_contains(value, word) on `db`: 1 or 0 by like_contains for a
// text or number `value`, NULL when either is NULL, and for a blob what LIKE answers here (LIKE
// matches no blob when SQLite is built so). A word holding a NUL character is an error. False
// when SQLite refused the function.
bool register_function(sqlite3* db);

}  // namespace clipboard_core::contains
