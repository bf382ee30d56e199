/*
 * Checks the JSON form of snippets, the stored text of their tags and the filling of placeholders.
 * The JSON tests compare literal texts with to_json or send literals through json::parse into
 * read_snippet. One fully filled sample serves the writing, round-trip and positional tests, so a
 * change to it has to be carried into their expected literals. Refusals are compared by the exact
 * message of the thrown json::Error. The tests share no changing state and can run in any order.
 */
#include "clipboard_core/snippet.hpp"

#include <gtest/gtest.h>

#include <string>

namespace clipboard_core {
namespace {

namespace json = foundation::json;

Snippet read(std::string_view text) {
  return read_snippet(json::parse(text));
}

// The bare message of the reader's error for `text`.
std::string read_error(std::string_view text) {
  try {
    // The snippet is dropped because only the exception matters here; one of another type passes
    // through and fails the test.
    read(text);
  } catch (const json::Error& e) {
    return e.message();
  }
  // No expected message in the table equals this text, so an input that is wrongly accepted shows
  // up as a mismatch.
  return "(no error)";
}

// Each field differs from its default, so a member that gets lost in writing or reading is
// noticed. The quotes, the newline and the ü exercise escaping, and created_at does not fit in 32
// bits.
Snippet sample() {
  Snippet s;
  s.id = 7;
  s.title = "Reply";
  s.body = "Hi {{name}},\n\"thanks\"";
  s.category = "Mail";
  s.tags = {"a b", "q\"t", "ü"};
  s.favorite = true;
  s.created_at = 1700000000000;
  s.updated_at = -1;
  return s;
}

// Compares with EXPECT and not ASSERT, so one run reports each field that differs. A field added
// to Snippet has to be added here as well, or the reading tests will not notice its loss.
void expect_same(const Snippet& a, const Snippet& b) {
  EXPECT_EQ(a.id, b.id);
  EXPECT_EQ(a.title, b.title);
  EXPECT_EQ(a.body, b.body);
  EXPECT_EQ(a.category, b.category);
  EXPECT_EQ(a.tags, b.tags);
  EXPECT_EQ(a.favorite, b.favorite);
  EXPECT_EQ(a.created_at, b.created_at);
  EXPECT_EQ(a.updated_at, b.updated_at);
}

TEST(SnippetJson, WritesAllMembersInOrder) {
  EXPECT_EQ(to_json(sample()),
            R"({"id":7,"title":"Reply","body":"Hi {{name}},\n\"thanks\"","category":"Mail",)"
            R"("tags":["a b","q\"t","ü"],"favorite":true,"createdAt":1700000000000,)"
            R"("updatedAt":-1})");
  // Empty, zero and false members are still written out, not left out.
  EXPECT_EQ(to_json(Snippet{}),
            R"({"id":0,"title":"","body":"","category":"","tags":[],"favorite":false,)"
            R"("createdAt":0,"updatedAt":0})");
  EXPECT_EQ(to_json(std::vector<Snippet>{}), "[]");
  EXPECT_EQ(to_json(std::vector<Snippet>{Snippet{}, Snippet{}}),
            "[" + to_json(Snippet{}) + "," + to_json(Snippet{}) + "]");
}

TEST(SnippetJson, ReadsWhatItWrites) {
  expect_same(read(to_json(sample())), sample());
}

TEST(SnippetJson, MissingMembersTakeDefaultsAndUnknownOnesAreIgnored) {
  expect_same(read("{}"), Snippet{});
  // The unknown member holds a nested object, so the reader must skip a whole value and still pick
  // up `favorite` after it.
  Snippet s = read(R"({"title":"T","extra":{"deep":[1,2]},"favorite":true})");
  EXPECT_EQ(s.title, "T");
  EXPECT_TRUE(s.favorite);
  EXPECT_EQ(s.id, 0);
  EXPECT_TRUE(s.tags.empty());
}

TEST(SnippetJson, ReadsPositionalArrays) {
  expect_same(read("[]"), Snippet{});
  // Elements are matched by position in the order the writer uses; a short array leaves the
  // remaining fields at their defaults.
  Snippet s = read(R"([5,"T","B"])");
  EXPECT_EQ(s.id, 5);
  EXPECT_EQ(s.title, "T");
  EXPECT_EQ(s.body, "B");
  EXPECT_EQ(s.category, "");
  EXPECT_FALSE(s.favorite);
  expect_same(read(R"([7,"Reply","Hi {{name}},\n\"thanks\"","Mail",["a b","q\"t","ü"],true,)"
                   R"(1700000000000,-1])"),
              sample());
}

