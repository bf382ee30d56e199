/*
 * Checks percent-decoding on whole strings, and the helper that reads one escape at the start of a
 * text and returns nothing when none is there.
 */
#include "foundation/percent.hpp"

#include <gtest/gtest.h>

#include <string>

namespace foundation::percent {
namespace {

TEST(PercentTest, DecodesEscapesAndKeepsABrokenOneAsItIs) {
  // In the last row the first "%" is followed by "%4", not two hex digits, so it alone is kept and
  // "%41" still decodes.
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"", ""},
      {"a%20b", "a b"},
      {"%2f%2F", "//"},
      {"%C3%A9", "\xC3\xA9"},
      {"%00", std::string(1, '\0')},
      {"100%", "100%"},    // no digits
      {"%4", "%4"},        // one digit at the end
      {"%zz%41", "%zzA"},  // not hex, then an escape
      {"%%41", "%A"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode(c.in), c.out) << c.in;
}

TEST(PercentTest, EscapeAtReadsOnlyAWholeEscapeAtTheStart) {
  EXPECT_EQ(escape_at("%41rest"), 'A');
  EXPECT_EQ(escape_at("a%41"), std::nullopt);
  EXPECT_EQ(escape_at("%4"), std::nullopt);
  EXPECT_EQ(escape_at("%g1"), std::nullopt);
}

}  // namespace
}  // namespace foundation::percent
