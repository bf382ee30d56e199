// Translation of X11 selection targets and their bytes, both ways.
#include "x11/targets.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace platform_integration::x11 {
namespace {

using ::testing::ElementsAre;
using ::testing::Optional;

TEST(X11TargetsTest, TargetListsBecomeTypesOnceInOwnersOrder) {
  // UTF8_STRING, STRING and the charset form become a single text/plain, placed where the first of
  // them stood. In the same way x-special/gnome-copied-files sets the place of text/uri-list, and
  // the later text/uri-list adds nothing. Protocol targets such as TIMESTAMP and INCR are dropped.
  EXPECT_THAT(types_of_targets({"TARGETS", "TIMESTAMP", "text/html", "UTF8_STRING", "STRING",
                                "text/plain;charset=utf-8", "x-special/gnome-copied-files",
                                "text/uri-list", "MULTIPLE", "SAVE_TARGETS",
                                "x-kde-passwordManagerHint", "image/png", "INCR"}),
              ElementsAre("text/html", "text/plain", "text/uri-list", "x-kde-passwordManagerHint",
                          "image/png"));
  EXPECT_THAT(types_of_targets({}), ElementsAre());
}

TEST(X11TargetsTest, OffersAreServedUnderEveryX11Name) {
  Offer offer;
  offer.add(kPlainText, "caf\xc3\xa9").add(kHtml, "<b>x</b>").add(kFileUrls, "file:///a\r\n");
  offer.add(kConcealedType, "");
  // One added type can yield several targets, grouped in the order of the add calls. STRING
  // appears because this text fits Latin-1, and the concealed type is listed although its bytes
  // are empty.
  EXPECT_THAT(offered_targets(offer),
              ElementsAre("UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "STRING",
                          "text/html", "text/uri-list", "x-special/gnome-copied-files",
                          "org.nspasteboard.ConcealedType"));
  // U+00E9 is C3 A9 in UTF-8 but the single byte E9 in Latin-1.
  EXPECT_THAT(to_target(offer, "STRING"), Optional(std::string("caf\xe9")));
  EXPECT_THAT(to_target(offer, "UTF8_STRING"), Optional(std::string("caf\xc3\xa9")));
  // This form starts with a copy line, and the CRLF that ended the address in the offer is gone.
  EXPECT_THAT(to_target(offer, "x-special/gnome-copied-files"),
              Optional(std::string("copy\nfile:///a")));
  EXPECT_EQ(to_target(offer, "image/png"), std::nullopt);
  EXPECT_EQ(to_target(offer, "TARGETS"), std::nullopt);

  // A text beyond Latin-1 is not offered as STRING at all.
  EXPECT_THAT(offered_targets(Offer{}.add(kPlainText, "\xe2\x82\xac")),
              ElementsAre("UTF8_STRING", "text/plain;charset=utf-8", "text/plain"));
}

TEST(X11TargetsTest, ReceivedBytesAreConvertedOrRefused) {
  struct Case {
    std::string target;
    std::string bytes;
    std::optional<std::string> expected;
  };
  // Strings with embedded NULs are given their length, since a bare literal would end at the first
  // one. The surrogate pair D83D DE00 gives 0x10000 + 0x3D × 0x400 + 0x200 = U+1F600, which is F0
  // 9F 98 80 in UTF-8. Kept file addresses retain their spelling and each ends in CRLF, whatever
  // separated them before. A list left with no address is refused, and so is a copied-files text
  // without its leading copy or cut line.
  const std::vector<Case> cases = {
      {"STRING", "caf\xe9", "caf\xc3\xa9"},
      {"UTF8_STRING", "caf\xc3\xa9", "caf\xc3\xa9"},
      {"text/plain", "caf\xe9", "caf\xc3\xa9"},  // not UTF-8: read as Latin-1
      {"image/png", std::string("\x89PNG\0\1", 6), std::string("\x89PNG\0\1", 6)},
      // HTML: UTF-16 with either byte-order mark, UTF-8 with or without one.
      {"text/html", std::string("\xff\xfe<\0b\0>\0", 8), "<b>"},
      {"text/html", std::string("\xfe\xff\0<\xd8\x3d\xde\x00", 8), "<\xf0\x9f\x98\x80"},
      {"text/html", "\xef\xbb\xbf<p>", "<p>"},
      {"text/html", std::string("<\0b\0>\0", 6), std::nullopt},          // UTF-16 without a mark
      {"text/html", std::string("\xff\xfe<\0\0\xd8", 6), std::nullopt},  // lone surrogate
      {"text/html", "\xff\xfe<", std::nullopt},                          // odd length
      {"text/html", std::string("\xff\xfe<\0\0\0", 6), std::nullopt},    // a NUL
      // File lists: comments, CRLF, other hosts, other schemes and "%00" are dropped.
      {"text/uri-list",
       "# comment\r\nfile:///a%20b\r\nhttp://x/y\r\nfile://otherhost/c\r\n"
       "file://localhost/d\nfile:///e%00f\n\nfile:/g",
       "file:///a%20b\r\nfile://localhost/d\r\nfile:/g\r\n"},
      {"text/uri-list", "https://example.com/\r\n", std::nullopt},
      {"x-special/gnome-copied-files", "cut\nfile:///a\nfile:///b", "file:///a\r\nfile:///b\r\n"},
      {"x-special/gnome-copied-files", "file:///a\nfile:///b", std::nullopt},
      {"x-special/gnome-copied-files", "copy", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(from_target(c.target, c.bytes), c.expected) << c.target << " " << c.bytes;
  }
}

TEST(X11TargetsTest, TextIsAskedForUnderItsBestNameFirst) {
  // The order is a preference: STRING comes last because Latin-1 cannot carry characters above
  // U+00FF.
  EXPECT_THAT(fetch_targets(kPlainText),
              ElementsAre("UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "STRING"));
  EXPECT_THAT(fetch_targets(kFileUrls),
              ElementsAre("text/uri-list", "x-special/gnome-copied-files"));
  // A type without other X11 names is asked for under its own name alone.
  EXPECT_THAT(fetch_targets("image/png"), ElementsAre("image/png"));
}

}  // namespace
}  // namespace platform_integration::x11
