#include "clipboard_core/fuzzy.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "foundation/unicode.hpp"
#include "foundation/utf8.hpp"

namespace clipboard_core {
namespace {

namespace utf8 = foundation::utf8;

using Positions = std::vector<std::size_t>;

struct Example {
  const char* query;
  const char* text;
  Positions positions;
  int score;
};

TEST(FuzzyMatch, ScoresAndPositions) {
  const Example examples[] = {
      // word start, then a plain position after a gap of 3
      {"cb", "clipboard", {0, 4}, 19},
      // camel hump: the capital H after a small letter starts a word
      {"gh", "GitHub", {0, 3}, 34},
      // an untitled item: the space before the preview; a space followed by the query
      {"clip", " clipboard manager", {1, 2, 3, 4}, 104},
      {"abc", "a b c", {0, 2, 4}, 52},
      // white space in the query is not looked for, but the bonus needs it
      {"ab cd", "abcd", {0, 1, 2, 3}, 66},
      {"ab cd", "xx ab cd", {3, 4, 6, 7}, 104},
      // the query is trimmed and lowercased
      {"  CB\t", "clipboard", {0, 4}, 19},
      // the text begins with the query
      {"clip", "clipboard", {0, 1, 2, 3}, 126},
      // a word start within the window beats the first candidate ...
      {"b", "ab_b", {3}, 25},
      {"b", "abxxxxxxxxxx_b", {13}, 18},
      // ... one just outside it does not
      {"b", "abxxxxxxxxxxx_b", {1}, 13},
      // a run is never broken for a word start
      {"ab", "ab b", {0, 1}, 94},
      // jumping to the word start uses up the second a: the greedy placement is taken
      {"aa", "xa_a", {1, 3}, 20},
      // positions count characters, not bytes
      {"b", "ééa b", {4}, 54},
      // a camel hump between non-ASCII letters
      {"gü", "gutÜber", {0, 3}, 34},
      // the text's lowercase form uses the final sigma at the end of a word
      {"ος", "ΟΔΟΣ", {0, 3}, 30},
      {"σ", "ΟΣΟ", {1}, 13},
  };
  for (const Example& e : examples) {
    SCOPED_TRACE(std::string(e.query) + " / " + e.text);
    auto m = fuzzy_match(e.query, e.text);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->positions, e.positions);
    EXPECT_EQ(m->score, e.score);
  }
}

TEST(FuzzyMatch, NoMatch) {
  const std::pair<const char*, const char*> cases[] = {
      {"xyz", "clipboard"},
      {"bc", "cb"},  // order matters
      {"clipboards", "clipboard"},
      {"é", "e"},     // no folding of accents
      {"σ", "ΟΔΟΣ"},  // final sigma is a different character
      {"x", ""},
  };
  for (const auto& [query, text] : cases) {
    EXPECT_FALSE(fuzzy_match(query, text).has_value()) << query << " / " << text;
  }
}

TEST(FuzzyMatch, EmptyQueryMatchesEverything) {
  for (const char* query : {"", "   ", "\t\n", "\u3000"}) {
    for (const char* text : {"", "anything", "İstanbul"}) {
      auto m = fuzzy_match(query, text);
      ASSERT_TRUE(m.has_value());
      EXPECT_TRUE(m->positions.empty());
      EXPECT_EQ(m->score, 0);
    }
  }
}

TEST(FuzzyMatch, LengthPenaltyIsOnePointPer16CharactersUpTo10) {
  const std::string base = "clipboard";  // "cb" scores 19 here
  const std::pair<std::size_t, int> cases[] = {{15, 19}, {16, 18}, {31, 18},
                                               {32, 17}, {160, 9}, {5000, 9}};
  for (const auto& [length, score] : cases) {
    std::string text = base + std::string(length - base.size(), '.');
    auto m = fuzzy_match("cb", text);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->score, score) << length;
  }
}

// İ lowercases to two characters, so positions would not line up: only a plain substring test
// of the lowercased, untrimmed query is made.
TEST(FuzzyMatch, TextWhoseLowercaseChangesLengthUsesSubstringTest) {
  auto m = fuzzy_match("STAN", "İstanbul");
  ASSERT_TRUE(m.has_value());
  EXPECT_TRUE(m->positions.empty());
  EXPECT_EQ(m->score, 10);

  EXPECT_FALSE(fuzzy_match("stn", "İstanbul").has_value());       // in order, but not a substring
  EXPECT_FALSE(fuzzy_match("stan ", "İstanbul").has_value());     // not trimmed for this test
  EXPECT_TRUE(fuzzy_match("i\u0307st", "İstanbul").has_value());  // the mapped form itself
}

TEST(FuzzyMatch, RepeatedQueriesGiveTheSameAnswer) {
  // Per-thread preparation of the query must not leak into the next call.
  auto first = fuzzy_match("cb", "clipboard");
  auto other = fuzzy_match("GH", "GitHub");
  auto again = fuzzy_match("cb", "clipboard");
  ASSERT_TRUE(first && other && again);
  EXPECT_EQ(first->positions, again->positions);
  EXPECT_EQ(first->score, again->score);
  EXPECT_EQ(other->positions, (Positions{0, 3}));
}

// ---- against a literal transcription of the placement rules --------------------------------

std::vector<char32_t> chars_of(std::string_view s) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < s.size();) out.push_back(utf8::next(s, i));
  return out;
}

char32_t lower_char(char32_t c) {
  std::string one;
  utf8::append(one, c);
  auto lower = chars_of(foundation::unicode::to_lower(one));
  return lower.size() == 1 ? lower[0] : c;
}

bool is_alnum(char32_t c) {
  return foundation::unicode::is_alphabetic(c) || foundation::unicode::is_numeric(c);
}

