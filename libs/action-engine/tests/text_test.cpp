/*
 * Checks the text actions through their single entry point, run, which takes an action identifier,
 * the text and optionally an HTML form of it. Most tests are tables of input and exact output
 * passed to one helper, while failures go through another helper that hands back the caught error
 * for inspection. Sorting and de-duplication are also compared with a simple model over thousands
 * of generated lines. Inputs use escapes for invisible and non-ASCII characters so that the exact
 * code points can be seen.
 */
#include "action_engine/text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "foundation/unicode.hpp"

namespace {

using action_engine::TextError;
using action_engine::text::run;

struct Case {
  const char* id;
  std::string in;
  std::string out;
};

void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " of \"" + c.in + "\"");
    EXPECT_EQ(run(c.id, c.in), c.out);
  }
}

// Runs an action that has to fail and returns a copy of its error. Leaving out html differs from
// passing an empty one, hence the optional. If nothing is thrown, the failure is recorded and a
// dummy Invalid error lets the caller finish its checks.
TextError error_of(std::string_view id, std::string_view text,
                   std::optional<std::string_view> html = std::nullopt) {
  try {
    run(id, text, html);
  } catch (const TextError& e) {
    return e;
  }
  ADD_FAILURE() << id << " did not fail on \"" << text << "\"";
  return TextError::invalid("");
}

TEST(TextRun, EmptyTextGivesEmptyResult) {
  // The extraction, JSON and Markdown actions are left out because they report an error for empty
  // text.
  for (const char* id : {"text.plain", "text.trim", "text.empty_lines", "text.clean", "text.upper",
                         "text.lower", "text.title", "text.sort", "text.unique", "text.url_encode",
                         "text.url_decode", "text.base64_encode", "text.base64_decode"}) {
    EXPECT_EQ(run(id, ""), "") << id;
  }
}

TEST(TextRun, UnknownIdentifiersAreRepeatedExactly) {
  // Identifiers of image and file actions are unknown here too, even though the registry lists
  // them.
  for (const char* id : {"text.Plain", "text.plain ", "", "image.resize", "file.zip"}) {
    TextError e = error_of(id, "x");
    EXPECT_EQ(e.kind(), TextError::Kind::UnknownAction);
    EXPECT_EQ(e.detail(), id);
    EXPECT_EQ(std::string(e.what()), std::string("unknown text action: ") + id);
  }
}

TEST(TextRun, PlainAndClean) {
  expect_cases({
      {"text.plain", "a\r\nb\rc", "a\nb\nc"},
      {"text.plain", "a\n", "a"},
      {"text.plain", "a \n \n\u200B", "a\n"},
      {"text.plain", "\r", ""},
      {"text.plain", "p1\n\n\n\np2", "p1\n\n\n\np2"},
      {"text.plain", "  \tx \t", "  \tx"},
      {"text.plain", "\u200B\u00AD\u200C\u200D\uFEFF", ""},
      {"text.plain", "a\u00A0b\u2007c\u2009d\u200Ae\u202Ff", "a b c d e f"},
      {"text.plain", "a\u00A0\nb", "a\nb"},
      {"text.plain", "a\u2003\u3000b", "a\u2003\u3000b"},
      {"text.clean", "  p1 \t x\n\n\n\n\tp2\u00A0\n\n", "p1 x\n\np2"},
      {"text.clean", "\n\n  \na\u200Bb", "ab"},
  });
}

TEST(TextRun, LineActions) {
  expect_cases({
      {"text.trim", "\n  a  \n\n\t b \n\n", "a\n\nb"},
      {"text.trim", "   ", ""},
      {"text.empty_lines", " a \n \t\n\nb\u3000\n\u2028", " a \nb\u3000"},
      {"text.sort", "b\nA\na\nB", "A\na\nb\nB"},
      {"text.sort", "b\n\na\n", "\na\nb"},
      {"text.sort", "ab\na\nB\n\u00E9\nz", "a\nab\nB\nz\n\u00E9"},
      {"text.unique", "a\nA\na\n\n\nb\na ", "a\nA\n\nb\na "},
  });
}

