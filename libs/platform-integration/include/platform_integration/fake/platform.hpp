// A complete fake desktop in one object: the log, the virtual clock, the spawner and the
// desktop, wired together, and the Platform that hands them to the program.
//
//   fake::FakePlatform fake;
//   fake.desktop.external_copy(Offer{}.add(kPlainText, "hello"));
//   run_program_step(fake.platform());
//   EXPECT_THAT(fake.log.lines(), ElementsAre("publish #2 text/plain", "sleep 140", ...));
#pragma once

#include "platform_integration/fake/clock.hpp"
#include "platform_integration/fake/desktop.hpp"
#include "platform_integration/fake/event_log.hpp"
#include "platform_integration/fake/spawner.hpp"
#include "platform_integration/platform.hpp"

namespace platform_integration::fake {

class FakePlatform {
 public:
  explicit FakePlatform(FakeClock::Mode clock_mode = FakeClock::Mode::Advance,
                        FakeSpawner::Mode spawner_mode = FakeSpawner::Mode::Inline);
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;

  EventLog log;
  FakeClock clock;
  FakeSpawner spawner;
  FakeDesktop desktop;

  Platform platform();
};

}  // namespace platform_integration::fake
