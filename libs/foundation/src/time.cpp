/*
 * Supplies the current time in milliseconds since the Unix epoch and turns such times into UTC
 * dates of the form YYYY-MM-DD. The current time comes from a replaceable clock when one is set,
 * otherwise from the system clock, so today's date follows the replacement as well.
 */
#include "foundation/time.hpp"

#include <charconv>
#include <chrono>
#include <utility>

namespace foundation {
namespace {

std::function<std::int64_t()>& test_clock() {
  static std::function<std::int64_t()> clock;
  return clock;
}

// 9999-12-31T23:59:59.999Z. Later times are clamped to it: std::chrono::year stops at 32767 and
// nothing stamps records that far ahead.
constexpr std::int64_t kLastMs = 253402300799999;

// Pads on the left: 7 at width 2 gives "07"; a longer value is not cut.
void append_padded(std::string& out, int value, int width) {
  char buf[16];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  for (auto len = res.ptr - buf; len < width; ++len) out += '0';
  out.append(buf, res.ptr);
}

}  // namespace

std::int64_t now_ms() {
  // An empty function counts as false, so setting one restores the system clock.
  if (const auto& clock = test_clock()) return clock();
  auto since_epoch = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  return since_epoch.count() < 0 ? 0 : static_cast<std::int64_t>(since_epoch.count());
}

std::string utc_date(std::int64_t ms) {
  if (ms < 0) ms = 0;
  if (ms > kLastMs) ms = kLastMs;
  using namespace std::chrono;
  // Flooring drops the time of day: 86399999 is still 1970-01-01.
  const year_month_day date{floor<days>(sys_time<milliseconds>(milliseconds(ms)))};
  std::string out;
  out.reserve(10);
  append_padded(out, static_cast<int>(date.year()), 4);
  out += '-';
  append_padded(out, static_cast<int>(static_cast<unsigned>(date.month())), 2);
  out += '-';
  append_padded(out, static_cast<int>(static_cast<unsigned>(date.day())), 2);
  return out;
}

std::string today_utc() {
  return utc_date(now_ms());
}

void set_clock_for_testing(std::function<std::int64_t()> clock) {
  test_clock() = std::move(clock);
}

}  // namespace foundation
