/*
 * Exercises the in-memory clipboard through two sides of one fake platform: the program's side
 * publishes, fetches and waits, while the desktop's side copies as another application would,
 * refuses operations or slows them down. Both sides draw on a single change counter, which is how
 * the tests tell whose write is current. Time is the fake clock's, so waits and timeouts are
 * checked as exact numbers without real delay. The shared event log records what the program did,
 * and the tests compare its lines in order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "platform_integration/fake/platform.hpp"

namespace platform_integration::fake {
namespace {

using std::chrono::milliseconds;
using testing::ElementsAre;

Offer text(std::string_view s) {
  return Offer{}.add(kPlainText, s);
}

TEST(FakeClipboard, WaitForChangeReturnsAtOnceOnlyWhenTheCountMovedAlready) {
  FakePlatform fake;
  Clipboard& clipboard = fake.desktop.clipboard();
  EXPECT_EQ(fake.desktop.external_copy(text("a")), 1);
  // The count is 1 already, so waiting from 0 returns without sleeping. Waiting from 1 sleeps the
  // full 350 ms and answers the unchanged count, which is why the log holds a single sleep.
  EXPECT_EQ(clipboard.wait_for_change(0, milliseconds(350)), 1);
  EXPECT_EQ(clipboard.wait_for_change(1, milliseconds(350)), 1);
  EXPECT_THAT(fake.log.lines({Event::Kind::Sleep}), ElementsAre("sleep 350"));
  fake.desktop.refuse(Op::Clipboard);
  EXPECT_THROW(clipboard.wait_for_change(1, milliseconds(350)), PlatformError);
}

TEST(FakeClipboard, CountOnlyGrowsAndPublishAnswersItsOwnCount) {
  FakePlatform fake;
  Clipboard& clipboard = fake.desktop.clipboard();
  EXPECT_EQ(clipboard.change_count(), 0);

  EXPECT_EQ(fake.desktop.external_copy(text("a")), 1);
  // Both sides number their writes from the same counter: the copy took 1, so this publish answers
  // 2.
  EXPECT_EQ(clipboard.publish(text("ours")), 2);
  // Someone copies right after our write: the count moves past ours, so it is not taken for ours.
  EXPECT_EQ(fake.desktop.external_copy(text("b")), 3);
  EXPECT_EQ(clipboard.change_count(), 3);
  // Ownership belongs to a count, not to the current contents: 2 stays ours after the copy moved
  // the count to 3, while 1 and 3 came from outside.
  EXPECT_TRUE(clipboard.own_change(2));
  EXPECT_FALSE(clipboard.own_change(1));
  EXPECT_FALSE(clipboard.own_change(3));

  // A refused publish leaves contents and count alone; the refusal wears off after its count.
  fake.desktop.refuse(Op::Publish, "owner busy", 1);
  try {
    clipboard.publish(text("lost"));
    ADD_FAILURE() << "publish succeeded";
  } catch (const PlatformError& e) {
    // A refused publish reports Failed with the given message, whereas refusing the whole
    // clipboard, further down, reports Unavailable.
    EXPECT_EQ(e.kind(), PlatformError::Kind::Failed);
    EXPECT_STREQ(e.what(), "owner busy");
  }
  EXPECT_EQ(fake.desktop.offer(), text("b"));
  EXPECT_EQ(clipboard.change_count(), 3);
  // The refused attempt used up no number, so the next publish is 4, not 5. Targets keep the order
  // in which the types were added.
  EXPECT_EQ(clipboard.publish(Offer{}.add(kPlainText, "x").add(kHtml, "<b>x</b>")), 4);
  EXPECT_THAT(clipboard.targets(), ElementsAre("text/plain", "text/html"));

  // Outside copies leave no line in the log, so the numbers jump from 2 to 4 with only the refused
  // publish between them.
  EXPECT_THAT(fake.log.lines(), ElementsAre("publish #2 text/plain", "publish text/plain (refused)",
                                            "publish #4 text/plain text/html"));

  fake.desktop.refuse(Op::Clipboard);
  try {
    clipboard.change_count();
    ADD_FAILURE() << "no error";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.kind(), PlatformError::Kind::Unavailable);
  }
}

TEST(FakeClipboard, FetchIsWholeOrAReason) {
  FakePlatform fake;
  Clipboard& clipboard = fake.desktop.clipboard();
  const std::string big(3'000'000, 'x');
  fake.desktop.external_copy(Offer{}.add(kPlainText, big).add(kConcealedType, ""));

  // The limit is inclusive: 3,000,000 bytes pass with a limit of 3,000,000. One byte less gives
  // TooLarge and no bytes at all, never a cut-off value.
  Fetched at_cap = clipboard.fetch(kPlainText, big.size(), milliseconds(500));
  EXPECT_EQ(at_cap.status, Fetched::Status::Ok);
  EXPECT_EQ(at_cap.bytes, big);

  Fetched over = clipboard.fetch(kPlainText, big.size() - 1, milliseconds(500));
  EXPECT_EQ(over.status, Fetched::Status::TooLarge);
  EXPECT_TRUE(over.bytes.empty());

  // A marker type with an empty value is a value, not an absence.
  EXPECT_EQ(clipboard.fetch(kConcealedType, 10, milliseconds(500)).status, Fetched::Status::Ok);
  EXPECT_EQ(clipboard.fetch(kHtml, 10, milliseconds(500)).status, Fetched::Status::Missing);

  // A slow owner: within the timeout the fetch succeeds and takes its time; otherwise it gives
  // up when the timeout has passed.
  fake.desktop.set_fetch_delay(milliseconds(200));
  // The delay of 200 ms is below the timeout of 500, so the clock moves from 0 to 200. The next
  // fetch allows exactly 200 and times out, so a delay equal to the timeout is already too late;
  // it still costs its 200 ms, which brings the clock to 400.
  EXPECT_EQ(clipboard.fetch(kPlainText, big.size(), milliseconds(500)).status, Fetched::Status::Ok);
  EXPECT_EQ(fake.clock.now(), milliseconds(200));
  Fetched late = clipboard.fetch(kPlainText, big.size(), milliseconds(200));
  EXPECT_EQ(late.status, Fetched::Status::Timeout);
  EXPECT_TRUE(late.bytes.empty());
  EXPECT_EQ(fake.clock.now(), milliseconds(400));

  EXPECT_THAT(fake.log.lines({Event::Kind::Fetch}),
              ElementsAre("fetch text/plain", "fetch text/plain (too large)",
                          "fetch org.nspasteboard.ConcealedType", "fetch text/html (missing)",
                          "fetch text/plain", "fetch text/plain (timeout)"));
}

TEST(FakeClipboard, FetchHookCanChangeTheClipboardMidRead) {
  FakePlatform fake;
  Clipboard& clipboard = fake.desktop.clipboard();
  fake.desktop.external_copy(Offer{}.add(kPlainText, "first").add(kHtml, "<p>first</p>"));
  // The hook replaces the contents during the plain text read, yet that read still answers the old
  // value. The later HTML read gets the new one, so a reader mixing both sees two different
  // copies. The type check keeps the HTML read from copying again.
  fake.desktop.set_fetch_hook([&](const std::string& type) {
    if (type == kPlainText) fake.desktop.external_copy(Offer{}.add(kHtml, "<p>second</p>"));
  });

  const std::int64_t before = clipboard.change_count();
  EXPECT_EQ(clipboard.fetch(kPlainText, 100, milliseconds(100)).bytes, "first");
  EXPECT_EQ(clipboard.fetch(kHtml, 100, milliseconds(100)).bytes, "<p>second</p>");
  // Comparing the count before and after the reads is what reveals the mix.
  EXPECT_NE(clipboard.change_count(), before);
}

TEST(FakeClipboard, LogOrderFollowsTheCountAcrossThreads) {
  FakePlatform fake;
  Clipboard& clipboard = fake.desktop.clipboard();
  constexpr int kThreads = 4;
  constexpr int kEach = 200;
  // One list for each thread, sized before the threads start, so they can append without a lock.
  std::vector<std::vector<std::int64_t>> answers(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        // Even rounds publish and odd ones copy from outside: 4 threads of 200 rounds give 400
        // logged publishes among 800 changes.
        if (i % 2 == 0) {
          answers[t].push_back(clipboard.publish(text("p")));
        } else {
          fake.desktop.external_copy(text("e"));
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  // Publishes appear in the log in the order of the counts they produced, each answered count
  // exactly once.
  std::vector<std::string> expected;
  std::vector<std::int64_t> all;
  for (const auto& a : answers) all.insert(all.end(), a.begin(), a.end());
  std::sort(all.begin(), all.end());
  // Sorting the answers gives the order of the counts. A publish that took its number before
  // another but logged after it, or a number answered twice, would make the log differ from this
  // list.
  for (std::int64_t n : all) expected.push_back("publish #" + std::to_string(n) + " text/plain");
  EXPECT_EQ(fake.log.lines(), expected);
  EXPECT_EQ(clipboard.change_count(), kThreads * kEach);
}

}  // namespace
}  // namespace platform_integration::fake
