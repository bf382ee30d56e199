// Settings values, statistics and VACUUM: the store's operations for the application's own rows.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store_fixture.hpp"

namespace clipboard_core::testing {
namespace {

class StoreSettingsTest : public StoreTest {};

TEST_F(StoreSettingsTest, ValuesAreKeptByExactKeyAndReplaced) {
  EXPECT_EQ(store_.setting("settings"), std::nullopt);
  EXPECT_EQ(store_.set_setting("settings", "{\"a\":1}"), 1);
  // The overwrite returns 1 just like the first insert, so the result does not tell whether the
  // key existed.
  EXPECT_EQ(store_.set_setting("settings", "{\"a\":2}"), 1);
  EXPECT_EQ(store_.setting("settings"), "{\"a\":2}");
  // A case-insensitive key comparison would find the row here.
  EXPECT_EQ(store_.setting("Settings"), std::nullopt);
  EXPECT_EQ(store_.setting("settings%"), std::nullopt);  // no pattern matching on keys
  // The second write replaced the row instead of adding one.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM settings"), 1);
}

TEST_F(StoreSettingsTest, ReplaceKeepsTheOldValueAsideOnlyWhenAsked) {
  // Sees the old value and asks to keep it only when it is exactly "bad"; "new", "newer" and
  // "newest" are overwritten without a copy.
  auto keep_if_bad = [](std::string_view old) { return old == "bad"; };
  // Nothing there, or a value that need not be kept: a plain write.
  EXPECT_EQ(store_.replace_setting("k", "bad", keep_if_bad, "k.old"), std::nullopt);
  // The old value goes aside under the first free key; the new one is written.
  EXPECT_EQ(store_.replace_setting("k", "new", keep_if_bad, "k.old"), "k.old");
  store_.set_setting("k", "bad");
  // "k.old" is still held by the previous replace, so numbering goes on at 2; there is no "-1".
  EXPECT_EQ(store_.replace_setting("k", "newer", keep_if_bad, "k.old"), "k.old-2");
  store_.set_setting("k", "bad");
  EXPECT_EQ(store_.replace_setting("k", "newest", keep_if_bad, "k.old"), "k.old-3");
  // The old value is "newest", so the predicate declines and nullopt reports that nothing was set
  // aside.
  EXPECT_EQ(store_.replace_setting("k", "last", keep_if_bad, "k.old"), std::nullopt);
  EXPECT_EQ(store_.setting("k"), "last");
  for (const char* aside : {"k.old", "k.old-2", "k.old-3"}) EXPECT_EQ(store_.setting(aside), "bad");
}

TEST_F(StoreSettingsTest, AFailedReplaceChangesNothing) {
  store_.set_setting("k", "bad");
  // The predicate's own exception must reach the caller, with the write abandoned.
  EXPECT_THROW(
      store_.replace_setting(
          "k", "new", [](std::string_view) -> bool { throw StoreError::invalid("no"); }, "k.old"),
      StoreError);
  EXPECT_EQ(store_.setting("k"), "bad");
  // One row means no "k.old" copy was left behind either.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM settings"), 1);
  store_.set_setting("x", "y");  // no transaction was left open
}

TEST_F(StoreSettingsTest, StatisticsCountEntriesImagesAndTheirBytes) {
  EXPECT_EQ(store_.statistics(), StoreStatistics{});
  store_.save_capture(text_capture("one"));
  store_.save_capture(text_capture("two"));
  Capture image;
  image.image = ClipImage{"/img/1.png", "", 3, 2, 700, "0123456789abcdef0123456789abcdef"};
  store_.save_capture(image);
  image.image = ClipImage{"/img/2.png", "", 3, 2, 50, "fedcba9876543210fedcba9876543210"};
  store_.save_capture(image);
  // Two texts and two images make 4 entries, 2 of them images, and 700 + 50 = 750 bytes; the texts
  // add nothing to the bytes.
  EXPECT_EQ(store_.statistics(), (StoreStatistics{4, 2, 750}));
}

TEST_F(StoreSettingsTest, VacuumGivesFreePagesBack) {
  for (int i = 0; i < 300; ++i) {
    // The appended number keeps the texts distinct, since i = 0 and i = 26 both repeat 'a'.
    store_.save_capture(
        text_capture(std::string(2000, static_cast<char>('a' + i % 26)) + std::to_string(i)));
  }
  store_.clear(false);
  store_.checkpoint();
  // Must hold before going on: with no free pages beforehand, the zero after the vacuum would
  // prove nothing.
  ASSERT_GT(scalar("PRAGMA freelist_count"), 0);
  store_.vacuum();
  EXPECT_EQ(scalar("PRAGMA freelist_count"), 0);
  EXPECT_EQ(store_.statistics().items, 0);
}

}  // namespace
}  // namespace clipboard_core::testing
