// Time for waits and pauses. Code that must be tested without waiting takes a Clock; the fake's
// clock is virtual. Dates and record stamps do not come from here but from foundation::now_ms().
#pragma once

#include <chrono>

namespace platform_integration {

class Clock {
 public:
  virtual ~Clock() = default;

  // Monotonic milliseconds since an arbitrary start; only differences mean anything.
  virtual std::chrono::milliseconds now() = 0;

  // Returns after `duration` has passed (at once for zero or less); an interrupted sleep goes on
  // until the full time has passed.
  virtual void sleep(std::chrono::milliseconds duration) = 0;
};

// The machine's monotonic clock.
class SteadyClock final : public Clock {
 public:
  std::chrono::milliseconds now() override;
  void sleep(std::chrono::milliseconds duration) override;
};

}  // namespace platform_integration
