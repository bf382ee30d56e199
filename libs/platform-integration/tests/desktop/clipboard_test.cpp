// The CLIPBOARD selection against a real X server and real clients (xclip), and against owners
// that misbehave on purpose.
// gtest comes before the X11 headers, whose macros (None, Bool) would break it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include "x11/clipboard.hpp"
#include "x11/targets.hpp"

#include <stdlib.h>

#include <atomic>

#include "helpers.hpp"
#include "platform_integration/error.hpp"
#include "platform_integration/x11/desktop.hpp"
#include "x11/display.hpp"

namespace platform_integration::x11 {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsSupersetOf;
using testing::run;
using testing::temp_file;
using testing::TestOwner;
using testing::wait_until;

constexpr std::size_t kCap = 64 << 20;

std::string pattern(std::size_t size, unsigned seed) {
  std::string out(size, '\0');
  unsigned x = seed;
  for (char& c : out) {
    x = x * 1103515245 + 12345;
    c = static_cast<char>('a' + (x >> 16) % 26);
  }
  return out;
}

std::string binary(std::size_t size) {
  std::string out = "\x89PNG\r\n\x1a\n";
  out.resize(size);
  for (std::size_t i = 8; i < size; ++i) out[i] = static_cast<char>(i * 7 + (i >> 9));
  return out;
}

// Copies with xclip and waits until the copy is seen.
std::int64_t xclip_copy(X11Clipboard& clipboard, const std::string& type, const std::string& bytes) {
  const std::int64_t before = clipboard.change_count();
  const std::string file = temp_file("copy", bytes);
  // xclip stays behind to serve the copy, so it is not waited for beyond its fork.
  const int pid = testing::start({"xclip", "-selection", "clipboard", "-t", type, "-i", file});
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(status, 0);
  return clipboard.wait_for_change(before, 5s);
}

std::string xclip_paste(const std::string& target) {
  return run({"xclip", "-selection", "clipboard", "-t", target, "-o"}).output;
}

class ClipboardTest : public ::testing::Test {
 protected:
  X11Clipboard clipboard{display_name()};
};

TEST_F(ClipboardTest, CopiesByXclipAreSeenWithTheirTypesAndBytes) {
  struct Case {
    std::string target;
    std::string bytes;
    std::string type;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"UTF8_STRING", "h\xc3\xa9llo", "text/plain", "h\xc3\xa9llo"},
      {"text/html", "<b>bold</b>", "text/html", "<b>bold</b>"},
      {"image/png", binary(5000), "image/png", binary(5000)},
      {"text/uri-list", "file:///tmp/a\nfile:///tmp/b c\n", "text/uri-list",
       "file:///tmp/a\r\nfile:///tmp/b c\r\n"},
      {"x-kde-passwordManagerHint", "secret", "x-kde-passwordManagerHint", "secret"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const std::int64_t before = clipboard.change_count();
    const std::int64_t after = xclip_copy(clipboard, c.target, c.bytes);
    EXPECT_EQ(after, before + 1);
    EXPECT_THAT(clipboard.targets(), ElementsAre(c.type));
    const Fetched fetched = clipboard.fetch(c.type, kCap, 2s);
    EXPECT_EQ(fetched.status, Fetched::Status::Ok);
    EXPECT_EQ(fetched.bytes, c.expected);
    // A type the owner does not offer.
    EXPECT_EQ(clipboard.fetch(c.type == "image/png" ? "text/html" : "image/png", kCap, 2s).status,
              Fetched::Status::Missing);
  }
  std::this_thread::sleep_for(50ms);  // an owner losing the clipboard is no change of its own
  EXPECT_EQ(clipboard.change_count(), 5);
}

TEST_F(ClipboardTest, WhatWePublishIsReadBackByXclipUnderEveryName) {
  const std::int64_t before = clipboard.change_count();
  Offer offer;
  offer.add(kPlainText, "caf\xc3\xa9").add(kHtml, "<i>caf\xc3\xa9</i>").add(kPng, binary(3000));
  offer.add(kFileUrls, "file:///tmp/x\r\nfile:///tmp/y\r\n").add(kKdePasswordHintType, "secret");
  const std::int64_t produced = clipboard.publish(offer);
  EXPECT_EQ(produced, before + 1);

  struct Case {
    std::string target;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"UTF8_STRING", "caf\xc3\xa9"},
      {"text/plain;charset=utf-8", "caf\xc3\xa9"},
      {"text/plain", "caf\xc3\xa9"},
      {"STRING", "caf\xe9"},
      {"text/html", "<i>caf\xc3\xa9</i>"},
      {"image/png", binary(3000)},
      {"text/uri-list", "file:///tmp/x\r\nfile:///tmp/y\r\n"},
      {"x-special/gnome-copied-files", "copy\nfile:///tmp/x\nfile:///tmp/y"},
      {"x-kde-passwordManagerHint", "secret"},
  };
  for (const Case& c : cases) EXPECT_EQ(xclip_paste(c.target), c.expected) << c.target;
  EXPECT_THAT(clipboard.targets(), ElementsAre("text/plain", "text/html", "image/png",
                                               "text/uri-list", "x-kde-passwordManagerHint"));
  const std::string listed = xclip_paste("TARGETS");
  for (const char* name : {"TARGETS", "TIMESTAMP", "MULTIPLE", "UTF8_STRING", "STRING",
                           "x-special/gnome-copied-files"}) {
    EXPECT_NE(listed.find(name), std::string::npos) << name;
  }
  EXPECT_EQ(clipboard.fetch(kHtml, kCap, 2s).bytes, "<i>caf\xc3\xa9</i>");

