// Running one table of JSON cases through both readers of a record.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/json.hpp"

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

}  // namespace workflow_engine::testing
