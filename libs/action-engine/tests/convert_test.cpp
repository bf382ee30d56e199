/*
 * Pins down the conversions between HTML, entities, URL escapes and tidy text in two ways. Tables
 * of input and expected output fix the behaviour case by case, through one shared helper. Two
 * randomized tests then glue together fragments of markup and compare the library with slower
 * reference versions built from regular expressions. Those references call some of the library's
 * own functions for the steps they share, so the tables have to cover these steps.
 */
#include "action_engine/convert.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "action_engine/error.hpp"
#include "foundation/regex.hpp"
#include "foundation/utf8.hpp"

namespace {

namespace convert = action_engine::convert;

struct Case {
  std::string in;
  std::string out;
};

// Takes any callable that accepts a string and returns something comparable with one. It uses
// EXPECT and not ASSERT, so one failing case does not hide those after it, and the input is
// printed because the failure line is the same for all of them.
template <class F>
void expect_cases(F f, const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(f(c.in), c.out) << "input: " << c.in;
}

// Empty lines at the start and end vanish, and a run of them in the middle shrinks to one: the
// three between "a b" and "c" leave a single blank line. "\r\n" ends a line, but a lone "\r" and
// U+2028 count as white space inside it, so "a\rb" becomes "a b".
TEST(TidyLines, SqueezesSpacesAndEmptyLines) {
  expect_cases(convert::tidy_lines, {
                                        {"", ""},
                                        {" \n\t\n \u3000 \n", ""},
                                        {"\n\n a  \t b \n\n\n\n c \n\n", "a b\n\nc"},
                                        {"a\r\n\r\n\r\nb", "a\n\nb"},
                                        {"a\u00A0\u2003b\u2028c\r", "a b c"},
                                        {"a\rb", "a b"},
                                    });
}

// The closing cell tag gives white space, and the closing row tag a blank line, which is why "a b"
// and "c" end up as separate paragraphs. "header" must not be taken for the hidden "head".
// Entities are decoded after the tags are gone and just once, so "&lt;b&gt;" survives as "<b>" and
// "&amp;lt;" becomes "&lt;". In "a < b" no ">" follows, so the "<" is ordinary text.
TEST(HtmlToText, BlocksListsCellsAndHiddenParts) {
  expect_cases(convert::html_to_text,
               {
                   {"<p>a</p><p>b</p>", "a\n\nb"},
                   {"<ul><li>x</li><li class=\"c\">y</li></ul>", "\u2022 x\n\u2022 y"},
                   {"<table><tr><td>a</td><th>b</th></tr><tr><td>c</td></tr></table>", "a b\n\nc"},
                   {"<head><title>T</title></head><STYLE>p{}</STYLE><script>if(a<b)x()</script>"
                    "<!-- one\ntwo -->body<template><p>t</p></template>",
                    "body"},
                   // The first closing tag of any hidden element ends it.
                   {"<script>a</style>b", "b"},
                   {"<header>x</header><h2>y</h2>z", "xy\n\nz"},
                   {"a<br>b<BR/>c<br />d", "a\nb\nc\nd"},
                   {"<div>a&nbsp;&nbsp; b</div>", "a b"},
                   {"&lt;b&gt; &amp;lt;", "<b> &lt;"},
                   {"<p>open <b>never closed", "open never closed"},
                   {"a < b", "a < b"},
                   // Word boundaries are ASCII: "<li" followed by "é" still opens an item,
                   // while "<liste" does not.
                   {"<li\u00E9>x<liste>y", "\u2022 xy"},
               });
}

// What is not a known reference is copied unchanged. Names are case-sensitive, and so is the "x"
// of a hexadecimal number. Surrogates (55296 is 0xD800) and values above 0x10FFFF are not
// characters and stay as written. 4294967361 is 2^32 + 65, which would come out as "A" if the
// number wrapped around in 32 bits.
TEST(DecodeEntities, KnownNamesAndScalarNumbersOnly) {
  expect_cases(convert::decode_entities,
               {
                   {"&#x41;&#65;&#x0000000041;", "AAA"},
                   {"&amp;&lt;&gt;&quot;&apos;&nbsp;&copy;&reg;&euro;&bull;&ndash;&mdash;&hellip;"
                    "&laquo;&raquo;",
                    "&<>\"' \u00A9\u00AE\u20AC\u2022\u2013\u2014\u2026\u00AB\u00BB"},
                   {"&#x1F600;", "\U0001F600"},
                   {"&#X41; &LT; &Amp; &foo; &#55296; &#xD800; &#x110000; &#4294967361;",
                    "&#X41; &LT; &Amp; &foo; &#55296; &#xD800; &#x110000; &#4294967361;"},
                   {"&amp;lt; &amp &#; & amp;", "&lt; &amp &#; & amp;"},
               });
}

// These cases fix the exact output, odd corners included. A heading takes its level from the
// opening tag, so "<h1>x</h3>" is "# x". A link needs a quoted target: "<a href=u>" leaves just
// its label, and a link with an empty label leaves just its target. Table cells get no separator,
// and "pre" and "section" no line break, unlike in the conversion to text.
TEST(HtmlToMarkdown, Goldens) {
  expect_cases(convert::html_to_markdown,
               {
                   {"<h2>Title</h2><p>Text</p>", "## Title\n\nText"},
                   {"<p>a</p><h3 id=\"x\"> T </h3><p>b</p>", "a\n\n### T\n\nb"},
                   {"<h1>x</h3>", "# x"},
                   {"<a href=\"https://x.org\">Label</a>", "[Label](https://x.org)"},
                   {"<A HREF = 'u' class=x> <b>bold</b>\n label </A>", "[bold\nlabel](u)"},
                   {"<a href='https://x.org'><img src='i.png'></a>", "https://x.org"},
                   {"<a href=\"u\"> </a>", "u"},
                   {"<a href=u>Label</a>", "Label"},
                   {"<h2>See <a href=\"/d\">docs</a></h2>", "## See [docs](/d)"},
                   {"<a href=\"?a=1&amp;b=2\">q</a>", "[q](?a=1&b=2)"},
                   // Patterns, not a parser: the first "href" wins, even inside another attribute,
                   // and a quoted target may hold ">".
                   {"<a data-href=\"q\" href=\"u\">L</a>", "[L](q)"},
                   {"<a href=\"u>v\">label</b></a>", "[label](u>v)"},
                   {"<b>a</i>b</b> <i>x<</i>", "**ab** *x<*"},
                   {"<strong>b</strong> <em>i</em> <code>c</code>", "**b** *i* `c`"},
                   {"<b>b</b><i>i</i>", "**b***i*"},
                   {"<ol><li>one</li></ol><ul><li>two</li></ul>", "- one\n\n- two"},
                   {"a<br>b", "a\nb"},
                   {"<table><tr><td>a</td><td>b</td></tr></table>", "ab"},
                   {"<pre>  x\n    y</pre><section>s</section>z", "x\nysz"},
                   {"**kept** _x_ [y]", "**kept** _x_ [y]"},
                   {"<style>h1{}</style><h1>T</h1>", "# T"},
               });
}

// The tag passes one regular expression after the other, as the conversions were first written:
// the walk that does them at once must give the same on any tag soup, and where it cannot (a
// "<" inside a tag) the passes run.
std::string tag_passes(std::string s,
                       const std::vector<std::pair<const char*, const char*>>& passes) {
  // Each pass works on the result of the one before, so the order of the list matters. The pattern
  // that removes every remaining tag has to be last, or the others would find nothing to replace.
  for (const auto& [pattern, replacement] : passes) {
    s = foundation::regex::Regex(pattern).replace_all(s, std::string_view(replacement));
  }
  // Entities are decoded after the tag passes, since "&lt;b&gt;" would otherwise turn into a tag
  // and be removed. Tidying comes last because it also has to squeeze the spaces that the passes
  // and the entities bring in.
  return convert::tidy_lines(convert::decode_entities(s));
}

TEST(HtmlConversions, TagWalkAgreesWithThePasses) {
  // The two lists differ on purpose of the formats: text also breaks after headings, sections,
  // articles and "pre", and puts a tab after a cell. The pieces below hold no opening heading,
  // link or emphasis tag, as the Markdown list has no pass for those.
  const std::vector<std::pair<const char*, const char*>> text_passes = {
      {R"re((?i)<br\s*/?>)re", "\n"},
      {R"re((?i)<li\b[^>]*>)re", "\n\u2022 "},
      {R"re((?i)</t[dh]\s*>)re", "\t"},
      {R"re((?i)</(?:p|div|h[1-6]|tr|ul|ol|table|section|article|blockquote|pre)\s*>)re", "\n\n"},
      {R"re((?s)<[^>]+>)re", ""}};
  const std::vector<std::pair<const char*, const char*>> markdown_passes = {
      {R"re((?i)<br\s*/?>)re", "  \n"},
      {R"re((?i)<li\b[^>]*>)re", "\n- "},
      {R"re((?i)</(?:p|div|ul|ol|blockquote|table|tr)\s*>)re", "\n\n"},
      {R"re((?s)<[^>]+>)re", ""}};
  // Tags of every rule in both cases, with attributes and white space, near misses, names that
  // fold to ASCII only outside it (Kelvin sign, long s), and stray "<" and ">".
  const std::vector<std::string> pieces = {"<br>",
                                           "<BR/>",
                                           "<br \t/>",
                                           "<bR\u00a0>",
                                           "<brx>",
                                           "<li>",
                                           "<LI class=x>",
                                           "<lix>",
                                           "<li\n>",
                                           "</li>",
                                           "</td>",
                                           "</TH >",
                                           "</tdx>",
                                           "</p>",
                                           "</P\u3000>",
                                           "</div>",
                                           "</h3>",
                                           "</h7>",
                                           "</tr>",
                                           "</section>",
                                           "</\u017fection>",
                                           "</pre>",
                                           "</ul>",
                                           "</OL>",
                                           "</table>",
                                           "</blockquote>",
                                           "</bloc\u212aquote>",
                                           "<p>",
                                           "<div id=\"a\">",
                                           "<>",
                                           "< >",
                                           "</>",
                                           "<td>",
                                           "<tr>",
                                           "<ul>",
                                           "<span>",
                                           "</span>",
                                           "<!-- c -->",
                                           "<img src=x/>",
                                           "text",
                                           " ",
                                           "\n",
                                           "&amp;",
                                           "&lt;",
                                           "<",
                                           ">",
                                           "\u00e9",
                                           "x\ty"};
  // A fixed seed makes a failure repeatable. The standard defines the sequence of this generator,
  // and taking remainders avoids the distribution classes, whose results may differ between
  // libraries.
  std::mt19937 rng(5);
  for (int round = 0; round < 4000; ++round) {
    std::string html;
    // 0 to 15 pieces, so the empty document is tried too.
    const int count = static_cast<int>(rng() % 16);
    for (int i = 0; i < count; ++i) html += pieces[rng() % pieces.size()];
    // The references get the HTML with its hidden parts already dropped by the library, while the
    // converters below get the raw HTML and must drop them on their own. What counts as hidden is
    // therefore not checked here, just the handling of tags after it.
    const std::string shown = convert::drop_hidden_html(html);
    // ASSERT ends the test at the first difference, which avoids thousands of similar reports, and
    // the generated HTML is printed so that the case can be copied into a table.
    ASSERT_EQ(convert::html_to_text(html), tag_passes(shown, text_passes)) << html;
    ASSERT_EQ(convert::html_to_markdown(html), tag_passes(shown, markdown_passes)) << html;
  }
}

// References and link labels are read by hand; on any text they must give what the regular
// expressions they replaced give.
TEST(HtmlConversions, HandScannersAgreeWithThePatterns) {
  const foundation::regex::Regex reference(R"re(&(#x[0-9a-fA-F]+|#[0-9]+|[a-zA-Z]+);)re");
  const foundation::regex::Regex any_tag(R"re((?s)<[^>]+>)re");
  // Group 1 is the target and group 2 the label. Both lazy parts matter: the first makes the
  // earliest "href" win, and the second ends the label at the nearest closing tag. The opening and
  // closing quotes need not be of the same kind, and the label may run over several lines.
  const foundation::regex::Regex link(
      R"re((?is)<a\b[^>]*?href\s*=\s*["']([^"']*)["'][^>]*>(.*?)</a\s*>)re");
  // The pattern decides where a reference starts and ends, and the library decodes each one found.
  // A difference therefore points to the scanning of the surrounding text, for example where "&"
  // is followed by a complete "&amp;".
  auto plain_decode = [&](std::string_view text) {
    return reference.replace_all(text, [](const foundation::regex::Match& m) {
      // One reference alone, through the converter: its table and number rules are not in
      // question here.
      return convert::decode_entities(m.str(0));
    });
  };
  // Rebuilds the link conversion from the pattern's groups, leaving the text around the links as
  // it is, tags included.
  auto plain_markdown_links = [&](std::string_view text) {
    return link.replace_all(text, [&](const foundation::regex::Match& m) {
      // Tags go before the trim, so a label made up of "<span>", a space and "</span>" counts as
      // empty and leaves the bare target.
      std::string label = any_tag.replace_all(m.str(2), "");
      std::string_view trimmed = foundation::utf8::trim(label);
      if (trimmed.empty()) return std::string(m.str(1));
      return "[" + std::string(trimmed) + "](" + std::string(m.str(1)) + ")";
    });
  };
  // Many pieces are fragments, so that references and links also form across their borders: "&#x",
  // "f" and ";" join into "&#xf;", and "&", "amp" and ";" into "&amp;". Others break a construct
  // halfway, such as a link that is never closed.
  const std::vector<std::string> pieces = {"&",
                                           "#",
                                           "x",
                                           "X",
                                           "1",
                                           "f",
                                           "G",
                                           ";",
                                           "amp",
                                           "lt",
                                           "&#",
                                           "&#x",
                                           "&amp;",
                                           "&#65;",
                                           "&#x41;",
                                           "&;",
                                           "<",
                                           ">",
                                           "<>",
                                           "<span>",
                                           "</span>",
                                           "<a href='u'>",
                                           "<a href=\"v\" x>",
                                           "</a>",
                                           "</A >",
                                           " ",
                                           "\n",
                                           "\u00e9",
                                           "label"};
  std::mt19937 rng(9);
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    // 0 to 13 pieces; short texts keep a failure readable, and the number of rounds makes up for
    // their length.
    const int count = static_cast<int>(rng() % 14);
    for (int i = 0; i < count; ++i) text += pieces[rng() % pieces.size()];
    ASSERT_EQ(convert::decode_entities(text), plain_decode(text)) << text;
    // Only a link's conversion is compared: no other element or tag in the pieces is one the
    // conversion touches before the tags are dropped, so dropping them afterwards on both sides
    // compares the labels.
    ASSERT_EQ(convert::html_to_markdown(text),
              convert::tidy_lines(
                  convert::decode_entities(any_tag.replace_all(plain_markdown_links(text), ""))))
        << text;
  }
}