  // Our own owner change is not counted a second time.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(clipboard.change_count(), produced);
  EXPECT_EQ(clipboard.wait_for_change(produced, 20ms), produced);

  // Someone else's copy drops our offer.
  EXPECT_EQ(xclip_copy(clipboard, "UTF8_STRING", "theirs"), produced + 1);
  EXPECT_EQ(clipboard.fetch(kPlainText, kCap, 2s).bytes, "theirs");
}

TEST_F(ClipboardTest, LargeValuesTravelIncrementallyBothWays) {
  const std::string text = pattern(16 << 20, 1);
  xclip_copy(clipboard, "UTF8_STRING", text);
  Fetched fetched = clipboard.fetch(kPlainText, kCap, 5s);
  ASSERT_EQ(fetched.status, Fetched::Status::Ok);
  EXPECT_TRUE(fetched.bytes == text);
  // A cap below the size stops the transfer; the value is not cut.
  fetched = clipboard.fetch(kPlainText, text.size() - 1, 5s);
  EXPECT_EQ(fetched.status, Fetched::Status::TooLarge);
  EXPECT_TRUE(fetched.bytes.empty());
  // The owner is still usable afterwards.
  EXPECT_EQ(clipboard.fetch(kPlainText, kCap, 5s).bytes.size(), text.size());

  const std::string png = binary(20'000'000);
  clipboard.publish(Offer{}.add(kPng, png).add(kPlainText, text));
  EXPECT_TRUE(xclip_paste("image/png") == png);
  EXPECT_TRUE(xclip_paste("UTF8_STRING") == text);
  fetched = clipboard.fetch(kPng, kCap, 5s);
  EXPECT_TRUE(fetched.bytes == png);
}

// Answers TARGETS with `targets`, `target` with the start of an incremental transfer that then
// stalls (one chunk), everything else not at all.
bool stalling_answer(Display* d, const XSelectionRequestEvent& r, std::uint32_t announced) {
  const Atom targets = XInternAtom(d, "TARGETS", False);
  if (r.target == targets) {
    long list[] = {static_cast<long>(targets), static_cast<long>(XInternAtom(d, "image/png", False))};
    XChangeProperty(d, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(list), 2);
    return true;
  }
  long size = announced;
  XChangeProperty(d, r.requestor, r.property, XInternAtom(d, "INCR", False), 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&size), 1);
  XSelectInput(d, r.requestor, PropertyChangeMask);
  return true;
}

