// A virtual clock. Time starts at 0 and moves only by sleeps (Advance mode) or by advance().
// Every sleep is logged ("sleep 140") when the clock has a log.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <set>

#include "platform_integration/clock.hpp"
#include "platform_integration/fake/event_log.hpp"

namespace platform_integration::fake {

class FakeClock final : public Clock {
 public:
  enum class Mode {
    // sleep() moves virtual time forward by its duration and returns at once. Sleeps of
    // concurrent threads add up, as if they took turns.
    Advance,
    // sleep() blocks until advance() has moved virtual time to its end, so a test can step a
    // thread that loops with pauses. Sleepers must have woken before the clock is destroyed.
    Manual,
  };

  explicit FakeClock(EventLog* log = nullptr, Mode mode = Mode::Advance);

  std::chrono::milliseconds now() override;
  void sleep(std::chrono::milliseconds duration) override;

  // Moves virtual time forward (nothing for zero or less) and wakes the sleepers that are due.
  void advance(std::chrono::milliseconds duration);

  // Threads blocked in sleep() whose end virtual time has not reached (Manual mode). A sleeper
  // that advance() has released no longer counts, even before its thread runs again.
  std::size_t sleepers() const;
  // Waits in real time, at most `limit`, until at least `count` threads sleep; false on time-out.
  bool wait_for_sleepers(std::size_t count,
                         std::chrono::milliseconds limit = std::chrono::seconds(10));

 private:
  EventLog* log_;
  Mode mode_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::chrono::milliseconds now_{0};
  std::multiset<std::chrono::milliseconds> wakes_;  // end times of the sleeps in progress

  std::size_t sleepers_locked() const;
};

}  // namespace platform_integration::fake
