/*
 * Pins the JSON forms of rename rules and plans: which texts are read, which are refused and what
 * is written. Rule texts go through json::decode_text with read_rename_rule, and the tests unpack
 * the resulting variant with std::get, which throws if another kind was read. Both rules and plans
 * may be an object with named keys or an array in fixed order, and the two forms differ in what
 * may be left out.
 */
#include <gtest/gtest.h>

#include "file_tools/rename_rule.hpp"
#include "test_support.hpp"

namespace file_tools {
namespace {

namespace json = foundation::json;
using R = RenameRule;

RenameRule rule(std::string_view text) {
  return json::decode_text(text, read_rename_rule);
}

// Drops the decoded rule and keeps the error text, for inputs that must be refused.
std::string rule_error(std::string_view text) {
  return test::error_of([&] { rule(text); });
}

TEST(RenameRuleJson, ReadsEveryKindInObjectForm) {
  // 4294967295 is the largest 32-bit unsigned value and must arrive unchanged; one more is refused
  // further down.
  auto p =
      std::get<R::Pattern>(rule(R"({"kind":"pattern","pattern":"{n}","start":4294967295})").kind);
  EXPECT_EQ(p.pattern, "{n}");
  EXPECT_EQ(p.start, 4294967295u);

  // The kind comes last here, so the reader cannot depend on seeing it before the other fields.
  // The omitted ignoreCase reads as false.
  auto r =
      std::get<R::Replace>(rule(R"({"find":"a","with":"b","which":"last","kind":"replace"})").kind);
  EXPECT_EQ(r.which, RenameOccurrence::Last);
  EXPECT_FALSE(r.ignore_case);

  auto w = std::get<R::Wildcard>(rule(R"({"kind":"wildcard","find":"*","with":"x"})").kind);
  EXPECT_EQ(w.find, "*");
  // An append rule has no mode; the extra key is ignored instead of being refused.
  EXPECT_EQ(std::get<R::Append>(rule(R"({"kind":"append","text":"x","mode":"upper"})").kind).text,
            "x");
  EXPECT_EQ(std::get<R::Prepend>(rule(R"({"kind":"prepend","text":"y"})").kind).text, "y");

  // An anchor may be a plain string or an object with the anchor as its single key. The value
  // under that key may be null, as here, or an empty object, as in the insert rule below.
  auto rm = std::get<R::Remove>(
      rule(R"({"kind":"remove","count":2,"offset":0,"from":{"end":null}})").kind);
  EXPECT_EQ(rm.count, 2u);
  EXPECT_EQ(rm.from, RenameAnchor::End);

  auto in = std::get<R::Insert>(
      rule(R"({"kind":"insert","text":"t","offset":3,"from":{"start":{}}})").kind);
  EXPECT_EQ(in.offset, 3u);
  EXPECT_EQ(in.from, RenameAnchor::Start);

  EXPECT_EQ(std::get<R::Case>(rule(R"({"kind":"case","mode":"sentence"})").kind).mode,
            RenameCase::Sentence);

  // The separator and the replace-name flag are left out and take their defaults, an empty string
  // and false.
  auto s = std::get<R::Sequence>(
      rule(R"({"kind":"sequence","text":"IMG_","start":1,"digits":3,"at":"end"})").kind);
  EXPECT_FALSE(s.replace_name);
  EXPECT_EQ(s.separator, "");
  EXPECT_EQ(s.digits, 3u);

  auto d = std::get<R::Date>(
      rule(R"({"kind":"date","format":"YYYY","source":"modified","at":"start"})").kind);
  EXPECT_EQ(d.source, RenameDateSource::Modified);
  EXPECT_EQ(d.separator, "");

  auto re = std::get<R::Regex>(
      rule(R"({"kind":"regex","pattern":"a","with":"b","ignoreCase":true})").kind);
  EXPECT_TRUE(re.ignore_case);
}

TEST(RenameRuleJson, ReadsTheArrayForm) {
  // The kind comes first and the fields follow by position: count 2, offset 0, anchor end.
  // Swapping two fields of the same type in the reader would go unnoticed in object form but fail
  // here.
  auto rm = std::get<R::Remove>(rule(R"(["remove",2,0,"end"])").kind);
  EXPECT_EQ(rm.count, 2u);
  EXPECT_EQ(rm.offset, 0u);
  EXPECT_EQ(rm.from, RenameAnchor::End);
  EXPECT_EQ(std::get<R::Append>(rule(R"(["append","x"])").kind).text, "x");
  // The array stops after the anchor, so optional fields at the tail may be missing in this form
  // too.
  auto s = std::get<R::Sequence>(rule(R"(["sequence","t",1,2,"start"])").kind);
  EXPECT_EQ(s.at, RenameAnchor::Start);
  EXPECT_FALSE(s.replace_name);
}

TEST(RenameRuleJson, RefusesWhatDoesNotFit) {
  // Leaving out an optional field is allowed, but giving it as null is not, as the separator and
  // ignoreCase rows show. Numbers must be written as integers in range: 1.0 is refused despite its
  // whole value, 4294967296 is one above the 32-bit limit and 65536 one above the 16-bit limit. An
  // anchor object needs exactly one key.
  const std::vector<std::string> refused = {
      R"({"pattern":"x","start":1})",                                   // no kind
      R"({"kind":3})",                                                  // kind not a string
      R"({"kind":"Append","text":"x"})",                                // names are exact
      R"({"kind":"rename"})",                                           // no such kind
      R"([])",                                                          // empty array
      R"("append")",                                                    // neither object nor array
      R"(["append"])",                                                  // too few
      R"(["append","x","y"])",                                          // too many
      R"({"kind":"replace","find":"a","with":"b","ignoreCase":true})",  // which required
      R"({"kind":"sequence","text":"t","start":1,"digits":1,"at":"end","separator":null})",
      R"({"kind":"date","format":"YYYY","at":"end"})",  // source required
      R"({"kind":"pattern","pattern":"x","start":-1})",
      R"({"kind":"pattern","pattern":"x","start":4294967296})",
      R"({"kind":"pattern","pattern":"x","start":1.0})",
      R"({"kind":"pattern","pattern":"x","start":"1"})",
      R"({"kind":"remove","count":1,"offset":0,"from":"End"})",
      R"({"kind":"remove","count":1,"offset":0,"from":1})",
      R"({"kind":"remove","count":1,"offset":0,"from":{"start":null,"end":null}})",
      R"({"kind":"remove","count":1,"offset":0,"from":{}})",
      R"({"kind":"remove","count":1,"offset":0,"from":{"end":1}})",
      R"({"kind":"regex","pattern":"a","with":"b","ignoreCase":null})",
      R"({"kind":"append","text":"x","text":"y"})",  // duplicate key
      R"({"kind":"sequence","text":"t","start":1,"digits":65536,"at":"end"})",
  };
  for (const std::string& text : refused) EXPECT_NE(rule_error(text), "") << text;

  // rfind with position 0 can match only at the start, so this is a prefix test; whatever the
  // message says after the quoted name is left open.
  EXPECT_EQ(rule_error(R"({"kind":"append"})").rfind("missing field `text`", 0), 0u);
  EXPECT_EQ(rule_error(R"({"kind":"Append","text":"x"})").rfind("unknown variant `Append`", 0), 0u);
}

TEST(RenamePlanJson, WritesEveryKeyAndReadsBothForms) {
  std::vector<RenamePlan> plans = {{"/p/a", "/p/b", std::nullopt},
                                   {"/p/c", "/p/d", "invalid file name"}};
  std::string text = to_json(plans);
  // A plan without a problem still gets the key, with null as its value, and the keys keep a fixed
  // order.
  EXPECT_EQ(text, R"([{"from":"/p/a","to":"/p/b","problem":null},)"
                  R"({"from":"/p/c","to":"/p/d","problem":"invalid file name"}])");
  // Reading back the written text must give equal plans, including the difference between no
  // problem and a message.
  EXPECT_EQ(json::decode_text(text, read_rename_plans), plans);

  auto read = [](std::string_view t) { return json::decode_text(t, read_rename_plan); };
  // The object form may omit the problem, while the array form needs all three positions:
  // ["a","b"] is among the refused texts below.
  EXPECT_EQ(read(R"({"from":"a","to":"b"})"), (RenamePlan{"a", "b", std::nullopt}));
  EXPECT_EQ(read(R"(["a","b",null])"), (RenamePlan{"a", "b", std::nullopt}));
  EXPECT_EQ(read(R"(["a","b","x"])"), (RenamePlan{"a", "b", "x"}));
  for (std::string_view bad : {R"(["a","b"])", R"(["a","b",null,null])", R"({"from":"a"})",
                               R"({"from":1,"to":"b"})", R"("a")"})
    EXPECT_NE(test::error_of([&] { read(bad); }), "") << bad;
  // A single plan is not accepted where a list is expected, even though it is valid on its own.
  EXPECT_NE(
      test::error_of([&] { json::decode_text(R"({"from":"a","to":"b"})", read_rename_plans); }),
      "");
  // An empty array is a valid list of no plans, unlike for a rule, where it lacks the kind.
  EXPECT_TRUE(json::decode_text("[]", read_rename_plans).empty());
}

}  // namespace
}  // namespace file_tools