TEST_F(ClipboardTest, OwnersThatStallOrDieEndTheFetchWithoutAValue) {
  {
    TestOwner owner([](Display* d, const XSelectionRequestEvent& r) {
      return stalling_answer(d, r, 1000);
    });
    clipboard.wait_for_change(0, 2s);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(clipboard.fetch(kPng, kCap, 300ms).status, Fetched::Status::Timeout);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  }
  {
    // 4 GB announced: refused at once.
    TestOwner owner([](Display* d, const XSelectionRequestEvent& r) {
      return stalling_answer(d, r, 0xfffffff0u);
    });
    EXPECT_EQ(clipboard.fetch(kPng, kCap, 5s).status, Fetched::Status::TooLarge);
  }
  // The owner dies while the transfer is under way: the fetch ends long before its timeout.
  auto owner = std::make_unique<TestOwner>(
      [](Display* d, const XSelectionRequestEvent& r) { return stalling_answer(d, r, 1000); });
  const std::int64_t count = clipboard.wait_for_change(clipboard.change_count(), 200ms);
  std::thread killer([&] {
    std::this_thread::sleep_for(200ms);
    owner.reset();
  });
  const auto start = std::chrono::steady_clock::now();
  const Fetched fetched = clipboard.fetch(kPng, kCap, 10s);
  killer.join();
  EXPECT_EQ(fetched.status, Fetched::Status::Missing);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_GT(clipboard.wait_for_change(count, 2s), count);  // the owner's death is a change
  EXPECT_THAT(clipboard.targets(), ElementsAre());
}

TEST_F(ClipboardTest, XclipKilledMidTransferEndsTheFetch) {
  const std::string file = temp_file("big", pattern(64 << 20, 3));
  const std::int64_t before = clipboard.change_count();
  const int pid = testing::start({"xclip", "-quiet", "-selection", "clipboard", "-i", file});
  ASSERT_GT(clipboard.wait_for_change(before, 5s), before);
  std::thread killer([&] {
    std::this_thread::sleep_for(15ms);
    kill(pid, SIGKILL);
  });
  const auto start = std::chrono::steady_clock::now();
  const Fetched fetched = clipboard.fetch(kPlainText, 128 << 20, 10s);
  killer.join();
  waitpid(pid, nullptr, 0);
  // 64 MiB take far longer than the 15 ms before the kill: the fetch ends without any part.
  EXPECT_EQ(fetched.status, Fetched::Status::Missing);
  EXPECT_TRUE(fetched.bytes.empty());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

TEST_F(ClipboardTest, MalformedAnswersAreSkipped) {
  // 100,000 atoms in TARGETS, and a PNG answered with a 32-bit property.
  TestOwner owner([](Display* d, const XSelectionRequestEvent& r) {
    if (r.target == XInternAtom(d, "TARGETS", False)) {
      std::vector<long> list(100'000, static_cast<long>(XA_STRING));
      list[0] = static_cast<long>(XInternAtom(d, "image/png", False));
      for (std::size_t i = 1; i < 2000; ++i) list[i] = static_cast<long>(i);
      XChangeProperty(d, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(list.data()), 100'000);
      return true;
    }
    long wrong[] = {1, 2, 3};
    XChangeProperty(d, r.requestor, r.property, r.target, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(wrong), 3);
    return true;
  });
  clipboard.wait_for_change(0, 2s);
  const std::vector<std::string> types = clipboard.targets();
  EXPECT_LE(types.size(), kMaxTargets);
  EXPECT_THAT(types, Contains("image/png"));
  EXPECT_EQ(clipboard.fetch(kPng, kCap, 2s).status, Fetched::Status::Missing);

  owner.disown();
  EXPECT_TRUE(wait_until([&] { return clipboard.targets().empty(); }));
  EXPECT_EQ(clipboard.fetch(kPlainText, kCap, 2s).status, Fetched::Status::Missing);
}

TEST(ConnectTest, BuildsTheWholeDesktopOrSaysWhyNot) {
  {
    std::unique_ptr<X11Platform> desktop = connect();
    Platform platform = desktop->platform();
    EXPECT_TRUE(platform.permission.trusted());
    const std::int64_t produced = platform.clipboard.publish(Offer{}.add(kPlainText, "x"));
    EXPECT_EQ(platform.clipboard.change_count(), produced);
  }
  const std::string display = display_name();
  unsetenv("DISPLAY");
  try {
    connect();
    ADD_FAILURE() << "connected";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.kind(), PlatformError::Kind::Unavailable);
    EXPECT_STREQ(e.what(), "no X display: DISPLAY is not set");
  }
  setenv("DISPLAY", display.c_str(), 1);
}

TEST(ConnectTest, NoDisplayIsUnavailableWithItsName) {
  try {
    X11Clipboard clipboard(":987");
    FAIL() << "connected";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.kind(), PlatformError::Kind::Unavailable);
    EXPECT_STREQ(e.what(), "cannot open X display \":987\"");
  }
}

}  // namespace
}  // namespace platform_integration::x11