bool reference_word_start(const std::vector<char32_t>& text, std::size_t j) {
  if (j == 0) return true;
  return !is_alnum(text[j - 1]) || (foundation::unicode::is_lowercase(text[j - 1]) &&
                                    foundation::unicode::is_uppercase(text[j]));
}

// The walk as described, without any shortcut: it always runs on to a word start or the end.
std::optional<Positions> reference_positions(const std::vector<char32_t>& query,
                                             const std::vector<char32_t>& text,
                                             const std::vector<char32_t>& lower, bool prefer) {
  Positions out;
  std::size_t s = 0;
  for (char32_t c : query) {
    if (s >= text.size()) return std::nullopt;
    std::optional<std::size_t> first, chosen;
    for (std::size_t j = s; j < lower.size(); ++j) {
      if (lower[j] != c) continue;
      if (!first) first = j;
      if (!prefer) break;
      if (!out.empty() && j == out.back() + 1) {
        chosen = j;
        break;
      }
      if (reference_word_start(text, j)) {
        chosen = j - *first < 13 ? j : *first;
        break;
      }
    }
    if (!chosen) chosen = first;
    if (!chosen) return std::nullopt;
    out.push_back(*chosen);
    s = *chosen + 1;
  }
  return out;
}

// The score as described, from the positions and the lowercase characters.
int reference_score(const Positions& p, const std::vector<char32_t>& text,
                    const std::u32string& lower, const std::u32string& query) {
  int score = 0;
  for (std::size_t k = 0; k < p.size(); ++k) {
    score += reference_word_start(text, p[k]) ? 18 : 4;
    if (k == 0) {
      score -= static_cast<int>(std::min<std::size_t>(p[0], 10));
    } else if (p[k] == p[k - 1] + 1) {
      score += 12;
    } else {
      score -= static_cast<int>(std::min<std::size_t>(p[k] - p[k - 1] - 1, 8));
    }
  }
  if (lower.starts_with(query)) {
    score += 60;
  } else if (lower.find(U" " + query) != std::u32string::npos) {
    score += 40;
  } else if (lower.find(query) != std::u32string::npos) {
    score += 10;
  }
  return score - static_cast<int>(std::min<std::size_t>(text.size() / 16, 10));
}

TEST(FuzzyMatch, AgreesWithTheRulesOnGeneratedTexts) {
  // Letters of both cases, separators, and non-ASCII letters that keep their length when
  // lowercased. The ASCII-only alphabet gives longer texts and bytes whose bit 5 differs from a
  // letter's only by case ('@' and '`', '[' and '{'). Half of the queries are cut from the text,
  // so that the substring bonuses occur; repeated letters exercise partial matches.
  const std::vector<std::vector<std::string>> alphabets = {
      {"a", "b", "c", "A", "B", "C", " ", "_", "-", "1", "é", "É", "ß", "Ж", "ж"},
      {"a", "b", "c", "A", "B", "C", " ", "_", "1", "@", "`", "[", "{"},
  };
  std::mt19937 rng(12345);
  int matched = 0;
  int with_bonus = 0;
  for (int round = 0; round < 6000; ++round) {
    const auto& alphabet = alphabets[round % 2];
    std::vector<std::string> text_chars_utf8;
    const std::size_t length = rng() % (round % 2 ? 100 : 60);
    for (std::size_t i = 0; i < length; ++i) {
      text_chars_utf8.push_back(alphabet[rng() % alphabet.size()]);
    }
    std::string text;
    for (const auto& c : text_chars_utf8) text += c;
    std::string query;
    const std::size_t query_length = 1 + rng() % 5;
    if (rng() % 2 && length >= query_length) {
      const std::size_t from = rng() % (length - query_length + 1);
      for (std::size_t i = from; i < from + query_length; ++i) query += text_chars_utf8[i];
    } else {
      for (std::size_t i = 0; i < query_length; ++i) query += alphabet[rng() % alphabet.size()];
    }
    SCOPED_TRACE(query + " / " + text);

    const auto text_chars = chars_of(text);
    std::vector<char32_t> lower;
    for (char32_t c : text_chars) lower.push_back(lower_char(c));
    const auto normalised = chars_of(foundation::unicode::to_lower(utf8::trim(query)));
    std::vector<char32_t> query_chars;
    for (char32_t c : normalised) {
      if (!utf8::is_white_space(c)) query_chars.push_back(c);
    }
    if (query_chars.empty()) continue;

    auto expected = reference_positions(query_chars, text_chars, lower, true);
    if (!expected) expected = reference_positions(query_chars, text_chars, lower, false);
    auto m = fuzzy_match(query, text);
    ASSERT_EQ(m.has_value(), expected.has_value());
    if (!m) continue;
    ++matched;
    EXPECT_EQ(m->positions, *expected);
    const std::u32string lower_text(lower.begin(), lower.end());
    const std::u32string query_text(normalised.begin(), normalised.end());
    EXPECT_EQ(m->score, reference_score(*expected, text_chars, lower_text, query_text));
    with_bonus += lower_text.find(query_text) != std::u32string::npos;
    // The invariants callers rely on.
    ASSERT_EQ(m->positions.size(), query_chars.size());
    for (std::size_t k = 0; k < m->positions.size(); ++k) {
      if (k > 0) {
        EXPECT_LT(m->positions[k - 1], m->positions[k]);
      }
      EXPECT_EQ(lower_char(text_chars[m->positions[k]]), query_chars[k]);
    }
  }
  // The generator must exercise matching and the bonuses.
  EXPECT_GT(matched, 1500);
  EXPECT_GT(with_bonus, 1000);
}

}  // namespace
}  // namespace clipboard_core
