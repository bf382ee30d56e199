/*
 * Checks the table that keeps settings as text under a key, and the typed reading and writing on
 * top of it. Each test has its own database file and a fixed clock. Plain reads and raw SQL show
 * what is really stored, while the typed calls show what the program gets for absent, damaged or
 * unreachable rows. Damaged text must give defaults without being lost, even when new settings are
 * saved over it.
 */
#include "app/settings_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "clipboard_core/sqlite.hpp"
#include "clipboard_core/test_access.hpp"
#include "fixture.hpp"
#include "foundation/time.hpp"

namespace vorlix {
namespace {

using clipboard_core::Store;
using test_support::TempDir;

class SettingsTableTest : public ::testing::Test {
 protected:
  SettingsTableTest() : store_(Store::open(dir_.file("vorlix.db"))) {
    // The fixed time makes the names of set-aside rows predictable, as they end in these
    // milliseconds.
    foundation::set_clock_for_testing([] { return 1'700'000'000'000; });
  }
  // The clock override reaches beyond this fixture, so it is cleared before other tests run.
  ~SettingsTableTest() override { foundation::set_clock_for_testing({}); }

  std::int64_t rows(std::string_view where = "1") {
    // The condition is pasted into the SQL as it stands. The default "1" is true for each row and
    // so counts the whole table.
    auto st = clipboard_core::test_connection(store_).prepare(
        "SELECT COUNT(*) FROM settings WHERE " + std::string(where));
    st.step();
    return st.column_int(0);
  }

  TempDir dir_;
  // Declared after dir_, so the folder exists before the database is opened in it and outlives the
  // open store.
  Store store_;
};

TEST_F(SettingsTableTest, WriteInsertsThenReplacesOneRow) {
  EXPECT_EQ(query_setting_value(store_, "droplets"), std::nullopt);
  EXPECT_EQ(write_setting(store_, "droplets", "[1]"), 1);
  EXPECT_EQ(write_setting(store_, "droplets", "[2]"), 1);
  EXPECT_EQ(query_setting_value(store_, "droplets"), "[2]");
  EXPECT_EQ(rows(), 1);
  EXPECT_EQ(query_setting_value(store_, "Droplets"), std::nullopt);  // keys differ by case
}

TEST_F(SettingsTableTest, SettingsRoundTripAndFallBackToDefaults) {
  EXPECT_EQ(load_settings(store_), Settings{});  // no row

  Settings s;
  s.theme = "dark";
  s.history_limit = 5;
  save_settings(store_, s);
  EXPECT_EQ(query_setting_value(store_, "settings"), to_json(s));
  EXPECT_EQ(load_settings(store_), s);

  write_setting(store_, "Settings", R"({"theme":"light"})");
  EXPECT_EQ(load_settings(store_).theme, "dark");  // "Settings" is not the record
}

TEST_F(SettingsTableTest, UnreadableRowsGiveTheFallbackAndStayUntouched) {
  // The first text holds the word "yes" so that the check on the captured output below can tell
  // whether stored content leaked into it.
  const char* damaged[] = {
      R"({"island":"yes"})",   // wrong member type
      R"({"theme":"dark"}x)",  // text after the value
      R"({"theme":"dark"} {})", "not json", "\xff",
  };
  for (const char* text : damaged) {
    write_setting(store_, "settings", text);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(load_settings(store_), Settings{}) << text;
    // The second load of the same text must add no line to the output. Each pass stores other text
    // under the same key and expects a line again, so an earlier warning must not silence a later
    // one.
    load_settings(store_);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(query_setting_value(store_, "settings"), text);
    // One line, the first time only, and never the stored content.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("\"settings\""), std::string::npos) << err;
    EXPECT_EQ(err.find("yes"), std::string::npos) << err;
  }
}

TEST_F(SettingsTableTest, SavingOverAnUnreadableRowKeepsItAside) {
  // This is valid JSON with a member of the wrong type, so it counts as unreadable just as broken
  // text does.
  write_setting(store_, "settings", R"({"historyLimit":"many"})");
  ::testing::internal::CaptureStderr();
  save_settings(store_, Settings{});
  const std::string err = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(load_settings(store_), Settings{});
  // The old text is moved to a key made of the original key, "unreadable" and the clock's
  // milliseconds.
  EXPECT_EQ(query_setting_value(store_, "settings.unreadable-1700000000000"),
            R"({"historyLimit":"many"})");
  EXPECT_NE(err.find("settings.unreadable-1700000000000"), std::string::npos) << err;

  // The same millisecond again: a second copy gets a name of its own.
  write_setting(store_, "settings", "[1]");
  ::testing::internal::CaptureStderr();
  save_settings(store_, Settings{});
  ::testing::internal::GetCapturedStderr();
  // The clock has not moved, so the plain name is taken, and the suffix keeps the first copy from
  // being overwritten.
  EXPECT_EQ(query_setting_value(store_, "settings.unreadable-1700000000000-2"), "[1]");

  // Saving over a readable row keeps nothing aside.
  save_settings(store_, Settings{});
  // The two copies come from the two saves over damaged rows; the last save found a readable row
  // and added none.
  EXPECT_EQ(rows("key LIKE 'settings.unreadable-%'"), 2);
}

TEST_F(SettingsTableTest, StringListsFallBackToEmpty) {
  EXPECT_TRUE(load_string_list(store_, kHiddenDropletsKey).empty());
  write_setting(store_, kHiddenDropletsKey, "[]");
  EXPECT_TRUE(load_string_list(store_, kHiddenDropletsKey).empty());

  save_string_list(store_, kHiddenWorkflowsKey, {"a", "b\"c"});
  EXPECT_EQ(query_setting_value(store_, kHiddenWorkflowsKey), R"(["a","b\"c"])");
  EXPECT_EQ(load_string_list(store_, kHiddenWorkflowsKey), (std::vector<std::string>{"a", "b\"c"}));

  ::testing::internal::CaptureStderr();
  // The warnings from these two loads are captured only to keep them out of the test's output;
  // their text is not checked.
  write_setting(store_, kHiddenDropletsKey, R"({"a":1})");  // an object where a list belongs
  EXPECT_TRUE(load_string_list(store_, kHiddenDropletsKey).empty());
  write_setting(store_, kHiddenDropletsKey, R"(["a"] x)");
  EXPECT_TRUE(load_string_list(store_, kHiddenDropletsKey).empty());
  ::testing::internal::GetCapturedStderr();
}

TEST_F(SettingsTableTest, TypedLoadsReportAbsentOrDatabaseErrors) {
  auto read_list = [](std::string_view text) { return read_string_list_text(text); };
  EXPECT_EQ(load_value(store_, kDropletsKey, read_list), std::nullopt);
  write_setting(store_, kDropletsKey, R"(["x"])");
  EXPECT_EQ(load_value(store_, kDropletsKey, read_list), (std::vector<std::string>{"x"}));

  // Without the table each query fails. load_value and save_settings pass the error on, while
  // load_settings and load_string_list hide it and answer with their defaults.
  clipboard_core::test_connection(store_).exec("DROP TABLE settings");
  EXPECT_THROW(load_value(store_, kDropletsKey, read_list), clipboard_core::StoreError);
  EXPECT_THROW(save_settings(store_, Settings{}), clipboard_core::StoreError);
  EXPECT_EQ(load_settings(store_), Settings{});
  EXPECT_TRUE(load_string_list(store_, kHiddenDropletsKey).empty());
}

}  // namespace
}  // namespace vorlix