// A space becomes "%20" and not "+", and "%" itself is escaped, so that decoding gives back the
// original text. A character outside ASCII is escaped byte by byte: U+00E9 is two bytes in UTF-8
// and gives two escapes.
TEST(UrlCoding, EncodeKeepsOnlyUnreserved) {
  expect_cases(convert::url_encode, {
                                        {"aZ09-._~", "aZ09-._~"},
                                        {"\u00E9", "%C3%A9"},
                                        {" +/?&=%", "%20%2B%2F%3F%26%3D%25"},
                                    });
}

// Hexadecimal digits count in either case, and an incomplete or malformed escape is copied as it
// stands. "+" is not turned into a space. The text is decoded in one pass: "%2541" gives "%41",
// not "A".
TEST(UrlCoding, DecodeCopiesWhatIsNotAnEscape) {
  expect_cases(convert::url_decode, {
                                        {"%c3%a9%C3%A9", "\u00E9\u00E9"},
                                        {"%", "%"},
                                        {"a%4", "a%4"},
                                        {"%41%", "A%"},
                                        {"%zz%4g", "%zz%4g"},
                                        {"a+b", "a+b"},
                                        {"%2541", "%41"},
                                    });
  // 0xE9 and 0xC3 each start a longer UTF-8 sequence that is cut off here, and 0xFF and 0xFE do
  // not occur in UTF-8 at all. The escapes are well formed, so it is the check after decoding that
  // must throw.
  for (const char* bad : {"%E9", "%C3", "%FF%FE"}) {
    try {
      convert::url_decode(bad);
      // Reached when nothing was thrown, which the catch block alone would let pass.
      ADD_FAILURE() << bad;
    } catch (const action_engine::TextError& e) {
      EXPECT_STREQ(e.what(), "decoded bytes are not valid UTF-8 text");
    }
  }
}

}  // namespace
