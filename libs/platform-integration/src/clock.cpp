#include "platform_integration/clock.hpp"

#include <thread>

namespace platform_integration {

std::chrono::milliseconds SteadyClock::now() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

void SteadyClock::sleep(std::chrono::milliseconds duration) {
  // sleep_for resumes after signals until the whole time has passed.
  if (duration.count() > 0) std::this_thread::sleep_for(duration);
}

}  // namespace platform_integration
