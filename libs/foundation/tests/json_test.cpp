/*
 * Pins down the JSON parser, the typed readers and the writer through tables of input and exact
 * expected text. parse_error returns the full error text with its position, while read returns
 * either a converted value or the bare message, so one string comparison covers success and
 * failure. The decoding tests start from parsed values, the writer tests go the other way, and a
 * round trip at the end joins both. The tests share no state and can run in any order.
 */
#include "foundation/json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace json = foundation::json;
using json::NumberKind;
using json::Type;
using json::Value;

namespace {

// The error text of parsing `text`, or "ok".
std::string parse_error(std::string_view text) {
  try {
    json::parse(text);
    return "ok";
  } catch (const json::Error& e) {
    return e.what();
  }
}

// The result of `read` on the parsed `text` as a string, or the error message without position.
template <class F>
std::string read(std::string_view text, F&& f) {
  // Parsing stays outside the try block, so a syntax error in a test's input escapes as a failure
  // instead of being compared as if the reader had reported it.
  Value v = json::parse(text);
  try {
    return f(v);
  } catch (const json::Error& e) {
    return e.message();
  }
}

// Same document, positions aside.
bool same(const Value& a, const Value& b) {
  // Compares recursively and ignores line and column, which change when the same document is laid
  // out differently.
  if (a.type != b.type) return false;
  switch (a.type) {
    case Type::Null:
      return true;
    case Type::Bool:
      return a.boolean == b.boolean;
    case Type::Number:
      // Numbers match by spelling, not by value: 1.0 and 1.00 are both Float but count as
      // different here.
      return a.number_kind == b.number_kind && a.text == b.text;
    case Type::String:
      return a.text == b.text;
    case Type::Array:
      if (a.items.size() != b.items.size()) return false;
      for (std::size_t i = 0; i < a.items.size(); ++i) {
        if (!same(a.items[i], b.items[i])) return false;
      }
      return true;
    case Type::Object:
      if (a.members.size() != b.members.size()) return false;
      // Members are compared by index, so key order and duplicate keys both matter.
      for (std::size_t i = 0; i < a.members.size(); ++i) {
        if (a.members[i].first != b.members[i].first) return false;
        if (!same(a.members[i].second, b.members[i].second)) return false;
      }
      return true;
  }
  return false;
}

// std::string members, not const char*, let a row carry an embedded NUL, as the control character
// row built with an explicit length of 3 does.
struct TextCase {
  std::string input;
  std::string expected;
};

// Lines and columns start at 1, and columns count bytes. At the end of input the position is that
// of the last byte read, so "[1," gives column 3, and a final newline gives column 0 of the next
// line.
TEST(JsonParse, SyntaxErrorsCarryTheirPosition) {
  // A malformed UTF-8 sequence is reported at the first byte that cannot continue it: for quote,
  // E2, 82, quote that is the closing quote in column 4. A number out of range is reported at the
  // last byte of its spelling, so 1e400 gives column 5.
  const std::vector<TextCase> cases = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"  \n ", "EOF while parsing a value at line 2 column 1"},
      {"[", "EOF while parsing a list at line 1 column 1"},
      {"[\n", "EOF while parsing a list at line 2 column 0"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      {"[1", "EOF while parsing a list at line 1 column 2"},
      {"{", "EOF while parsing an object at line 1 column 1"},
      {R"({"a")", "EOF while parsing an object at line 1 column 4"},
      {R"({"a":)", "EOF while parsing a value at line 1 column 5"},
      {R"({"a":1)", "EOF while parsing an object at line 1 column 6"},
      {R"({"a":1,)", "EOF while parsing a value at line 1 column 7"},
      {R"("abc)", "EOF while parsing a string at line 1 column 4"},
      {R"("\)", "EOF while parsing a string at line 1 column 2"},
      {R"("\u12)", "EOF while parsing a string at line 1 column 5"},
      {"tru", "EOF while parsing a value at line 1 column 3"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1e+", "EOF while parsing a value at line 1 column 3"},
      {"[x]", "expected value at line 1 column 2"},
      {"trUe", "expected value at line 1 column 3"},
      {"+1", "expected value at line 1 column 1"},
      {".5", "expected value at line 1 column 1"},
      {"\f1", "expected value at line 1 column 1"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {R"({"a":1 "b":2})", "expected `,` or `}` at line 1 column 8"},
      {R"({"a" 1})", "expected `:` at line 1 column 6"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {R"({"a":1,2:3})", "key must be a string at line 1 column 8"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\"a\":1,\n}", "trailing comma at line 2 column 1"},
      {"\n\n  [1,\n 2,]", "trailing comma at line 4 column 4"},
      {"1 2", "trailing characters at line 1 column 3"},
      {"{} x", "trailing characters at line 1 column 4"},
      {"01", "invalid number at line 1 column 2"},
      {"-x", "invalid number at line 1 column 2"},
      {"1.e5", "invalid number at line 1 column 3"},
      {"1e_", "invalid number at line 1 column 3"},
      {"1e400", "number out of range at line 1 column 5"},
      {"[-1.5e308, -1.8e308]", "number out of range at line 1 column 19"},
      {"1" + std::string(400, '0'), "number out of range at line 1 column 401"},
      {R"("\x")", "invalid escape at line 1 column 3"},
      {R"("\u12G4")", "invalid escape at line 1 column 6"},
      {R"("\uD800")", "unexpected end of hex escape at line 1 column 8"},
      {R"("\uD800\n")", "unexpected end of hex escape at line 1 column 9"},
      {R"("\uD800\u0041")", "lone leading surrogate in hex escape at line 1 column 13"},
      {R"("\uDC00")", "invalid unicode code point at line 1 column 7"},
      {"\"a\tb\"",
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"a\nb\"",
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {std::string("\"\0\"", 3),
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 2"},
      {"\"\xff\"", "invalid UTF-8 at line 1 column 2"},
      {"\"a\x80\"", "invalid UTF-8 at line 1 column 3"},
      {"\"\xc3(\"", "invalid UTF-8 at line 1 column 3"},
      {"\"\xc0\xaf\"", "invalid UTF-8 at line 1 column 2"},          // overlong
      {"\"\xe0\x80\xaf\"", "invalid UTF-8 at line 1 column 3"},      // overlong
      {"\"\xed\xa0\x80\"", "invalid UTF-8 at line 1 column 3"},      // encoded surrogate
      {"\"\xf4\x90\x80\x80\"", "invalid UTF-8 at line 1 column 3"},  // above U+10FFFF
      {"\"\xe2\x82\"", "invalid UTF-8 at line 1 column 4"},
      {"\"\xe2\x82", "EOF while parsing a string at line 1 column 3"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_error(c.input), c.expected) << c.input;
}

TEST(JsonParse, ErrorMessageKeepsTheBareText) {
  try {
    json::parse("[1,\n2,]");
    // Reached only if parse accepts the text; without it the test would pass when no error is
    // thrown.
    FAIL();
  } catch (const json::Error& e) {
    EXPECT_EQ(e.message(), "trailing comma");
    EXPECT_EQ(e.line(), 2);
    EXPECT_EQ(e.column(), 3);
  }
}

TEST(JsonParse, StringsDecodeEscapesAndKeepValidUtf8) {
  // The two surrogate escapes join into one code point: 0x3D << 10 plus 0x200 is 0xF600, and
  // adding 0x10000 gives U+1F600. A U+FFFD already in the input is kept as valid text.
  const std::vector<TextCase> cases = {
      {R"("a\"b\\c\/d\b\f\n\r\t")", "a\"b\\c/d\b\f\n\r\t"},
      {R"("\u00e9\u20AC")", "é€"},
      {R"("\ud83d\ude00")", "😀"},
      {R"("\u0000")", std::string(1, '\0')},
      {"\"é😀\x7f\"", "é😀\x7f"},
      {"\"\xef\xbf\xbd\xf4\x8f\xbf\xbf\"", "\xef\xbf\xbd\xf4\x8f\xbf\xbf"},  // U+FFFD, U+10FFFF
      {R"("")", ""},
  };
  for (const auto& c : cases) {
    Value v = json::parse(c.input);
    ASSERT_EQ(v.type, Type::String) << c.input;
    EXPECT_EQ(v.text, c.expected) << c.input;
  }
}

TEST(JsonParse, KeepsMemberOrderDuplicatesAndEndPositions) {
  Value v = json::parse(" {\"b\": 1,\r\n\t\"a\": [true, null],\n\"b\": \"x\"} \n");
  ASSERT_EQ(v.type, Type::Object);
  ASSERT_EQ(v.members.size(), 3u);
  EXPECT_EQ(v.members[0].first, "b");
  EXPECT_EQ(v.members[1].first, "a");
  EXPECT_EQ(v.members[2].first, "b");
  // find returns the first of the two b members; the second stays reachable through members.
  EXPECT_EQ(v.find("b")->text, "1");
  EXPECT_EQ(v.find("c"), nullptr);
  const Value& list = v.members[1].second;
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ((std::pair{list.line, list.column}), (std::pair{2, 18}));
  EXPECT_EQ((std::pair{list.items[1].line, list.items[1].column}), (std::pair{2, 17}));
  EXPECT_EQ((std::pair{v.members[2].second.line, v.members[2].second.column}), (std::pair{3, 8}));
  EXPECT_EQ((std::pair{v.line, v.column}), (std::pair{3, 9}));
}

TEST(JsonParse, NestingLimit) {
  // inner is empty for arrays but 1 for objects, as an object member needs a value even at the
  // deepest level.
  auto nested = [](int depth, const char* open, const char* inner, const char* close) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    s += inner;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
  };
  EXPECT_EQ(parse_error(nested(128, "[", "", "]")), "ok");
  EXPECT_EQ(parse_error(nested(129, "[", "", "]")),
            "recursion limit exceeded at line 1 column 129");
  EXPECT_EQ(parse_error(nested(128, "{\"a\":", "1", "}")), "ok");
  // Each level takes five bytes, so 128 levels fill 640 columns and the 129th brace stands in
  // column 641.
  EXPECT_EQ(parse_error(nested(129, "{\"a\":", "1", "}")),
            "recursion limit exceeded at line 1 column 641");
  // The limit is hit at the same column however deep the input goes, before the missing closing
  // brackets can matter.
  EXPECT_EQ(parse_error(std::string(100000, '[')), "recursion limit exceeded at line 1 column 129");
}

TEST(JsonNumbers, LexemeKinds) {
  struct Case {
    std::string input;
    NumberKind kind;
  };
  // The kind follows from the spelling: a fraction or exponent makes Float, otherwise a leading
  // minus makes Negative. Size does not matter, so 18446744073709551616, one more than a uint64
  // holds, is still Unsigned, and 1e-400 is accepted although it underflows a double.
  const std::vector<Case> cases = {
      {"0", NumberKind::Unsigned},  {"18446744073709551616", NumberKind::Unsigned},
      {"-0", NumberKind::Negative}, {"-12", NumberKind::Negative},
      {"1.0", NumberKind::Float},   {"1e2", NumberKind::Float},
      {"-1E-2", NumberKind::Float}, {"1e-400", NumberKind::Float},
  };
  for (const auto& c : cases) {
    Value v = json::parse(c.input);
    ASSERT_EQ(v.type, Type::Number) << c.input;
    EXPECT_EQ(v.number_kind, c.kind) << c.input;
    EXPECT_EQ(v.text, c.input);
  }
}

TEST(JsonNumbers, ScalarReadersCheckKindAndRange) {
  using Reader = std::function<std::string(const Value&)>;
  auto str = [](auto n) { return std::to_string(n); };
  // Stored as a Reader, not auto, because Case keeps a reference. A plain lambda would be
  // converted to a temporary std::function that dies once the table is built, leaving the
  // reference dangling.
  const Reader i64 = [&](const Value& v) { return str(json::as_i64(v)); };
  const Reader u64 = [&](const Value& v) { return str(json::as_u64(v)); };
  const Reader u32 = [&](const Value& v) { return str(json::as_u32(v)); };
  const Reader i32 = [&](const Value& v) { return str(json::as_i32(v)); };
  const Reader u8 = [&](const Value& v) { return str(unsigned{json::as_u8(v)}); };
  // Going through the Writer shows that the result is a double: -7 comes back as -7.0 and 1e-400
  // as 0.0.
  const Reader f64 = [&](const Value& v) { return json::Writer().number(json::as_f64(v)).take(); };
  const Reader boolean = [&](const Value& v) { return str(json::as_bool(v)); };
  const Reader string = [&](const Value& v) { return json::as_string(v); };
  struct Case {
    std::string input;
    const Reader& reader;
    std::string expected;
  };
  // Two kinds of failure are told apart. An integer that fits 64 bits but not the target is an
  // invalid value, as 256 is for u8; a fraction or exponent is an invalid type even when the value
  // is whole, as 1e2 is for u8. An integer beyond 64 bits is also described as floating point, so
  // 18446744073709551616 shows up as 18446744073709552000.0.
  const std::vector<Case> cases = {
      {"9223372036854775807", i64, "9223372036854775807"},
      {"-9223372036854775808", i64, "-9223372036854775808"},
      {"9223372036854775808", i64, "invalid value: integer `9223372036854775808`, expected i64"},
      {"-9223372036854775809", i64,
       "invalid type: floating point `-9223372036854776000.0`, expected i64"},
      {"18446744073709551615", u64, "18446744073709551615"},
      {"18446744073709551616", u64,
       "invalid type: floating point `18446744073709552000.0`, expected u64"},
      {"99999999999999999999", u64,
       "invalid type: floating point `100000000000000000000.0`, expected u64"},
      {"-1", u64, "invalid value: integer `-1`, expected u64"},
      {"-0", u64, "0"},
      {"4294967295", u32, "4294967295"},
      {"4294967296", u32, "invalid value: integer `4294967296`, expected u32"},
      {"-1", u32, "invalid value: integer `-1`, expected u32"},
      {"1.0", u32, "invalid type: floating point `1.0`, expected u32"},
      {"2147483647", i32, "2147483647"},
      {"-2147483648", i32, "-2147483648"},
      {"2147483648", i32, "invalid value: integer `2147483648`, expected i32"},
      {"-2147483649", i32, "invalid value: integer `-2147483649`, expected i32"},
      {"255", u8, "255"},
      {"256", u8, "invalid value: integer `256`, expected u8"},
      {"1e2", u8, "invalid type: floating point `100.0`, expected u8"},
      {"\"5\"", u8, "invalid type: string \"5\", expected u8"},
      {"null", u8, "invalid type: null, expected u8"},
      {"5.5", f64, "5.5"},
      {"-7", f64, "-7.0"},
      {"1e-400", f64, "0.0"},
      {"\"1\"", f64, "invalid type: string \"1\", expected f64"},
      {"true", boolean, "1"},
      {"0", boolean, "invalid type: integer `0`, expected a boolean"},
      {"\"x\"", string, "x"},
      {"[]", string, "invalid type: sequence, expected a string"},
      {"null", string, "invalid type: null, expected a string"},
  };
  for (const auto& c : cases) EXPECT_EQ(read(c.input, c.reader), c.expected) << c.input;
}

TEST(JsonDecode, DescribeReceivedValues) {
  // describe writes floating point without an exponent, where Writer::number may use one: 1e-7
  // reads 0.0000001 here. The sign of zero is dropped for the integer -0 but kept for -0.0.
  const std::vector<TextCase> cases = {
      {"-1", "integer `-1`"},
      {"-0", "integer `0`"},
      {"18446744073709551615", "integer `18446744073709551615`"},
      {"5.5", "floating point `5.5`"},
      {"100.0", "floating point `100.0`"},
      {"1e2", "floating point `100.0`"},
      {"-0.0", "floating point `-0.0`"},
      {"1e-7", "floating point `0.0000001`"},
      {"1e23", "floating point `100000000000000000000000.0`"},
      {R"("a\"b\n\u0001")", R"(string "a\"b\n\u0001")"},
      {"null", "null"},
      {"true", "boolean `true`"},
      {"false", "boolean `false`"},
      {"[1]", "sequence"},
      {"{}", "map"},
  };
  for (const auto& c : cases) EXPECT_EQ(json::describe(json::parse(c.input)), c.expected);
  EXPECT_EQ(json::describe(Value::of_int(-3)), "integer `-3`");
  EXPECT_EQ(json::describe(Value::of_uint(7)), "integer `7`");
}

TEST(JsonDecode, PositionOnlyForValuesReadFromText) {
  try {
    json::decode_text("[1,\n 2.5]", [](const Value& v) { return json::as_u32(v.items[1]); });
    FAIL();
  } catch (const json::Error& e) {
    EXPECT_STREQ(e.what(), "invalid type: floating point `2.5`, expected u32 at line 2 column 4");
    EXPECT_EQ(e.message(), "invalid type: floating point `2.5`, expected u32");
  }
  try {
    // A Value made by of_int was not read from text, so what() carries no position suffix.
    json::as_u8(Value::of_int(300));
    FAIL();
  } catch (const json::Error& e) {
    EXPECT_STREQ(e.what(), "invalid value: integer `300`, expected u8");
  }
}

TEST(JsonDecode, Variants) {
  auto variant = [](std::string_view text, std::initializer_list<std::string_view> names) {
    // as_variant yields the index of the matching name, so b among a, b, c gives 1. Matching is
    // case sensitive, and the error wording depends on whether there are no, one or several names.
    return read(text, [&](const Value& v) { return std::to_string(json::as_variant(v, names)); });
  };
  EXPECT_EQ(variant(R"("b")", {"a", "b", "c"}), "1");
  EXPECT_EQ(variant(R"("x")", {"a", "b", "c"}),
            "unknown variant `x`, expected one of `a`, `b`, `c`");
  EXPECT_EQ(variant(R"("x")", {"a"}), "unknown variant `x`, expected `a`");
  EXPECT_EQ(variant(R"("x")", {}), "unknown variant `x`, there are no variants");
  EXPECT_EQ(variant(R"("A")", {"a"}), "unknown variant `A`, expected `a`");
  EXPECT_EQ(variant("1", {"a"}), "invalid type: integer `1`, expected a string");
}

TEST(JsonDecode, Sequences) {
  auto strings = [](std::string_view text) {
    return read(text, [](const Value& v) {
      std::string joined;
      // The bar ends each element, so the joined text shows where one stops and the next begins.
      for (const auto& s : json::as_strings(v)) joined += s + "|";
      return joined;
    });
  };
  EXPECT_EQ(strings(R"(["a","b"])"), "a|b|");
  EXPECT_EQ(strings(R"(["a",1])"), "invalid type: integer `1`, expected a string");
  EXPECT_EQ(strings(R"({"a":1})"), "invalid type: map, expected a sequence");
}

// A record with fields id (required), name (optional, defaults to "anon") and tags (optional).
std::string read_item(std::string_view text) {
  return read(text, [](const Value& v) {
    // The order of this list matters: when the value is an array, its elements are matched to the
    // fields by position, so id is element 0 and tags is element 2.
    json::Record r(v, "struct Item", {"id", "name", "tags"});
    std::string out = std::to_string(json::as_u32(r.required("id")));
    // non_null reports an explicit null the same way as a missing field, so both give anon.
    const Value* name = r.non_null("name");
    out += "," + (name ? json::as_string(*name) : std::string("anon"));
    const Value* tags = r.optional("tags");
    // optional keeps the two apart: a null pointer means the field is missing, a pointer to a null
    // value means it was written as null. The pointer has to be tested before is_null is called.
    out += tags == nullptr ? ",absent" : tags->is_null() ? ",null" : "," + json::describe(*tags);
    return out;
  });
}

TEST(JsonRecord, ObjectAndArrayForms) {
  // Unknown keys are ignored even when repeated, whereas a repeated declared field is an error. A
  // short array leaves its trailing fields absent, so [1] works but [] lacks id, and an array
  // longer than the field list is rejected.
  const std::vector<TextCase> cases = {
      {R"({"id":1,"name":"x","tags":[]})", "1,x,sequence"},
      {R"({"tags":null,"name":"x","id":1})", "1,x,null"},
      {R"({"id":1,"extra":{"deep":[1]},"extra":2})", "1,anon,absent"},
      {R"({"id":1,"name":null})", "1,anon,absent"},
      {R"({"id":1,"id":2})", "duplicate field `id`"},
      {R"({"name":"x"})", "missing field `id`"},
      {R"({"id":"1"})", "invalid type: string \"1\", expected u32"},
      {R"([1,"x",[]])", "1,x,sequence"},
      {R"([1])", "1,anon,absent"},
      {R"([])", "missing field `id`"},
      {R"([1,"x",[],4])", "invalid length 4, expected struct Item with 3 elements"},
      {R"("item")", "invalid type: string \"item\", expected struct Item"},
      {R"(null)", "invalid type: null, expected struct Item"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_item(c.input), c.expected) << c.input;
}

TEST(JsonRecord, ErrorsArePositioned) {
  // read would drop the position, so this helper goes through decode_text and returns what().
  auto error = [](std::string_view text) {
    try {
      json::decode_text(text, [](const Value& v) {
        json::Record r(v, "struct Item", {"id", "name", "tags"});
        return json::as_u32(r.required("id"));
      });
      return std::string("ok");
    } catch (const json::Error& e) {
      return std::string(e.what());
    }
  };
  EXPECT_EQ(error("{\n  \"name\": \"x\"\n}"), "missing field `id` at line 3 column 1");
  EXPECT_EQ(error("{\"id\": 1,\n \"id\": 22}"), "duplicate field `id` at line 2 column 9");
  EXPECT_EQ(error("[1, 2, 3, 4]"),
            "invalid length 4, expected struct Item with 3 elements at line 1 column 12");
  EXPECT_EQ(error("{\"id\": -1}"), "invalid value: integer `-1`, expected u32 at line 1 column 9");
}

TEST(JsonWriter, EscapesStrings) {
  const std::vector<TextCase> cases = {
      {"plain", R"("plain")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("\0\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"/\x7f", "\"/\x7f\""},
      {"é€😀", "\"é€😀\""},
      {"\xff", "\"\xef\xbf\xbd\""},
      {"a\xc3", "\"a\xef\xbf\xbd\""},
      {"\xe2\x82(", "\"\xef\xbf\xbd(\""},                            // truncated, one U+FFFD
      {"\xf0\x9f\x98", "\"\xef\xbf\xbd\""},                          // truncated 4-byte
      {"\xc0\xaf", "\"\xef\xbf\xbd\xef\xbf\xbd\""},                  // overlong: each byte
      {"\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},  // surrogate: each byte
      {"\xf4\x90\x80\x80x", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbdx\""},
      {"\x80\x80\xe2\x82\xac", "\"\xef\xbf\xbd\xef\xbf\xbd€\""},
  };
  for (const auto& c : cases) EXPECT_EQ(json::quote(c.input), c.expected) << c.input;
}

TEST(JsonWriter, Numbers) {
  struct Case {
    double d;
    std::string expected;
  };
  // A whole value written without an exponent keeps a .0, so it parses back as Float and not as an
  // integer kind. NaN and the infinities become null, since JSON has no number for them.
  const std::vector<Case> cases = {
      {1.0, "1.0"},
      {0.1, "0.1"},
      {-0.0, "-0.0"},
      {1.5, "1.5"},
      {123456789012.0, "123456789012.0"},
      {1e20, "1e20"},
      {1e-7, "1e-7"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
      {std::nan(""), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(json::Writer().number(c.d).take(), c.expected) << c.d;
  json::Writer w;
  // Integers must not pass through a double, which would round 9223372036854775807 to
  // 9223372036854775808.
  w.begin_array()
      .integer(std::numeric_limits<std::int64_t>::min())
      .integer(std::numeric_limits<std::int64_t>::max())
      .unsigned_integer(std::numeric_limits<std::uint64_t>::max())
      .end_array();
  EXPECT_EQ(w.str(), "[-9223372036854775808,9223372036854775807,18446744073709551615]");
}

TEST(JsonWriter, WritesMembersInOrder) {
  json::Writer w;
  // The writer puts in commas and colons itself, and members appear in call order, so z stays
  // before a. string_or_null keeps the key and writes null for an empty optional; raw places its
  // JSON text unquoted.
  w.begin_object()
      .key("z")
      .string("a\n")
      .key("a")
      .begin_array()
      .boolean(true)
      .null()
      .begin_object()
      .end_object()
      .end_array()
      .key("o")
      .string_or_null(std::nullopt)
      .key("s")
      .string_or_null("x")
      .key("r")
      .raw(R"({"k":[1]})")
      .key("e")
      .begin_array()
      .end_array()
      .end_object();
  EXPECT_EQ(w.take(), R"({"z":"a\n","a":[true,null,{}],"o":null,"s":"x","r":{"k":[1]},"e":[]})");
}

TEST(JsonWriterDeathTest, MisuseIsFatal) {
  // EXPECT_DEATH runs the statement in a child process and matches the text against its stderr, so
  // misuse has to end the process; throwing an exception would not pass.
  EXPECT_DEATH(json::Writer().begin_object().string("x"), "without a key");
  EXPECT_DEATH(json::Writer().begin_array().key("x"), "outside an object");
  EXPECT_DEATH(json::Writer().begin_object().key("a").key("b"), "key after a key");
  EXPECT_DEATH(json::Writer().begin_array().end_object(), "without begin_object");
  EXPECT_DEATH(json::Writer().begin_object().key("a").end_object(), "without a value");
  EXPECT_DEATH(json::Writer().end_array(), "without begin_array");
  EXPECT_DEATH(json::Writer().null().null(), "second top-level value");
}

TEST(JsonRoundTrip, WriteOfParseIsCanonical) {
  // Input that is already compact must come back byte for byte: numbers keep their spelling, as in
  // 1.5e3, 1E-2 and -0, and b stays ahead of a.
  const std::string compact =
      R"({"b":1,"a":[true,false,null,-0,1.5e3,1E-2,18446744073709551616,"\u0000é\"\\\u001f"],)"
      R"("b":{"":[[],{}]}})";
  EXPECT_EQ(json::write(json::parse(compact)), compact);
  // Here the text changes but not its content: spaces go, the escaped é and slash become plain
  // characters, and the tab stays escaped.
  Value v = json::parse(" [ \"\\u00e9\\/\\t\" , {\"k\" : -12 } ]\n");
  std::string written = json::write(v);
  EXPECT_EQ(written, "[\"é/\\t\",{\"k\":-12}]");
  // Positions differ once the spaces are gone, which is why same leaves them out.
  EXPECT_TRUE(same(json::parse(written), v));
}

}  // namespace
