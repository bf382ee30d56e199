/*
 * Checks the fakes for time and threads, and the real thread spawner beside them. The clock either
 * moves itself forward on each sleep or holds sleepers until the test advances it; the queueing
 * spawner keeps bodies until the test runs them. Both make the order of events repeatable.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform_integration/fake/platform.hpp"

namespace platform_integration::fake {
namespace {

using std::chrono::milliseconds;
using testing::ElementsAre;

TEST(FakeClock, AdvanceModeRecordsSleepsAndMovesTime) {
  EventLog log;
  FakeClock clock(&log);
  clock.sleep(milliseconds(350));
  // A negative sleep counts and is logged as 0, so the total is 350 + 0 + 10 + 140 = 500.
  clock.sleep(milliseconds(-5));
  clock.advance(milliseconds(10));  // time that passes without the program sleeping
  clock.sleep(milliseconds(140));
  EXPECT_EQ(clock.now(), milliseconds(500));
  EXPECT_THAT(log.lines(), ElementsAre("sleep 350", "sleep 0", "sleep 140"));
}

TEST(FakeClock, ManualModeHoldsSleepersUntilTimeReachesThem) {
  FakeClock clock(nullptr, FakeClock::Mode::Manual);
  std::vector<int> ticks;
  std::thread loop([&] {
    for (int i = 0; i < 3; ++i) {
      clock.sleep(milliseconds(350));
      ticks.push_back(i);
    }
  });

  // The loop must be asleep before time moves; an advance made earlier would not count towards its
  // sleep.
  ASSERT_TRUE(clock.wait_for_sleepers(1));
  clock.advance(milliseconds(349));
  EXPECT_EQ(clock.sleepers(), 1u);
  clock.advance(milliseconds(1));  // first sleep ends; the loop comes back for the second
  ASSERT_TRUE(clock.wait_for_sleepers(1));
  // The second sleep began at 350 and is due at 700; time jumps to 1350. The third starts from
  // there, not from 700, and so needs another 350 to end at 1700.
  clock.advance(milliseconds(1000));  // one advance wakes one sleep at a time, each in turn
  ASSERT_TRUE(clock.wait_for_sleepers(1));
  clock.advance(milliseconds(350));
  loop.join();
  EXPECT_THAT(ticks, ElementsAre(0, 1, 2));
}

TEST(FakeSpawner, QueueKeepsBodiesInOrderIncludingNestedOnes) {
  EventLog log;
  FakeSpawner spawner(&log, FakeSpawner::Mode::Queue);
  std::vector<std::string> ran;
  spawner.spawn("clipboard-monitor", [&] {
    ran.push_back("monitor");
    // Spawned while the queue is being run, this body goes behind key-tap. It is counted by the
    // same run_all, hence 3 although only 2 were pending.
    spawner.spawn("", [&] { ran.push_back("nested"); });
  });
  spawner.spawn("key-tap", [&] { ran.push_back("tap"); });
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(spawner.pending(), 2u);
  EXPECT_EQ(spawner.run_all(), 3u);
  EXPECT_THAT(ran, ElementsAre("monitor", "tap", "nested"));
  EXPECT_THAT(log.lines(), ElementsAre("spawn clipboard-monit", "spawn key-tap", "spawn"));
}

TEST(ThreadName, CutsToFifteenBytesOnACharacterBoundary) {
  EXPECT_EQ(thread_name("clipboard-monitor"), "clipboard-monit");
  EXPECT_EQ(thread_name("key-tap"), "key-tap");
  EXPECT_EQ(thread_name("123456789012345"), "123456789012345");
  // "ü" takes bytes 15 and 16; it must not be split.
  EXPECT_EQ(thread_name("12345678901234\xC3\xBC"), "12345678901234");
}

TEST(ThreadSpawner, RunsTheBodyOnANamedThread) {
  std::promise<std::string> name;
  ThreadSpawner().spawn("clipboard-monitor", [&] {
    // Linux thread names hold at most 15 bytes and a terminating NUL.
    char buffer[16] = {};
    ::pthread_getname_np(::pthread_self(), buffer, sizeof buffer);
    name.set_value(buffer);
  });
  EXPECT_EQ(name.get_future().get(), "clipboard-monit");
}

}  // namespace
}  // namespace platform_integration::fake
