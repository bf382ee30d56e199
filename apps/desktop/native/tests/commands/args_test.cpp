/*
 * Checks how command arguments are read from a payload, and the exact words of each refusal. A
 * payload is either parsed JSON or raw bytes; Args takes it together with the command's name and
 * decodes one key per call, throwing a CommandError that names both the key and the command. Most
 * checks go through a helper that turns a read into its message, or "ok", so tables of payloads
 * can be compared as text. Other code shows these messages to callers as they are, so a changed
 * word is a changed answer.
 */
#include "commands/args.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vorlix::commands {
namespace {

namespace json = foundation::json;

Payload object(std::string_view text) {
  return json::parse(text);
}

// Runs `read` and answers the error message, or "ok".
std::string outcome(const Payload& payload, const std::function<void(const Args&)>& read,
                    std::string_view command = "item_get") {
  // Only CommandError is turned into text. Any other exception leaves this function and fails the
  // test, so a reader that throws the wrong type is noticed.
  try {
    read(Args(command, payload));
  } catch (const base::CommandError& e) {
    return e.what();
  }
  return "ok";
}

// The readers drop the decoded values, as this table is about acceptance and wording; the values
// themselves are checked in DecodesValues.
TEST(Args, MessagesForEveryKind) {
  using R = std::function<void(const Args&)>;
  const R id = [](const Args& a) { a.id("id"); };
  const R ids = [](const Args& a) { a.ids("ids"); };
  const R text = [](const Args& a) { a.text("text"); };
  const R texts = [](const Args& a) { a.texts("paths"); };
  const R flag = [](const Args& a) { a.flag("on"); };
  const R number = [](const Args& a) { a.number("width"); };
  const R map = [](const Args& a) { a.text_map("values"); };
  // A record is decoded by the caller's function. An error thrown inside it is reported under the
  // outer key: a bad limit names `query`, not `limit`. The returned 0 only gives the decoder a
  // result.
  const R query = [](const Args& a) {
    a.record("query", [](const json::Value& v) {
      json::Record r(v, "struct ListQuery", {"limit"});
      if (const json::Value* f = r.optional("limit")) json::as_u32(*f);
      return 0;
    });
  };
  const std::string pre = "invalid args `id` for command `item_get`: ";
  struct Case {
    const char* payload;
    R read;
    std::string message;
  };
  // The id rows walk the edges of a 64-bit integer: -9223372036854775808 is the lowest value and
  // passes, while 9223372036854775808 is one above the highest and is an invalid value, not an
  // invalid type. A number written with a point or an exponent is floating point even when whole,
  // so 5e0 is refused and shown as 5.0. Unknown keys are ignored. A key given twice at the top
  // level is accepted, but a field given twice inside a record is an error.
  const Case cases[] = {
      {R"({"id":5,"extra":1})", id, "ok"},
      {R"({"id":-9223372036854775808})", id, "ok"},
      {"{}", id, pre + "command item_get missing required key id"},
      {"[5]", id, pre + "command item_get missing required key id"},  // not an object: no keys
      {R"({"ID":5})", id, pre + "command item_get missing required key id"},
      {R"({"id":"5"})", id, pre + "invalid type: string \"5\", expected i64"},
      {R"({"id":5.5})", id, pre + "invalid type: floating point `5.5`, expected i64"},
      {R"({"id":5e0})", id, pre + "invalid type: floating point `5.0`, expected i64"},
      {R"({"id":9223372036854775808})", id,
       pre + "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"id":null})", id, pre + "invalid type: null, expected i64"},
      {R"({"id":"5","id":6})", id, "ok"},  // the last of two counts, as in a map
      {R"({"ids":[1,2]})", ids, "ok"},
      {R"({"ids":[1,"2"]})", ids,
       "invalid args `ids` for command `item_get`: invalid type: string \"2\", expected i64"},
      {R"({"ids":{}})", ids,
       "invalid args `ids` for command `item_get`: invalid type: map, expected a sequence"},
      {R"({"text":7})", text,
       "invalid args `text` for command `item_get`: invalid type: integer `7`, expected a string"},
      {R"({"paths":["a",null]})", texts,
       "invalid args `paths` for command `item_get`: invalid type: null, expected a string"},
      {R"({"on":1})", flag,
       "invalid args `on` for command `item_get`: invalid type: integer `1`, expected a boolean"},
      {R"({"width":1.5e2})", number, "ok"},
      {R"({"width":-3})", number, "ok"},
      {R"({"width":"3"})", number,
       "invalid args `width` for command `item_get`: invalid type: string \"3\", expected f64"},
      {R"({"values":{"a":"b"}})", map, "ok"},
      {R"({"values":{"a":1}})", map,
       "invalid args `values` for command `item_get`: invalid type: integer `1`, expected a "
       "string"},
      {R"({"values":["a"]})", map,
       "invalid args `values` for command `item_get`: invalid type: sequence, expected a map"},
      {R"({"query":{"limit":-1}})", query,
       "invalid args `query` for command `item_get`: invalid value: integer `-1`, expected u32"},
      {R"({"query":{"limit":1,"limit":2}})", query,
       "invalid args `query` for command `item_get`: duplicate field `limit`"},
      {R"({"query":[1,2]})", query,
       "invalid args `query` for command `item_get`: invalid length 2, expected struct ListQuery "
       "with 1 element"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcome(object(c.payload), c.read), c.message) << c.payload;
  }
}

TEST(Args, OptionalKindsTakeMissingAndNullAsNothing) {
  const Payload absent = object("{}");
  const Payload null = object(R"({"plain":null,"title":null,"draft":null})");
  // A key left out and a key set to null must read the same.
  for (const Payload* p : {&absent, &null}) {
    const Args a("item_copy", *p);
    // A missing flag reads as false, so a body cannot tell it from one sent as false; text and
    // records keep the difference as nullopt.
    EXPECT_FALSE(a.optional_flag("plain"));
    EXPECT_EQ(a.optional_text("title"), std::nullopt);
    // This decoder answers 1 whatever it is given, so nullopt shows that null was not passed off
    // as a decoded value.
    EXPECT_EQ(a.optional_record("draft", [](const json::Value&) { return 1; }), std::nullopt);
  }
  const Payload set = object(R"({"plain":true,"title":"t","draft":{}})");
  const Args a("item_copy", set);
  EXPECT_TRUE(a.optional_flag("plain"));
  EXPECT_EQ(a.optional_text("title"), "t");
  // An empty object is a value, so the decoder's result comes back.
  EXPECT_EQ(a.optional_record("draft", [](const json::Value&) { return 1; }), 1);
  // Optional covers only missing and null; a value of the wrong type is still refused.
  EXPECT_EQ(outcome(
                object(R"({"plain":"yes"})"), [](const Args& a) { a.optional_flag("plain"); },
                "item_copy"),
            "invalid args `plain` for command `item_copy`: invalid type: string \"yes\", "
            "expected a boolean");
}

// Bytes have no keys at all, so even an optional argument fails instead of reading as nothing.
TEST(Args, BytesPayloadFailsEveryKey) {
  const Payload bytes = Bytes{"\x01\x02"};
  EXPECT_EQ(outcome(
                bytes, [](const Args& a) { a.optional_flag("plain"); }, "item_copy"),
            "invalid args `plain` for command `item_copy`: command item_copy expected a value for "
            "key plain but the IPC call used a bytes payload");
  EXPECT_EQ(outcome(
                bytes, [](const Args& a) { a.ids("ids"); }, "items_delete"),
            "invalid args `ids` for command `items_delete`: command items_delete expected a value "
            "for key ids but the IPC call used a bytes payload");
}

TEST(Args, DecodesValues) {
  // Lists keep their order and their repeats, so 3,1,3 stays as it is. In the map the last value
  // of a repeated key wins, so x is 2, and an empty text is kept. The integer 2 is accepted where
  // a floating point number is wanted.
  const Payload p = object(
      R"({"id":-4,"ids":[3,1,3],"paths":["/a","é"],"values":{"x":"1","x":"2","y":""},"w":2})");
  const Args a("c", p);
  EXPECT_EQ(a.id("id"), -4);
  EXPECT_EQ(a.ids("ids"), (std::vector<std::int64_t>{3, 1, 3}));
  EXPECT_EQ(a.texts("paths"), (std::vector<std::string>{"/a", "é"}));
  EXPECT_EQ(a.text_map("values"), (std::map<std::string, std::string>{{"x", "2"}, {"y", ""}}));
  EXPECT_EQ(a.number("w"), 2.0);
}

}  // namespace
}  // namespace vorlix::commands
