// Wall-clock time. Everything that stamps a record reads the clock here, so tests can set it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace foundation {

// Milliseconds since the Unix epoch; 0 when the system clock reads a time before 1970.
std::int64_t now_ms();

// The UTC calendar date of `ms` as zero-padded "YYYY-MM-DD"; "1970-01-01" for times before the
// epoch, "9999-12-31" for times after that day.
std::string utc_date(std::int64_t ms);

// Today's UTC date, `utc_date(now_ms())`.
std::string today_utc();

// Replaces the clock for the current process (tests). An empty function restores the system
// clock. Not meant to be called while other threads read the clock.
void set_clock_for_testing(std::function<std::int64_t()> clock);

}  // namespace foundation