TEST(SnippetJson, RefusesWrongShapes) {
  // Whole-valued 1.0 and 1e3 are still refused for integer fields, and 9223372036854775808 is one
  // above the largest i64. A missing member takes its default, but an explicit null does not. The
  // positional case has nine elements for eight fields.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"title":"a","title":"b"})", "duplicate field `title`"},
      {R"({"id":1.0})", "invalid type: floating point `1.0`, expected i64"},
      {R"({"createdAt":1e3})", "invalid type: floating point `1000.0`, expected i64"},
      {R"({"id":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"title":null})", "invalid type: null, expected a string"},
      {R"({"favorite":1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"tags":"a,b"})", R"(invalid type: string "a,b", expected a sequence)"},
      {R"({"tags":["a",1]})", "invalid type: integer `1`, expected a string"},
      {R"([0,"","","",[],false,0,0,0])",
       "invalid length 9, expected struct Snippet with 8 elements"},
      {R"("snippet")", R"(invalid type: string "snippet", expected struct Snippet)"},
  };
  for (const auto& [text, message] : cases) {
    EXPECT_EQ(read_error(text), message) << text;
  }
  // Limits of the 64-bit range are accepted.
  Snippet s = read(R"({"id":-9223372036854775808,"updatedAt":9223372036854775807})");
  // The magnitude of this literal is one above INT64_MAX, so it fits only if the sign counts in
  // the range check.
  EXPECT_EQ(s.id, INT64_MIN);
  EXPECT_EQ(s.updated_at, INT64_MAX);
}

TEST(SnippetTags, StoredText) {
  EXPECT_EQ(snippet::tags_to_text({}), "[]");
  const std::vector<std::string> tags = {"with space", "a \"quote\"", "back\\slash", "tab\t", "ü"};
  const std::string text = snippet::tags_to_text(tags);
  EXPECT_EQ(text, R"(["with space","a \"quote\"","back\\slash","tab\t","ü"])");
  EXPECT_EQ(snippet::tags_from_text(text), tags);

  // Text that is not a JSON array of strings gives no tags and no exception. One bad element
  // discards the whole list: `["a",null]` does not yield "a".
  for (const char* bad :
       {"", "not json", "{}", "\"a\"", "[1,2]", R"(["a",null])", "[\"a\"", "[] []"}) {
    EXPECT_TRUE(snippet::tags_from_text(bad).empty()) << bad;
  }
}

TEST(SnippetRender, Table) {
  // `empty` separates a known name with an empty value, which is replaced, from an unknown name,
  // which stays as written.
  const std::map<std::string, std::string> values = {
      {"name", "Ann"}, {"a", "{{b}}"}, {"b", "x"}, {"empty", ""}, {"n a", "spaced"}};
  // In `{{{name}}}` the first two braces open the placeholder, so the name is `{name`; that is not
  // in the map and the text stays unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"Hello {{ name }}, {{name}}!", "Hello Ann, Ann!"},
      {"Dear {{title}} {{name}}", "Dear {{title}} Ann"},
      {"Dear {{ title }}.", "Dear {{ title }}."},  // kept as written, spaces included
      {"Total: {{sum", "Total: {{sum"},
      {"{{name}} and {{name", "Ann and {{name"},
      {"{{a}}", "{{b}}"},  // values are not scanned again
      {"[{{empty}}]", "[]"},
      {"{{}}", "{{}}"},
      {"{{ n a }}", "spaced"},           // only the ends are trimmed
      {"{{NAME}}", "{{NAME}}"},          // names are case-sensitive
      {"{{x {{name}}", "{{x {{name}}"},  // the name runs to the first }}
      {"{name} }}{{", "{name} }}{{"},
      {"{{{name}}}", "{{{name}}}"},
      {"{{\u00a0name\u3000}}", "Ann"},  // Unicode white space is trimmed
      {"plain text", "plain text"},
      {"", ""},
  };
  for (const auto& [body, expected] : cases) {
    EXPECT_EQ(snippet::render(body, values), expected) << body;
  }
  // The empty name is looked up like other names; `{{}}` stays in the table above because that map
  // has no empty key.
  EXPECT_EQ(snippet::render("{{}}", {{"", "E"}}), "E");
}

}  // namespace
}  // namespace clipboard_core
