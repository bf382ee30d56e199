// Fuzzy matching of a short query against a text, for the history search's fallback.
//
// The query's characters must occur in the text in order, not necessarily next to each other.
// Comparison ignores case (full Unicode lowercase mapping of both sides); white space in the
// query is not looked for, so "foo bar" is matched as "foobar". A match is scored: positions that
// start a word (after a non-alphanumeric character, or a lower-to-upper camel hump) earn more
// than others, runs of adjacent positions earn extra, gaps and a late first position cost
// points, the query found whole as a substring earns a bonus, and long texts lose a little.
//
// Positions count characters (Unicode scalar values) of the unchanged text, not bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace clipboard_core {

struct FuzzyMatch {
  // One index per non-white-space query character, strictly increasing. Empty for an empty
  // query and for texts judged by the plain substring test (see fuzzy_match).
  std::vector<std::size_t> positions;
  std::int32_t score = 0;
};

namespace fuzzy {

inline constexpr int kWordStartBonus = 18;
inline constexpr int kPlainBonus = 4;
inline constexpr int kAdjacentBonus = 12;
inline constexpr int kMaxGapPenalty = 8;             // one point per skipped character
inline constexpr int kMaxLeadPenalty = 10;           // one point per character before the first
inline constexpr std::size_t kWordStartWindow = 13;  // a word start this close beats the first hit
inline constexpr int kPrefixBonus = 60;              // the text begins with the query
inline constexpr int kWordPrefixBonus = 40;          // a space followed by the query occurs
inline constexpr int kSubstringBonus = 10;           // the query occurs anywhere
inline constexpr std::size_t kLengthPenaltyStep = 16;  // one point per 16 characters of text
inline constexpr int kMaxLengthPenalty = 10;
// Score of a text whose lowercase form has a different number of characters; such texts are
// only tested for containing the lowercased query.
inline constexpr int kSimpleMatchScore = 10;

}  // namespace fuzzy

// Matches `query` against `text`. No match gives nullopt. A query that is empty or white space
// only matches every text with score 0 and no positions. Thread-safe; work is linear in the
// length of the text.
std::optional<FuzzyMatch> fuzzy_match(std::string_view query, std::string_view text);

}  // namespace clipboard_core
