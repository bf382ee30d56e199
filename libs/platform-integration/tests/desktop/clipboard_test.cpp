// The CLIPBOARD selection against a real X server and real clients (xclip), and against owners
// that misbehave on purpose.
// gtest comes before the X11 headers, whose macros (None, Bool) would break it.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "x11/clipboard.hpp"
#include "x11/targets.hpp"

#include <stdlib.h>

#include <atomic>
#include <cstdint>
#include <future>
#include <stdexcept>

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
std::int64_t xclip_copy(X11Clipboard& clipboard, const std::string& type,
                        const std::string& bytes) {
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
  EXPECT_TRUE(clipboard.own_change(produced));
  EXPECT_FALSE(clipboard.own_change(produced + 1));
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

// A requestor of its own: converts CLIPBOARD to `target` into `property` of its window, where
// `setup` may first write the request's parameters; answers the property's window and display.
struct Requestor {
  Requestor() : d(XOpenDisplay(nullptr)) {
    w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  }
  ~Requestor() { XCloseDisplay(d); }
  Atom atom(const char* name) { return XInternAtom(d, name, False); }
  // The SelectionNotify's property (None when refused).
  Atom convert(Atom target, Atom property) {
    XConvertSelection(d, atom("CLIPBOARD"), target, property, w, CurrentTime);
    XFlush(d);
    XEvent event;
    const auto end = std::chrono::steady_clock::now() + 2s;
    while (std::chrono::steady_clock::now() < end) {
      if (XCheckTypedWindowEvent(d, w, SelectionNotify, &event)) return event.xselection.property;
      std::this_thread::sleep_for(1ms);
    }
    return None;
  }
  std::vector<long> items(Atom property, Atom* type) {
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(d, w, property, 0, 1024, False, AnyPropertyType, type, &format, &n, &after,
                       &data);
    std::vector<long> out;
    if (format == 32) out.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + n);
    if (data != nullptr) XFree(data);
    return out;
  }
  std::string bytes(Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(d, w, property, 0, 1 << 20, False, AnyPropertyType, &type, &format, &n,
                       &after, &data);
    std::string out = data != nullptr ? std::string(reinterpret_cast<char*>(data), n) : "";
    if (data != nullptr) XFree(data);
    return out;
  }
  Display* d;
  Window w;
};

TEST_F(ClipboardTest, MultipleAndTimestampAreAnsweredAsTheProtocolSays) {
  clipboard.publish(Offer{}.add(kPlainText, "plain").add(kHtml, "<p>x</p>"));
  Requestor r;
  Atom type = None;
  const Atom stamp = r.atom("STAMP");
  ASSERT_EQ(r.convert(r.atom("TIMESTAMP"), stamp), stamp);
  const std::vector<long> time = r.items(stamp, &type);
  EXPECT_EQ(type, XA_INTEGER);
  ASSERT_EQ(time.size(), 1u);
  EXPECT_NE(time[0], 0);

  const Atom p1 = r.atom("P1"), p2 = r.atom("P2"), p3 = r.atom("P3"), pairs = r.atom("PAIRS");
  long request[] = {static_cast<long>(r.atom("UTF8_STRING")), static_cast<long>(p1),
                    static_cast<long>(r.atom("image/png")),   static_cast<long>(p2),
                    static_cast<long>(r.atom("text/html")),   static_cast<long>(p3)};
  XChangeProperty(r.d, r.w, pairs, r.atom("ATOM_PAIR"), 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(request), 6);
  ASSERT_EQ(r.convert(r.atom("MULTIPLE"), pairs), pairs);
  const std::vector<long> answered = r.items(pairs, &type);
  ASSERT_EQ(answered.size(), 6u);
  EXPECT_EQ(answered[1], static_cast<long>(p1));
  EXPECT_EQ(answered[3], static_cast<long>(None));  // not offered
  EXPECT_EQ(answered[5], static_cast<long>(p3));
  EXPECT_EQ(r.bytes(p1), "plain");
  EXPECT_EQ(r.bytes(p3), "<p>x</p>");
}

