/*
 * Checks the two JSON actions, which parse a text and write it again either indented or compact.
 * Successful cases compare the whole output, which fixes member order, number form, string escapes
 * and the handling of repeated keys. Failing cases go through one helper that returns the message
 * of the thrown error, and that message is compared with the one from the foundation parser. The
 * last test pins the nesting limit.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "action_engine/text.hpp"
#include "foundation/json.hpp"

namespace {

using action_engine::TextError;
using action_engine::text::run;
using testing::HasSubstr;
using testing::StartsWith;

// Returns the message of the expected error, after checking that its kind is Invalid. If run
// accepts the text, the failure is recorded and an empty string lets the caller continue.
std::string error_text(const char* id, const std::string& text) {
  try {
    run(id, text);
  } catch (const TextError& e) {
    EXPECT_EQ(e.kind(), TextError::Kind::Invalid);
    return e.what();
  }
  ADD_FAILURE() << id << " accepted " << text;
  return "";
}

TEST(Json, PrettyKeepsMemberOrderAndIndentsByTwo) {
  // White space around the document is dropped, no line break follows the last brace, and empty
  // containers stay on one line.
  EXPECT_EQ(run("text.json_pretty", "\n\n {\"b\":1,\"a\":[1,2,{},[]],\"c\":{\"d\":null}} \n\n"),
            "{\n"
            "  \"b\": 1,\n"
            "  \"a\": [\n"
            "    1,\n"
            "    2,\n"
            "    {},\n"
            "    []\n"
            "  ],\n"
            "  \"c\": {\n"
            "    \"d\": null\n"
            "  }\n"
            "}");
  EXPECT_EQ(run("text.json_pretty", "[]"), "[]");
  EXPECT_EQ(run("text.json_pretty", "\"x\""), "\"x\"");
}

TEST(Json, MinifyRewritesValues) {
  // The two long integers are the largest unsigned and the smallest signed 64-bit values, so they
  // must come back digit for digit.
  EXPECT_EQ(
      run("text.json_minify", "[ 1 , -2, 1.5, 18446744073709551615,\n -9223372036854775808 ]"),
      "[1,-2,1.5,18446744073709551615,-9223372036854775808]");
  EXPECT_EQ(run("text.json_minify", " { \"s\" : \"\\u00e9\\n\\\"\\u0001\\/\" , \"t\": true } "),
            "{\"s\":\"\u00E9\\n\\\"\\u0001/\",\"t\":true}");
}

TEST(Json, NumbersBeyond64BitsBecomeDoubles) {
  // The first two values lie one past the 64-bit limits. As doubles they round to the nearest
  // power of two, which is why the second ends in 8 instead of 9, and the added .0 keeps them
  // recognisable as non-integers.
  EXPECT_EQ(run("text.json_minify", "[18446744073709551616,-9223372036854775809,1e2,1.50]"),
            "[18446744073709551616.0,-9223372036854775808.0,100.0,1.5]");
  // A double is written with the fewest digits that read back as the same value.
  std::string shortest = run("text.json_minify", "[0.1000000000000000055511151231257827]");
  EXPECT_EQ(shortest, "[0.1]");
}

TEST(Json, RepeatedKeyStaysFirstWithLastValue) {
  EXPECT_EQ(run("text.json_minify", R"({"a":1,"b":2,"a":3})"), R"({"a":3,"b":2})");
  // Large objects take another path to find repeats.
  std::string in = "{";
  std::string out = "{";
  // Builds k0 to k19 with their index as value. The input keeps its trailing comma because a
  // second k3 is appended after the loop; the expected text has 99 in k3's original place and no
  // comma after k19.
  for (int i = 0; i < 20; ++i) {
    std::string key = "\"k" + std::to_string(i) + "\":";
    in += key + std::to_string(i) + ",";
    out += key + (i == 3 ? std::string("99") : std::to_string(i)) + (i < 19 ? "," : "");
  }
  in += "\"k3\":99}";
  out += "}";
  EXPECT_EQ(run("text.json_minify", in), out);
  EXPECT_EQ(run("text.json_pretty", R"({"a":{"x":1},"a":[]})"), "{\n  \"a\": []\n}");
}

TEST(Json, RepeatsInsideReplacedAndDroppedValues) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      // The replacing value has repeats of its own; the dropped one's repeats do not matter.
      {R"({"a":{"x":1,"x":2},"b":0,"a":{"y":1,"z":2,"y":3}})", R"({"a":{"y":3,"z":2},"b":0})"},
      // A key written with escapes is the same key.
      {R"({"a":1,"\u0061":2,"b\n":3,"b\u000a":4})", R"({"a":2,"b\n":4})"},
      // Three times: first place, last value; repeats inside an array element.
      {R"([{"k":1,"j":0,"k":2,"k":[{"m":1,"m":2}]},{"k":1}])",
       R"([{"k":[{"m":2}],"j":0},{"k":1}])"},
      // Repeats at depth inside a repeated value that is later replaced by a scalar.
      {R"({"a":[{"q":1,"q":2}],"a":null})", R"({"a":null})"},
  };
  for (const Case& c : cases) EXPECT_EQ(run("text.json_minify", c.in), c.out) << c.in;
  EXPECT_EQ(run("text.json_pretty", R"({"a":[1],"b":{},"a":[2,3]})"),
            "{\n  \"a\": [\n    2,\n    3\n  ],\n  \"b\": {}\n}");
}

TEST(Json, MessagesAreTheReadersOwn) {
  // The samples include a number too large for a double (1e999), a byte that is not UTF-8, a lone
  // surrogate escape and a leading zero.
  for (const std::string text :
       {"[1,]", "{\"a\":1,}", "{\"a\" 1}", "[1 2]", "\"\\x\"", "[1e999]", "{\"a\":\"\xff\"}",
        "[\"\\ud800\"]", "{1:2}", "[\n  01\n]", "[tru]", "{\"a\":[1,{\"b\":}]}"}) {
    std::string expected;
    try {
      foundation::json::parse(text);
    } catch (const foundation::json::Error& e) {
      expected = std::string("not valid JSON: ") + e.what();
    }
    // Stops the test if the parser accepted a sample, since there would be no message to compare
    // with.
    ASSERT_FALSE(expected.empty()) << text;
    EXPECT_EQ(error_text("text.json_minify", text), expected);
    EXPECT_EQ(error_text("text.json_pretty", text), expected);
  }
}

TEST(Json, InvalidTextNamesWhereItFailed) {
  // Empty and blank texts are errors here, although many other text actions return an empty result
  // for them.
  for (const std::string text : {"", "   ", "[1,]", "{\"a\":1} x", "1 2", "{'a':1}", "nul"}) {
    for (const char* id : {"text.json_pretty", "text.json_minify"}) {
      std::string message = error_text(id, text);
      EXPECT_THAT(message, StartsWith("not valid JSON: ")) << text;
      EXPECT_THAT(message, HasSubstr("line")) << text;
    }
  }
}

TEST(Json, DeepNestingIsAnErrorNotACrash) {
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  // 128 nested arrays are the deepest accepted input; 129 fail with an ordinary error, and so do a
  // million.
  EXPECT_EQ(run("text.json_minify", nested(128)), nested(128));
  EXPECT_THAT(run("text.json_pretty", nested(128)), StartsWith("[\n  [\n    [\n"));
  EXPECT_THAT(error_text("text.json_pretty", nested(129)), StartsWith("not valid JSON: "));
  EXPECT_THAT(error_text("text.json_pretty", nested(1'000'000)), StartsWith("not valid JSON: "));
}

}  // namespace
