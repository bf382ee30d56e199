#include "foundation/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace foundation::utf8 {
namespace {

#define R "\xEF\xBF\xBD"  // U+FFFD

TEST(Utf8Test, LossyReplacesEachMaximalInvalidSubpart) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"", ""},
      {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"\xEF\xBF\xBD", R},            // a real U+FFFD is valid
      {"\xC0\xAF", R R},              // overlong "/"
      {"\xE0\x80\xAF", R R R},        // overlong, 3 bytes
      {"\xF0\x80\x80\xAF", R R R R},  // overlong, 4 bytes
      {"\xED\xA0\x80", R R R},        // surrogate U+D800
      {"\xF4\x90\x80\x80", R R R R},  // above U+10FFFF
      {"\xE2\x82Z", R "Z"},           // truncated 3-byte sequence is one subpart
      {"\xE2\x82", R},                // ... also at the end
      {"\xF0\x9F\x98", R},            // truncated 4-byte sequence
      {"\xE2\x82\xE2\x82\xAC", R "\xE2\x82\xAC"},
      {"\xF5\x80", R R},
      {"\xFF", R},
      {"a\x80\x80z", "a" R R "z"},  // lone continuation bytes
      {"\xC2", R},
      // The example of the Unicode standard for the maximal-subpart practice.
      {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64", "a" R R R "b" R "c" R R "d"},
      // Past the eight-byte ASCII fast path.
      {"abcdefghijklmnop\xFFq", "abcdefghijklmnop" R "q"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    EXPECT_EQ(lossy(c.in), c.out);
    EXPECT_EQ(valid(c.in), c.in == c.out);
    EXPECT_TRUE(valid(lossy(c.in)));

    // Decoding with `next` sees the same code points as the repaired text, and `count` agrees.
    std::string decoded;
    std::size_t n = 0;
    for (std::size_t i = 0; i < c.in.size(); ++n) append(decoded, next(c.in, i));
    EXPECT_EQ(decoded, c.out);
    EXPECT_EQ(count(c.in), n);
    EXPECT_EQ(count(c.out), n);
  }
}

TEST(Utf8Test, CountAndByteOffset) {
  const std::string s = "0123456789\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";  // 10 digits, é € 😀 z
  EXPECT_EQ(count(s), 14u);
  const struct {
    std::size_t n;
    std::size_t offset;
  } cases[] = {{0, 0}, {9, 9}, {10, 10}, {11, 12}, {12, 15}, {13, 19}, {14, 20}, {99, 20}};
  for (const auto& c : cases) EXPECT_EQ(byte_offset(s, c.n), c.offset) << c.n;
  EXPECT_EQ(byte_offset("", 3), 0u);
}

TEST(Utf8Test, AppendEncodesScalarValuesOnly) {
  const struct {
    char32_t cp;
    std::string bytes;
  } cases[] = {
      {0x0, std::string(1, '\0')},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0xD800, R},
      {0xDFFF, R},
      {0x110000, R},
  };
  for (const auto& c : cases) {
    std::string out;
    append(out, c.cp);
    EXPECT_EQ(out, c.bytes) << static_cast<unsigned>(c.cp);
  }
}

TEST(Utf8Test, TrimRemovesWhiteSpaceOnly) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"", ""},
      {" \t\n\v\f\r", ""},
      {"\xE3\x80\x80 a b\xC2\x85", "a b"},  // U+3000 ... U+0085
      {"\xC2\xA0\xE1\x9A\x80\xE2\x80\x80\xE2\x80\x8A\xE2\x80\xA8\xE2\x80\xA9\xE2\x80\xAF"
       "\xE2\x81\x9Fx\xE2\x80\xAF\xE2\x81\x9F\xE2\x80\xA8",
       "x"},
      {"\xE2\x80\x8Bx\xE2\x80\x8B", "\xE2\x80\x8Bx\xE2\x80\x8B"},  // U+200B is not white space
      {"\xE1\xA0\x8Ex\xE1\xA0\x8E", "\xE1\xA0\x8Ex\xE1\xA0\x8E"},  // nor is U+180E
      {"x\x85", "x\x85"},                          // a lone continuation byte is not U+0085
      {"\xE3\x80x\xE3\x80", "\xE3\x80x\xE3\x80"},  // nor is a truncated U+3000
      {" \xFF ", "\xFF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    EXPECT_EQ(trim(c.in), c.out);
    EXPECT_EQ(is_blank(c.in), c.out.empty());
  }
  EXPECT_EQ(trim_start(" a "), "a ");
  EXPECT_EQ(trim_end(" a\xE3\x80\x80"), " a");
}

#undef R

}  // namespace
}  // namespace foundation::utf8
