// The indexes behind fast listing, kept beside the history schema without changing its version:
// indexes in list order (all entries, by kind, favourites), one in collection order, one over
// image paths, and a trigram full-text index over the five searched columns that narrows a
// substring search before the exact LIKE test decides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace clipboard_core::sqlite {
class Connection;
}

namespace clipboard_core::search_index {

// The most characters of a column of a row that the full-text index holds. Rows with a longer
// value are left out of it, found through idx_items_unindexed and always tested with LIKE, so no
// match is lost; the cap keeps a huge capture from costing seconds and megabytes of index.
inline constexpr int kIndexedChars = 65536;

// SQL condition for the rows whose values the full-text index holds only in part.
const std::string& unindexed_rows();

// Creates whatever of the above is missing, and fills a new full-text index from the rows
// already stored, in one transaction. Does nothing when the items table is missing.
void ensure(sqlite::Connection& db);

// Runs `remove`, which deletes rows of items, without telling the full-text index about each
// row, then empties the index and fills it again from the remaining rows: for removals of most
// of the history this is several times faster, and no trigram of a removed entry stays behind
// in an older index segment. Must run inside a transaction, which makes it all or nothing.
void remove_and_rebuild(sqlite::Connection& db, const std::function<void()>& remove);

// The most trigrams a word's query is worth: evenly spread ones of a longer word. Each narrows
// the candidates (a typo made of common pieces has a rare one) for one more list of rows.
inline constexpr std::size_t kMaxTrigrams = 10;

// Makes the per-connection table of the full-text index's terms that short_word_query reads.
// Does nothing when there is no full-text index.
void attach_terms(sqlite::Connection& db);

// An FTS5 query that every row containing `word` (ignoring the case of ASCII letters, as LIKE
// does) matches: up to `max_trigrams` of the word's trigrams, the first and the last among
// them, each with its ASCII letters in either case. Empty when the index cannot narrow the
// search for it: fewer than three characters, a NUL character or invalid UTF-8, which LIKE and
// the tokenizer may read differently.
std::string trigram_query(std::string_view word, std::size_t max_trigrams);
// The parts of that query, one per trigram; each alone is a query every such row matches.
std::vector<std::string> trigram_groups(std::string_view word, std::size_t max_trigrams);

// The same for a word of one or two characters: every index term that begins with it, in any
// ASCII case, looked up in the index's term list. An empty text when no row can hold the word;
// nothing when the index cannot narrow the search (more terms than pay, a NUL character,
// invalid UTF-8, another length).
std::optional<std::string> short_word_query(sqlite::Connection& db, std::string_view word);
// Whether no index term begins with a word of one or two characters in any ASCII case, so no
// indexed row holds it; false when that cannot be told (see short_word_query). Reads one term.
bool short_word_absent(sqlite::Connection& db, std::string_view word);

// The newest rows that index queries (and filters) name, kept between searches: a word typed one
// more character, or a search refined by one more word, asks again about the trigrams the search
// before asked about, and what several name together is a matter of intersecting the lists.
// The lists serve estimates only: they are kept while a few rows are added or changed, and
// forgotten after more.
class WindowRows {
 public:
  using Rows = std::shared_ptr<const std::vector<std::int64_t>>;

  // The rows with an id above `from` (or a little below, see above) that the FTS5 query `match`
  // names, in rowid order.
  Rows named(sqlite::Connection& db, const std::string& match, std::int64_t from);
  // The rows known under `key` for the same `from`, read by `load` (in rowid order) when they
  // are not known yet.
  Rows get(sqlite::Connection& db, const std::string& key, std::int64_t from,
           const std::function<void(std::vector<std::int64_t>&)>& load);

 private:
  std::int64_t changes_ = -1;
  std::int64_t from_ = -1;
  std::size_t kept_ = 0;  // row ids held, over all lists
  std::unordered_map<std::string, Rows> rows_;
};

}  // namespace clipboard_core::search_index
