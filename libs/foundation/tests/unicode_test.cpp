#include "foundation/unicode.hpp"

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>

#include <string>

#include "foundation/utf8.hpp"

namespace foundation::unicode {
namespace {

TEST(UnicodeTest, CaseMapping) {
  const struct {
    std::string in;
    std::string lower;
    std::string upper;
  } cases[] = {
      {"", "", ""},
      {"Hello, World 1", "hello, world 1", "HELLO, WORLD 1"},
      {"ΟΔΟΣ ΟΔΟΣ.", "οδος οδος.", "ΟΔΟΣ ΟΔΟΣ."},  // final sigma at each word end
      {"Σ", "σ", "Σ"},                             // no word before it: not final
      {"straße", "straße", "STRASSE"},
      {"ŉ", "ŉ", "ʼN"},
      {"İ", "i\xCC\x87", "İ"},  // root locale: dotted capital I lowers to i + U+0307
      {"iI", "ii", "II"},       // and no dotless ı
      {"ǅ", "ǆ", "Ǆ"},
      {"A\xFFZ\xE2\x82", "a\xEF\xBF\xBDz\xEF\xBF\xBD", "A\xEF\xBF\xBDZ\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(to_lower(c.in), c.lower);
    EXPECT_EQ(to_upper(c.in), c.upper);
  }
}

TEST(UnicodeTest, CaseMappingIgnoresDefaultLocale) {
  const icu::Locale saved = icu::Locale::getDefault();
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale::setDefault(icu::Locale("tr", "TR"), status);
  ASSERT_TRUE(U_SUCCESS(status));
  const std::string lower = to_lower("I");
  const std::string upper = to_upper("i");
  icu::Locale::setDefault(saved, status);
  EXPECT_EQ(lower, "i");
  EXPECT_EQ(upper, "I");
}

TEST(UnicodeTest, Properties) {
  const struct {
    char32_t cp;
    bool alphabetic, lowercase, uppercase, white_space, numeric;
  } cases[] = {
      {U'a', true, true, false, false, false},
      {U'A', true, false, true, false, false},
      {U'ß', true, true, false, false, false},
      {U'ª', true, true, false, false, false},   // Other_Lowercase
      {U'ǅ', true, false, false, false, false},  // titlecase: neither
      {U'5', false, false, false, false, true},
      {U'٣', false, false, false, false, true},  // Nd, Arabic-Indic three
      {U'Ⅻ', true, false, true, false, true},    // Nl, also alphabetic and uppercase
      {U'½', false, false, false, false, true},  // No
      {U'²', false, false, false, false, true},  // No
      {U'_', false, false, false, false, false},
      {0x3000, false, false, false, true, false},
      {0x0085, false, false, false, true, false},
      {0x200B, false, false, false, false, false},
      {0xD800, false, false, false, false, false},
      {0x110000, false, false, false, false, false},
      {0xFFFFFFFF, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.cp));
    EXPECT_EQ(is_alphabetic(c.cp), c.alphabetic);
    EXPECT_EQ(is_lowercase(c.cp), c.lowercase);
    EXPECT_EQ(is_uppercase(c.cp), c.uppercase);
    EXPECT_EQ(is_white_space(c.cp), c.white_space);
    EXPECT_EQ(is_numeric(c.cp), c.numeric);
  }
}

// The hand-written White_Space list in utf8 must stay the property ICU knows.
TEST(UnicodeTest, WhiteSpaceListMatchesIcu) {
  int n = 0;
  for (UChar32 cp = 0; cp <= 0x10FFFF; ++cp) {
    const bool icu = u_isUWhiteSpace(cp);
    ASSERT_EQ(utf8::is_white_space(static_cast<char32_t>(cp)), icu) << cp;
    n += icu;
  }
  EXPECT_EQ(n, 25);
}

TEST(UnicodeTest, GraphemeCount) {
  const struct {
    std::string text;
    std::size_t clusters;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"a\r\nb\n\r", 5},         // CR LF is one cluster, LF CR two
      {"e\xCC\x81\xC3\xA9", 2},  // e + combining acute, precomposed é
      {"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", 2},  // 🇩🇪🇫🇷
      {"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\xF0\x9F\x87\xAB", 2},  // a lone third indicator
      // 👨‍👩‍👧 (three emoji joined by ZWJs), space, x
      {"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7 x", 3},
      {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 1},      // 👍🏽: skin-tone modifier
      {"\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8", 1},  // Hangul L V T jamo
      {"\xC3\xA9\r\n", 2},
      {"\xFF\xFE", 2},  // invalid bytes: one U+FFFD each
      {"a\xCC\x81\xE2\x82", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(grapheme_count(c.text), c.clusters);
  }
}

}  // namespace
}  // namespace foundation::unicode
