/*
 * Joins the fake desktop, clock and spawner into one Platform. They share a single log, so its
 * lines show the order of events across them, and the desktop charges its delays to the same clock
 * that callers sleep on.
 */
#include "platform_integration/fake/platform.hpp"

namespace platform_integration::fake {

FakePlatform::FakePlatform(FakeClock::Mode clock_mode, FakeSpawner::Mode spawner_mode)
    : clock(&log, clock_mode), spawner(&log, spawner_mode), desktop(log, clock) {}

Platform FakePlatform::platform() {
  return Platform{desktop.clipboard(),
                  desktop.apps(),
                  desktop.keys(),
                  desktop.key_tap(),
                  desktop.accessibility(),
                  desktop.permission(),
                  desktop.secrets(),
                  desktop.launcher(),
                  clock,
                  spawner};
}

}  // namespace platform_integration::fake