// Answers TARGETS with `targets`, `target` with the start of an incremental transfer that then
// stalls (one chunk), everything else not at all.
bool stalling_answer(Display* d, const XSelectionRequestEvent& r, std::uint32_t announced) {
  const Atom targets = XInternAtom(d, "TARGETS", False);
  if (r.target == targets) {
    long list[] = {static_cast<long>(targets),
                   static_cast<long>(XInternAtom(d, "image/png", False))};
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
    TestOwner owner(
        [](Display* d, const XSelectionRequestEvent& r) { return stalling_answer(d, r, 1000); });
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

// An owner that does not answer which types it offers is not an empty clipboard: the monitor
// must be able to tell it from one and read the copy again.
TEST_F(ClipboardTest, AnOwnerThatDoesNotListItsTypesInTimeIsAFailure) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  TestOwner owner([released](Display*, const XSelectionRequestEvent&) {
    released.wait();
    return false;
  });
  clipboard.wait_for_change(0, 2s);
  EXPECT_THROW(clipboard.targets(), PlatformError);
  EXPECT_EQ(clipboard.fetch(kPlainText, kCap, 300ms).status, Fetched::Status::Timeout);
  release.set_value();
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

// An owner that sends UTF8_STRING incrementally the way xclip does (INCR announced with no
// size), one chunk of `chunk` bytes each time the requestor deletes the property: `total` bytes,
// then the empty chunk; with `total` 0 it sends on and on. With `stall_after` it holds back
// after that many chunks until resume().
class IncrOwner {
 public:
  IncrOwner(std::size_t total, std::size_t chunk, std::size_t stall_after = SIZE_MAX)
      : total_(total), chunk_(chunk, 'x'), stall_after_(stall_after) {
    display_ = XOpenDisplay(nullptr);
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display_, atom("CLIPBOARD"), window_, CurrentTime);
    XSync(display_, False);
    if (pipe2(wake_, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    thread_ = std::thread([this] { loop(); });
  }
  ~IncrOwner() {
    stop_ = true;
    [[maybe_unused]] auto n = write(wake_[1], "x", 1);
    thread_.join();
    XCloseDisplay(display_);
    close(wake_[0]);
    close(wake_[1]);
  }
  void resume() {
    stall_after_ = SIZE_MAX;
    [[maybe_unused]] auto n = write(wake_[1], "x", 1);
  }
  std::size_t chunks_sent() const { return chunks_; }
  bool ended() const { return ended_; }

 private:
  Atom atom(const char* name) { return XInternAtom(display_, name, False); }
  void send_next() {
    if (requestor_ == None || !due_ || chunks_ >= stall_after_) return;
    due_ = false;
    const std::size_t n = total_ == 0 ? chunk_.size() : std::min(chunk_.size(), total_ - sent_);
    XChangeProperty(display_, requestor_, property_, atom("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(chunk_.data()), static_cast<int>(n));
    XFlush(display_);
    sent_ += n;
    if (n == 0) {
      ended_ = true;
      requestor_ = None;
    } else {
      ++chunks_;
    }
  }
  void loop() {
    while (!stop_) {
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == PropertyNotify && event.xproperty.window == requestor_ &&
            event.xproperty.atom == property_ && event.xproperty.state == PropertyDelete) {
          due_ = true;
        }
        if (event.type != SelectionRequest) continue;
        const XSelectionRequestEvent& r = event.xselectionrequest;
        if (r.target == atom("TARGETS")) {
          long list[] = {static_cast<long>(atom("TARGETS")),
                         static_cast<long>(atom("UTF8_STRING"))};
          XChangeProperty(display_, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                          reinterpret_cast<unsigned char*>(list), 2);
        } else {
          XSelectInput(display_, r.requestor, PropertyChangeMask);
          XChangeProperty(display_, r.requestor, r.property, atom("INCR"), 32, PropModeReplace,
                          nullptr, 0);
          requestor_ = r.requestor;
          property_ = r.property;
          sent_ = 0;
          due_ = false;
        }
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.requestor = r.requestor;
        reply.selection = r.selection;
        reply.target = r.target;
        reply.time = r.time;
        reply.property = r.property;
        XSendEvent(display_, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(display_);
      }
      send_next();
      pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
      poll(fds, 2, 100);
      if ((fds[1].revents & POLLIN) != 0) {
        char drained[16];
        [[maybe_unused]] auto n = read(wake_[0], drained, sizeof drained);
      }
    }
  }

  Display* display_;
  Window window_;
  const std::size_t total_;
  const std::string chunk_;
  std::atomic<std::size_t> stall_after_;
  Window requestor_ = None;
  Atom property_ = None;
  std::size_t sent_ = 0;
  bool due_ = false;
  std::atomic<std::size_t> chunks_ = 0;
  std::atomic<bool> ended_ = false;
  std::atomic<bool> stop_ = false;
  int wake_[2];
  std::thread thread_;
};

// A transfer given up while its owner goes on sending (over the cap, owners that never stop,
// an owner stalled mid-transfer that carries on after the time-out) must not leak into what
// the next owner offers: each later copy is read exactly, type and bytes.
TEST_F(ClipboardTest, AnAbandonedTransferNeverLeaksIntoTheNextCopy) {
  constexpr std::size_t kTextCap = 2'000'000;
  struct Case {
    const char* name;
    std::size_t total;
    std::size_t chunk;
    std::size_t stall_after;
    Fetched::Status status;
  };
  const std::vector<Case> cases = {
      {"3 MiB, over the cap", 3 << 20, 256 << 10, SIZE_MAX, Fetched::Status::TooLarge},
      {"never ends", 0, 1 << 20, SIZE_MAX, Fetched::Status::TooLarge},
      {"stalls mid-transfer, then goes on", 3 << 20, 256 << 10, 2, Fetched::Status::Timeout},
  };
  for (const Case& c : cases) {
    for (int round = 0; round < 5; ++round) {
      SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
      IncrOwner owner(c.total, c.chunk, c.stall_after);
      const std::int64_t taken = clipboard.wait_for_change(clipboard.change_count(), 2s);
      ASSERT_THAT(clipboard.targets(), ElementsAre("text/plain"));
      // The stalled owner is given up after a second; the others are stopped by the cap.
      const auto limit = c.status == Fetched::Status::Timeout ? 1s : 30s;
      EXPECT_EQ(clipboard.fetch(kPlainText, kTextCap, limit).status, c.status);
      if (c.stall_after != SIZE_MAX) {
        EXPECT_EQ(owner.chunks_sent(), c.stall_after);
      }

      // A new owner takes the clipboard while the old one is still mid-transfer.
      const std::string next = "short copy " + std::to_string(round);
      EXPECT_GT(xclip_copy(clipboard, "UTF8_STRING", next), taken);
      owner.resume();
      EXPECT_THAT(clipboard.targets(), ElementsAre("text/plain"));
      const Fetched fetched = clipboard.fetch(kPlainText, kTextCap, 30s);
      EXPECT_EQ(fetched.status, Fetched::Status::Ok);
      EXPECT_TRUE(fetched.bytes == next) << fetched.bytes.size() << " bytes";
      // The old owner's later chunks are taken off its window: one that plays by the rules
      // gets to the end of its transfer.
      if (c.total != 0) {
        EXPECT_TRUE(wait_until(
            [&] {
              clipboard.fetch(kPlainText, kTextCap, 30s);
              return owner.ended();
            },
            30s))
            << owner.chunks_sent() << " chunks sent";
      }
    }
  }
}

bool unavailable(X11Clipboard& clipboard) {
  try {
    clipboard.change_count();
    return false;
  } catch (const PlatformError& e) {
    return e.kind() == PlatformError::Kind::Unavailable;
  }
}

// An X server of the test's own, so that stopping it disturbs nothing else; answers its pid, or
// -1 when it did not come up. The server says on the -displayfd pipe when it takes connections,
// and -noreset keeps it taking them: otherwise it resets when its last client leaves and drops a
// connection made meanwhile. Without a display name it picks one far above the numbers that
// xvfb-run -a (from 99) and Xvfb -displayfd (from 0) hand out, so that no other session takes
// the number while the test has its server stopped; `display` is then set.
int start_server(std::string& display) {
  const bool pick = display.empty();
  for (int attempt = 0; attempt < (pick ? 20 : 1); ++attempt) {
    const std::string name =
        pick ? ":" + std::to_string(1000 + (getpid() * 31 + attempt * 7919) % 50000) : display;
    int ready[2];
    if (pipe(ready) != 0) return -1;
    fcntl(ready[0], F_SETFD, FD_CLOEXEC);
    const int pid = testing::start({"Xvfb", name, "-nolisten", "tcp", "-noreset", "-screen", "0",
                                    "64x64x24", "-displayfd", std::to_string(ready[1])});
    close(ready[1]);
    // Read to the end of the line: the server fails when the pipe closes before its newline.
    std::string said;
    char c = 0;
    while (read(ready[0], &c, 1) == 1 && c != '\n') said += c;
    close(ready[0]);
    if (c == '\n') {
      display = name;
      return pid;
    }
    waitpid(pid, nullptr, 0);  // the number is taken
  }
  return -1;
}

// The X server gives the ids of a client that left to the next client that connects: an owner
// holding the window id of the owner found at the start is another owner, and counted at once.
TEST(OwnerTest, AnOwnerWithTheWindowIdOfOneThatLeftIsANewCopy) {
  const auto refuse = [](Display*, const XSelectionRequestEvent&) { return false; };
  auto first = std::make_unique<TestOwner>(refuse);
  const Window reused = first->window();
  X11Clipboard clipboard{display_name()};
  const std::int64_t start = clipboard.change_count();
  first.reset();  // the clipboard empties: a change of its own
  ASSERT_TRUE(wait_until([&] { return clipboard.change_count() != start; }));
  const std::int64_t emptied = clipboard.change_count();

  TestOwner second(refuse);
  ASSERT_EQ(second.window(), reused) << "the server gave the next client other ids";
  EXPECT_NE(clipboard.wait_for_change(emptied, 30s), emptied);
}

TEST(ReconnectTest, ALostServerMakesCallsUnavailableUntilItIsBack) {
  std::string display;
  int server = start_server(display);
  ASSERT_GT(server, 0);
  X11Clipboard clipboard(display);
  const std::int64_t first = clipboard.publish(Offer{}.add(kPlainText, "before"));

  kill(server, SIGKILL);
  waitpid(server, nullptr, 0);
  EXPECT_TRUE(wait_until([&] { return unavailable(clipboard); }));
  EXPECT_THROW(clipboard.targets(), PlatformError);
  EXPECT_THROW(clipboard.publish(Offer{}.add(kPlainText, "lost")), PlatformError);

  server = start_server(display);
  ASSERT_GT(server, 0);
  EXPECT_TRUE(wait_until([&] { return !unavailable(clipboard); }));
  EXPECT_GT(clipboard.change_count(), first);  // the count never goes back
  clipboard.publish(Offer{}.add(kPlainText, "after"));
  EXPECT_EQ(clipboard.fetch(kPlainText, kCap, 2s).bytes, "after");
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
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
