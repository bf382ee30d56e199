// Running one table of JSON cases through both readers of a record, writing records back, and
// the outcome of a validator.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/json.hpp"
#include "workflow_engine/error.hpp"

namespace workflow_engine::testing {

namespace json = foundation::json;

// `expected` is the record written back when the input reads, else the bare error message.
struct Case {
  std::string input;
  std::string expected;
};

// Every case must give the same outcome from the text reader and from the reader of a parsed
// value. Only the text reader's errors end in " at line L column C".
template <class T>
void expect_cases(const std::vector<Case>& cases, T (*parse)(std::string_view),
                  T (*read)(const json::Value&),
                  const std::function<std::string(const T&)>& write) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    try {
      EXPECT_EQ(write(parse(c.input)), c.expected);
    } catch (const json::Error& e) {
      EXPECT_EQ(e.message(), c.expected);
      EXPECT_NE(std::string(e.what()).find(" at line "), std::string::npos) << e.what();
    }
    json::Value v = json::parse(c.input);
    try {
      EXPECT_EQ(write(read(v)), c.expected);
    } catch (const json::Error& e) {
      EXPECT_EQ(e.message(), c.expected);
      EXPECT_EQ(std::string(e.what()), e.message());
    }
  }
}

// A record, or a list of them, as its write_json writes it.
template <class T>
std::string json_of(const T& value) {
  json::Writer w;
  if constexpr (requires { value.begin(); }) {
    w.begin_array();
    for (const auto& item : value) write_json(w, item);
    w.end_array();
  } else {
    write_json(w, value);
  }
  return w.take();
}

// "ok", or the message of the WorkflowError that `validate` throws (which must be Invalid).
template <class T>
std::string validation_of(const T& record, void (*validate)(const T&)) {
  try {
    validate(record);
    return "ok";
  } catch (const WorkflowError& e) {
    EXPECT_EQ(e.kind(), WorkflowError::Kind::Invalid);
    return e.what();
  }
}

}  // namespace workflow_engine::testing
