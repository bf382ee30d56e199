/*
 * Pins down what callers of the regex wrapper can rely on: error messages, captures, Unicode-aware
 * classes, the empty-match rule, replacement templates and callbacks, and escaping. Most tests are
 * tables whose rows compile a pattern and compare plain strings. Two helpers flatten the result of
 * find_all for this, one into matched texts and one into byte spans. The class tests also lean on
 * the utf8 helpers, so a change to the white-space list there shows up here too.
 */
#include "foundation/regex.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/utf8.hpp"

namespace foundation::regex {
namespace {

// The matched texts of find_all, joined by "|".
std::string all_matches(const Regex& re, std::string_view text) {
  // A leading empty match would leave no trace here, because the separator is added only once
  // there is text; patterns that can match nothing are compared by span instead.
  std::string out;
  for (const Match& m : re.find_all(text)) {
    if (!out.empty()) out += '|';
    out += m.str();
  }
  return out;
}

// The spans of find_all as "s-e,s-e".
std::string all_spans(const Regex& re, std::string_view text) {
  // Spans are half-open byte offsets: "1-4" covers bytes 1, 2 and 3 of "baaa".
  std::string out;
  for (const Match& m : re.find_all(text)) {
    if (!out.empty()) out += ',';
    out += std::to_string(m.start()) + "-" + std::to_string(m.end());
  }
  return out;
}

TEST(RegexTest, CompileErrors) {
  const struct {
    std::string pattern;
    std::string reason;  // part of what() after the common prefix
  } cases[] = {
      {"(", "missing )"},
      {"a**", "bad repetition operator"},
      {"[z-a]", "invalid character class range: z-a"},
      {"(?<=a)b", "invalid perl operator"},
      {"\\1", "invalid escape sequence: \\1"},
      {"[a-\\s]", "invalid escape sequence: \\s"},  // quotes the pattern as written
      {"(?<n>a)(?P<n>b)", "duplicate capture group name: n"},
      {"\xFF", "invalid UTF-8"},
      {"a{1001}", "invalid repetition size"},
      {"\\pL{1000}", "pattern too large"},
      {"((((((((((\\d{9}){9}){9}){9}){9}){9}){9}){9}){9}){9})", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    try {
      Regex re(c.pattern);
      // Runs only when the constructor accepted the pattern; it records the failure without
      // throwing, so the remaining rows are still tried.
      ADD_FAILURE() << "compiled";
    } catch (const Error& e) {
      const std::string what = e.what();
      // Searching backwards from position 0 can only match at the start, which makes this a prefix
      // test.
      EXPECT_EQ(what.rfind("invalid regular expression: ", 0), 0u) << what;
      EXPECT_NE(what.find(c.reason), std::string::npos) << what;
    }
  }
}

TEST(RegexTest, GroupsAndSpans) {
  // Groups are numbered by their opening parenthesis: year 1, month 2, the optional "-dd" part 3
  // and the digits inside it 4. The whole match is not counted.
  const Regex re("(?<year>\\d{4})-(?P<month>\\d\\d)(-(\\d\\d))?");
  EXPECT_EQ(re.group_count(), 4u);
  EXPECT_EQ(re.group_index("year"), 1u);
  EXPECT_EQ(re.group_index("month"), 2u);
  EXPECT_EQ(re.group_index("day"), std::nullopt);

  const auto m = re.find("on 2024-03, 2025-01-02");
  ASSERT_TRUE(m);
  // "on " fills bytes 0 to 2 and "2024-03" the next seven, hence 3 to 10.
  EXPECT_EQ(m->start(), 3u);
  EXPECT_EQ(m->end(), 10u);
  EXPECT_EQ(m->str(1), "2024");
  EXPECT_EQ(m->str(2), "03");
  // A comma follows "03", so the optional group took no part. Its text reads as empty, and so does
  // that of group 9, which the pattern does not have.
  EXPECT_FALSE(m->groups[3].matched);
  EXPECT_EQ(m->str(3), "");
  EXPECT_EQ(m->str(9), "");

  // A group that matched the empty text differs from one that did not take part.
  const auto e = Regex("(a*)b").find("b");
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->groups[1].matched);
  EXPECT_EQ(e->groups[1].start, 0u);

  EXPECT_FALSE(re.find("no date"));
  EXPECT_FALSE(re.search("no date"));
  EXPECT_TRUE(re.search("1999-12"));
  // Leftmost-first alternation, as in Perl.
  EXPECT_EQ(Regex("a|ab").find("ab")->str(), "a");
}

TEST(RegexTest, UnicodeSpaceAndDigitClasses) {
  // Double negation has to cancel out: [^\S] takes what \s takes, and [^\D] what \d takes, beyond
  // ASCII as well. U+200B in the first row is no white space and stays unmatched.
  const struct {
    std::string pattern;
    std::string text;
    std::string matches;
  } cases[] = {
      {"\\s", "a\u00A0b\u3000c\u200Bd\u0085e\u2028", "\u00A0|\u3000|\u0085|\u2028"},
      {"\\S+", "ab\u00A0c\u3000", "ab|c"},
      {"\\d+", "x\u06634\u0665y", "\u06634\u0665"},
      {"\\D+", "12ab\u0663", "ab"},
      {"[\\s]+", "a \u00A0b", " \u00A0"},
      {"[^\\s<>]+", "a\u00A0<b>\u2028c", "a|b|c"},
      {"[\\d.]+", "v\u0661.\u0662 x", "\u0661.\u0662"},
      {"[^\\d\\s]+", "a1 b\u0662\u3000c", "a|b|c"},
      {"[^\\S]+", "a \u00A0b", " \u00A0"},
      {"[\\S]+", "a \u00A0b", "a|b"},
      {"[\\D]+", "a\u06631", "a"},
      {"[^\\D]+", "a\u06631", "\u06631"},
      {"[\\s-z]+", "a-z \u3000y", "-z \u3000"},  // "-" after \s is a literal, not a range
      {"[\\S\\s]", "\xC3\xA9", "\xC3\xA9"},
      {"\\Q\\s\\E", "a\\sb c", "\\s"},  // quoted text stays literal
      {"\\\\s", "a\\sb c", "\\s"},      // an escaped backslash is not an escape
      {"[\\\\s]+", "a\\sb c", "\\s"},
      {"(?i)\\s[\\s]", "x \u3000", " \u3000"},
      {"(?i)\\D", "1K", "K"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern + " on " + c.text);
    EXPECT_EQ(all_matches(Regex(c.pattern), c.text), c.matches);
  }
  // Sets the flag through the constructor option, where the rows above use an inline (?i).
  EXPECT_TRUE(Regex("\\s", {.case_insensitive = true}).search("\u205F"));
}

// Every scalar value: \s and its other spellings take exactly the White_Space code points.
TEST(RegexTest, SpaceClassesCoverWhiteSpaceExactly) {
  std::string text;
  std::string spaces;
  std::string others;
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    // Surrogates are no scalar values; utf8::append would write U+FFFD in their place.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    utf8::append(text, cp);
    utf8::append(utf8::is_white_space(cp) ? spaces : others, cp);
  }
  // Deleting the matches must leave the other half byte for byte, so a single code point wrongly
  // taken or missed fails the comparison.
  for (const char* p : {"\\s+", "[\\s]+", "[^\\S]+"}) {
    EXPECT_EQ(Regex(p).replace_all(text, ""), others) << p;
  }
  for (const char* p : {"\\S+", "[\\S]+", "[^\\s]+"}) {
    EXPECT_EQ(Regex(p).replace_all(text, ""), spaces) << p;
  }
}

TEST(RegexTest, FindAllEmptyMatchRule) {
  // An empty match right at the end of the previous match is dropped. In "baaa", a* gives 0-0 and
  // 1-4 but not 4-4; in "baaab" the search moves on past the last "b" and reports 5-5.
  const struct {
    std::string pattern;
    std::string text;
    std::string spans;
  } cases[] = {
      {"a*", "baaa", "0-0,1-4"},
      {"a*", "baaab", "0-0,1-4,5-5"},
      {"", "ab", "0-0,1-1,2-2"},
      {"", "", "0-0"},
      {"", "\xC3\xA9\xE2\x82\xAC", "0-0,2-2,5-5"},  // steps over whole code points
      {"a*", "éaé", "0-0,2-3,5-5"},
      {"x*", "\xF0\x9F\x98\x80", "0-0,4-4"},
      {".*", "abc", "0-3"},
      {"\\b", "ab cd", "0-0,2-2,3-3,5-5"},
      {"^", "ab", "0-0"},  // the text before a restart is context
      {"(?m)^", "a\nb", "0-0,2-2"},
      {"a|", "aba", "0-1,2-3"},
      {"", "\xFFz", "0-0,1-1,2-2"},
      {"z", "x\xFFz", "2-3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern + " on " + testing::PrintToString(c.text));
    EXPECT_EQ(all_spans(Regex(c.pattern), c.text), c.spans);
  }
}

TEST(RegexTest, ReplaceTemplates) {
  // Unknown names and group numbers expand to nothing, even a number too large for 64 bits, while
  // "$$" gives one dollar sign and a "$" that starts no reference stays as written. A bare name
  // runs as far as it can, so "$ws" asks for group "ws" and only "${w}s" puts an "s" after group
  // "w".
  const struct {
    std::string pattern;
    std::string replacement;
    std::string text;
    std::string all;
    std::string first;
  } cases[] = {
      {"(\\d+)", "n${1}x", "a12b3", "an12xbn3x", "an12xb3"},
      {"(\\d+)", "$1x", "a12b3", "ab", "ab3"},  // "$1x" names a group "1x"
      {"(\\d+)", "<$1>", "a12b3", "a<12>b<3>", "a<12>b3"},
      {"(\\d+)", "$01|$0|$2|$99999999999999999999", "a1", "a1|1||", "a1|1||"},
      {"(?<w>[a-z]+)", "[$w]", "ab cd", "[ab] [cd]", "[ab] cd"},
      {"(?<w>[a-z]+)", "[${w}s]", "ab cd", "[abs] [cds]", "[abs] cd"},
      {"(?<w>[a-z]+)", "[$ws]", "ab", "[]", "[]"},
      {"(?<w>[a-z]+)", "${ w }", "ab", "", ""},
      {"x", "$$|$$1|$|$-|${}|a${", "x", "$|$1|$|$-|${}|a${", "$|$1|$|$-|${}|a${"},
      {"(a)|(b)", "[$1$2]", "ab", "[a][b]", "[a]b"},
      {"(a)|(b)", "[$2]", "ab", "[][b]", "[]b"},
      {"é", "$0$0", "éa", "ééa", "ééa"},
      {"", "-", "ab", "-a-b-", "-ab"},
      {"a*", "-", "baaa", "-b-", "-baaa"},
      {".*", "X", "abc", "X", "X"},
      {"z", "X", "abc", "abc", "abc"},
      {"(?i)a", "b", "aA", "bb", "bA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern + " with " + c.replacement + " on " + c.text);
    const Regex re(c.pattern);
    EXPECT_EQ(re.replace_all(c.text, c.replacement), c.all);
    EXPECT_EQ(re.replace_first(c.text, c.replacement), c.first);
  }
}

TEST(RegexTest, ReplaceWithCallback) {
  // The closing digit is not tied to the opening one, since backreferences do not compile, so
  // "<H1>One</h3>" matches too. The lazy (.*?) ends at the first closing tag.
  const Regex heading("(?is)<h([1-6])\\b[^>]*>(.*?)</h[1-6]\\s*>");
  const std::string out =
      heading.replace_all("<h2 id=x> Two\u00A0</h2>x<H1>One</h3>", [](const Match& m) {
        // Group 1 admits only 1 to 6, so the subtraction gives the number of "#" signs: '2' - '0'
        // is 2.
        return "\n" + std::string(m.str(1)[0] - '0', '#') + " " +
               std::string(utf8::trim(m.str(2))) + "\n";
      });
  EXPECT_EQ(out, "\n## Two\nx\n# One\n");

  // The callback sees the same matches as find_all, the empty-match rule included.
  std::vector<std::size_t> starts;
  // The returned text is ignored; what counts is the recorded starts, 0 for the empty match before
  // "b" and 1 for "aaa".
  Regex("a*").replace_all("baaa", [&](const Match& m) {
    starts.push_back(m.start());
    return std::string();
  });
  EXPECT_EQ(starts, (std::vector<std::size_t>{0, 1}));
}

TEST(RegexTest, CaseInsensitiveOptionUsesUnicodeFolding) {
  // Both Σ and the final form ς match the pattern's σ, and capital ẞ matches ß.
  const Regex re("straße|σ|img", {.case_insensitive = true});
  EXPECT_EQ(all_matches(re, "STRAẞE Σ ς Img"), "STRAẞE|Σ|ς|Img");
  EXPECT_FALSE(Regex("img").search("IMG"));
}

TEST(RegexTest, EscapeMatchesOnlyTheLiteral) {
  // The string with a NUL needs its length of 8 spelled out (3 + 1 + 4), or it would end at "nul".
  const std::string literals[] = {
      "a.b*c+?()[]{}|^$\\",
      "(?<n>x)\\s\\d",
      "$1 ${x}",
      std::string("nul\0byte", 8),
      "\xC3\xA9\xE2\x82\xAC-\xF0\x9F\x98\x80",
  };
  for (const std::string& lit : literals) {
    SCOPED_TRACE(testing::PrintToString(lit));
    const Regex re(escape(lit));
    // The brackets put the literal at offset 1, so the match must also leave its neighbours out.
    const std::string text = "<" + lit + ">";
    const auto m = re.find(text);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->start(), 1u);
    EXPECT_EQ(m->str(), lit);
  }
  EXPECT_FALSE(Regex(escape("a.b")).search("axb"));
  EXPECT_EQ(Regex(escape("IMG"), {.case_insensitive = true}).replace_all("img_Img", "x"), "x_x");
}

TEST(RegexTest, CopiesShareTheCompiledForm) {
  // The optional lets the original be destroyed while its copy lives on; matching, the pattern
  // text and the group names must all still work through the copy.
  std::optional<Regex> a(std::in_place, "(?<d>\\d)");
  const Regex b = *a;
  a.reset();
  EXPECT_EQ(b.replace_all("a1", "<$d>"), "a<1>");
  EXPECT_EQ(b.pattern(), "(?<d>\\d)");
  EXPECT_EQ(b.group_index("d"), 1u);
}

}  // namespace
}  // namespace foundation::regex