// Sorting and de-duplication of many lines, including long shared prefixes, empty lines, case
// variants and "\r\n" endings, against a direct model of the rules.
TEST(TextRun, SortAndUniqueMatchAModelOnManyLines) {
  // Several pieces differ only in case, share a long beginning or have a length at or just past 16
  // bytes. The explicit length of 4 keeps the NUL byte, which must make that line differ from
  // plain "nul".
  const std::vector<std::string> pieces = {"",
                                           "a",
                                           "A",
                                           "clipboard",
                                           "Clipboard",
                                           "clipboarD",
                                           "clipboard ",
                                           "\u00C9t\u00E9",
                                           "\u00E9T\u00C9",
                                           "\u03A3",
                                           "\u03C3",
                                           "z",
                                           "exactly 16 bytes",
                                           "Exactly 16 bytes!",
                                           "exactly 16 bytes and more",
                                           "EXACTLY 16 BYTES AND MORE",
                                           std::string("nul\0", 4),
                                           "nul"};
  // The fixed seed yields the same sequence on every run, so a failure can be repeated.
  std::mt19937 rng(1);
  std::vector<std::string> lines;
  std::string text;
  for (int i = 0; i < 5000; ++i) {
    std::string line = pieces[rng() % pieces.size()];
    // 18 pieces, bare or with one of 50 numbers, give at most 918 different lines, so 5000 draws
    // are bound to contain repeats.
    if (rng() % 2) line += std::to_string(rng() % 50);
    lines.push_back(line);
    text += line;
    // Line ends are mixed at random and are not stored in lines, so the model expects "\r\n" to be
    // treated like "\n".
    text += rng() % 3 == 0 ? "\r\n" : "\n";
  }
  auto join = [](const std::vector<std::string>& v) {
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) out += (i ? "\n" : "") + v[i];
    return out;
  };

  std::vector<std::pair<std::string, std::string>> keyed;  // (full lower case, line)
  for (const std::string& l : lines) keyed.emplace_back(foundation::unicode::to_lower(l), l);
  // Only the lower-case key is compared. Stability matters: "Clipboard" and "clipboarD" have equal
  // keys and must keep their input order, which a plain sort would not guarantee.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> sorted;
  for (const auto& k : keyed) sorted.push_back(k.second);
  EXPECT_EQ(run("text.sort", text), join(sorted));

  std::vector<std::string> unique;
  std::set<std::string> seen;
  for (const std::string& l : lines) {
    // insert reports true only for the first occurrence, so the first copy of a line keeps its
    // place.
    if (seen.insert(l).second) unique.push_back(l);
  }
  EXPECT_EQ(run("text.unique", text), join(unique));
}

TEST(TextRun, CaseMappingIsFullAndUnicode) {
  expect_cases({
      {"text.upper", "stra\u00DFe \u00E9", "STRASSE \u00C9"},
      {"text.upper", "\uFB01x", "FIX"},
      {"text.lower", "\u039F\u0394\u039F\u03A3 \u03A3A", "\u03BF\u03B4\u03BF\u03C2 \u03C3a"},
      {"text.lower", "\u0130", "i\u0307"},
  });
}

TEST(TextRun, TitleCase) {
  // Only the first character of a word is raised. An apostrophe or digit takes that place, so 'TIS
  // gives 'tis and 3RD gives 3rd. Hyphen, underscore, full stop and tab separate words, but an
  // apostrophe inside a word does not.
  expect_cases({
      {"text.title", "hello WORLD", "Hello World"},
      {"text.title", "o'neil", "O'neil"},
      {"text.title", "don\u2019T stop", "Don\u2019t Stop"},
      {"text.title", "'TIS the", "'tis The"},
      {"text.title", "3RD place", "3rd Place"},
      {"text.title", "\u00DFen", "SSen"},
      // The first letter gets the upper-case mapping, not the title-case one.
      {"text.title", "\u01C6emal", "\u01C4emal"},
      // Letters after the first are lowered one by one, so no final sigma.
      {"text.title", "\u039F\u0394\u039F\u03A3", "\u039F\u03B4\u03BF\u03C3"},
      {"text.title", "a-b c_d e.f\tg", "A-B C_D E.F\tG"},
      {"text.title", "\u2162x \u00BDy", "\u2162x \u00BDy"},
  });
}

TEST(TextRun, HtmlOnlyForItsTwoActions) {
  // HTML that is passed replaces the text even when it is empty, so the result is empty as well.
  // Without it the text itself is read as HTML.
  EXPECT_EQ(run("text.html_to_text", "<b>text</b>", ""), "");
  EXPECT_EQ(run("text.html_to_text", "<b>text</b>"), "text");
  EXPECT_EQ(run("text.markdown", "plain", "<b>x</b>"), "**x**");
  EXPECT_EQ(run("text.upper", "a", "<b>x</b>"), "A");
}

TEST(TextRun, MarkdownFromTextNeedsBothAngleBrackets) {
  // The check asks only for both characters, in either order. "< b >" is then taken as a tag and
  // disappears, whereas "a > b < c" contains no tag and comes through unchanged.
  EXPECT_EQ(run("text.markdown", "a < b > c"), "a c");
  EXPECT_EQ(run("text.markdown", "a > b < c"), "a > b < c");
  for (const char* text : {"a > b", "a < b", "no markup", ""}) {
    TextError e = error_of("text.markdown", text);
    EXPECT_EQ(e.kind(), TextError::Kind::Invalid);
    EXPECT_STREQ(e.what(), "this entry has no HTML formatting to convert");
  }
}

TEST(TextRun, UrlCodingThroughRun) {
  // Encoding works on UTF-8 bytes with upper-case hex digits and also escapes the slash; decoding
  // accepts lower-case digits such as %2f.
  EXPECT_EQ(run("text.url_encode", "a b/\u00E9"), "a%20b%2F%C3%A9");
  EXPECT_EQ(run("text.url_decode", "a%20b%2f%C3%A9"), "a b/\u00E9");
  // E9 opens a three-byte UTF-8 sequence, so on its own it is not valid text.
  TextError e = error_of("text.url_decode", "%E9");
  EXPECT_EQ(e.kind(), TextError::Kind::Invalid);
  EXPECT_STREQ(e.what(), "decoded bytes are not valid UTF-8 text");
}

}  // namespace
