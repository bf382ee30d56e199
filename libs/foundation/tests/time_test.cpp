/*
 * Checks the conversion of epoch milliseconds to a UTC date, and the clock that tests can swap for
 * a fixed one.
 */
#include "foundation/time.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace foundation {
namespace {

TEST(TimeTest, UtcDate) {
  constexpr std::int64_t kDay = 86'400'000;
  // Times before 1970 and after 9999 are clamped to the first and last date instead of wrapping.
  // The "- 1" rows hold the last millisecond of a day, leap days included.
  const struct {
    std::int64_t ms;
    const char* date;
  } cases[] = {
      {0, "1970-01-01"},
      {kDay - 1, "1970-01-01"},
      {kDay, "1970-01-02"},
      {-1, "1970-01-01"},
      {std::numeric_limits<std::int64_t>::min(), "1970-01-01"},
      {63'072'000'000, "1972-01-01"},
      {951'782'400'000, "2000-02-29"},
      {951'868'800'000 - 1, "2000-02-29"},
      {951'868'800'000, "2000-03-01"},
      {1'709'164'800'000, "2024-02-29"},
      {1'709'251'200'000 - 1, "2024-02-29"},
      {1'709'251'200'000, "2024-03-01"},
      {253'402'214'400'000, "9999-12-31"},
      {std::numeric_limits<std::int64_t>::max(), "9999-12-31"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ms);
    EXPECT_EQ(utc_date(c.ms), c.date);
  }
}

class ClockTest : public ::testing::Test {
 protected:
  // Runs even after a failed assertion, so a replaced clock cannot leak into later tests.
  void TearDown() override { set_clock_for_testing(nullptr); }
};

TEST_F(ClockTest, TestClockReplacesAndRestores) {
  set_clock_for_testing([] { return std::int64_t{1'709'164'800'000}; });
  EXPECT_EQ(now_ms(), 1'709'164'800'000);
  EXPECT_EQ(today_utc(), "2024-02-29");

  set_clock_for_testing(nullptr);
  // 2020-09-13: any running system clock is past it.
  EXPECT_GT(now_ms(), 1'600'000'000'000);
}

}  // namespace
}  // namespace foundation
