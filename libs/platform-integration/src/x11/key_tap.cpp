/*
 * Turns X key events into calls of one handler and, for grabbed chords, turns the handler's answer
 * into swallowing or replaying the key. start() opens the connection, selects raw events and
 * starts the thread; from then on run() feeds events to handle(), which builds a KeyEvent and
 * passes it to report(). Other threads reach the running tap by queueing a job in jobs_ and
 * writing to wake_fd_. mutex_ guards the flags, the pending chords and the jobs, while the grabs
 * and held keys belong to the tap thread once it runs.
 */
#include "x11/key_tap.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <future>

#include "platform_integration/error.hpp"
#include "x11/xlib.hpp"

namespace platform_integration::x11 {
namespace {

// A grab must hold whatever Caps Lock and Num Lock happen to be.
constexpr unsigned kLockMasks[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

}  // namespace

X11KeyTap::X11KeyTap(std::string display_name, Posts& posts)
    : display_name_(std::move(display_name)), posts_(posts) {}

// The descriptor is closed only after the join, because run() polls and reads it until it returns.
// A tap that was never started has no thread to join and no descriptor to close.
X11KeyTap::~X11KeyTap() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  if (thread_.joinable()) {
    wake();
    thread_.join();
  }
  if (wake_fd_ >= 0) ::close(wake_fd_);
}

// Writes add up in the eventfd counter, so several wakes may end in a single read; nothing is
// lost, since run() takes the whole job queue each time round.
void X11KeyTap::wake() {
  const std::uint64_t one = 1;
  [[maybe_unused]] auto n = ::write(wake_fd_, &one, sizeof one);
}

void X11KeyTap::start(Handler handler) {
  std::lock_guard lock(mutex_);
  if (started_) throw PlatformError(PlatformError::Kind::Failed, "the key tap runs already");
  conn_ = std::make_unique<Connection>(display_name_);
  Display* d = conn_->get();
  const InputSupport support = input_support(d);
  if (!support.xinput2) {
    throw PlatformError(PlatformError::Kind::Denied,
                        "the key tap needs the XInput2 extension (2.1 or later)");
  }
  xi_opcode_ = support.xi_opcode;
  int count = 0;
  if (XIDeviceInfo* devices = XIQueryDevice(d, XIAllDevices, &count)) {
    for (int i = 0; i < count; ++i) {
      // Without such a device xtest_device_ stays -1, and no raw event counts as synthetic.
      if (devices[i].use == XISlaveKeyboard && std::strstr(devices[i].name, "XTEST") != nullptr) {
        xtest_device_ = devices[i].deviceid;
      }
    }
    XIFreeDeviceInfo(devices);
  }
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawKeyPress);
  XISetMask(bits, XI_RawKeyRelease);
  XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
  XISelectEvents(d, conn_->root(), &mask, 1);
  refresh_modifier_keys();
  handler_ = std::move(handler);
  // The thread does not exist yet, so grab() can run right here. A refusal does not stop the
  // start: grabs_ stays empty and the chords are still reported from raw events.
  if (!pending_chords_.empty()) {
    try {
      grab(pending_chords_);
    } catch (const PlatformError& e) {
      std::fprintf(stderr, "key tap: %s; observing only\n", e.what());
    }
  }
  XSync(d, False);
  wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  started_ = true;
  thread_ = std::thread([this] { run(); });
}

void X11KeyTap::set_swallowable(std::vector<KeyChord> chords) {
  auto result = std::make_shared<std::promise<void>>();
  std::future<void> done = result->get_future();
  {
    std::lock_guard lock(mutex_);
    if (!started_) {
      pending_chords_ = std::move(chords);
      return;
    }
    // The job shares the promise because std::function needs a copyable callable. It carries an
    // exception from grab() back to the caller, where done.get() throws it again.
    jobs_.push_back([this, chords = std::move(chords), result] {
      try {
        grab(chords);
        result->set_value();
      } catch (...) {
        result->set_exception(std::current_exception());
      }
    });
  }
  wake();
  // Blocks until the tap thread has run the job, so this must not be called from the handler: that
  // thread would be waiting for itself.
  done.get();
}

void X11KeyTap::grab(const std::vector<KeyChord>& chords) {
  Display* d = conn_->get();
  std::vector<Grab> wanted;
  for (const KeyChord& chord : chords) {
    // Keycodes are all looked up before any grab changes, so an unknown key throws with the
    // previous grabs untouched.
    const KeyCode code = XKeysymToKeycode(d, static_cast<KeySym>(chord.key));
    if (code == 0) {
      throw PlatformError(PlatformError::Kind::Failed,
                          "the key " + describe(chord) + " has no keycode in the keyboard layout");
    }
    wanted.push_back(Grab{code, modifier_mask(chord.modifiers), chord});
  }
  auto apply = [&](const std::vector<Grab>& grabs, bool on) {
    ErrorTrap trap(d);
    for (const Grab& g : grabs) {
      // Each chord takes four grabs, since the server matches modifiers exactly: Control (4) is
      // grabbed as 4, 6 with Caps Lock, 20 with Num Lock and 22 with both.
      for (unsigned lock : kLockMasks) {
        if (on) {
          XGrabKey(d, static_cast<int>(g.keycode), g.mask | lock, conn_->root(), False,
                   GrabModeAsync, GrabModeSync);
        } else {
          XUngrabKey(d, static_cast<int>(g.keycode), g.mask | lock, conn_->root());
        }
      }
    }
    return trap.ok();
  };
  // The old grabs go first. When a new one is refused, the new ones that did succeed are released
  // and the old set is taken again, so grabs_ still describes what was asked of the server.
  apply(grabs_, false);
  if (!apply(wanted, true)) {
    apply(wanted, false);
    apply(grabs_, true);
    throw PlatformError(PlatformError::Kind::Failed,
                        "another program holds the key chord, so it cannot be swallowed");
  }
  grabs_ = std::move(wanted);
}

void X11KeyTap::refresh_modifier_keys() {
  modifier_keys_.clear();
  if (XModifierKeymap* map = XGetModifierMapping(conn_->get())) {
    for (int m = 0; m < 8; ++m) {
      for (int k = 0; k < map->max_keypermod; ++k) {
        // The map has eight rows of max_keypermod keycodes, row m standing for mask 1 << m: with
        // four per row, index 9 is in row 2, mask 4 (Control). Zero marks an unused slot.
        const KeyCode code = map->modifiermap[m * map->max_keypermod + k];
        if (code != 0) modifier_keys_.emplace_back(code, 1u << m);
      }
    }
    XFreeModifiermap(map);
  }
}

void X11KeyTap::run() {
  Display* d = conn_->get();
  while (true) {
    std::deque<std::function<void()>> jobs;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      // Jobs are swapped out and run without mutex_, so callers can queue more while a grab is
      // waiting on the server.
      jobs.swap(jobs_);
    }
    for (auto& job : jobs) job();
    if (conn_->lost()) {
      std::unique_lock lock(mutex_);
      // Waiting gives up mutex_, so other threads can still take it; stopping_ is looked at again
      // at least once a second.
      done_.wait_for(lock, std::chrono::seconds(1), [&] { return stopping_; });
      continue;
    }
    // Events Xlib has already read no longer make the socket readable, so its queue must be empty
    // before poll() sleeps.
    while (XPending(d) > 0) {
      XEvent event;
      XNextEvent(d, &event);
      handle(event);
    }
    // Only an event, a job or the server's going away wakes the tap: it sleeps while idle.
    pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    ::poll(fds, 2, -1);
    std::uint64_t drained = 0;
    [[maybe_unused]] auto n = ::read(wake_fd_, &drained, sizeof drained);
  }
}

void X11KeyTap::report(const KeyEvent& event, bool grabbed, Time time) {
  bool swallow = false;
  try {
    swallow = handler_(event);
  } catch (...) {
    swallow = false;  // a failing handler never eats the user's key
  }
  if (grabbed) {
    // A grabbed press freezes the keyboard until this call, so it must follow each handler answer,
    // even a failed one. AsyncKeyboard drops the key and ReplayKeyboard hands it on; our own posts
    // are replayed whatever the handler says.
    XAllowEvents(conn_->get(), swallow && !event.synthetic ? AsyncKeyboard : ReplayKeyboard, time);
    XFlush(conn_->get());
  }
}

void X11KeyTap::handle(XEvent& event) {
  Display* d = conn_->get();
  if (event.type == KeyPress) {  // from a passive grab: the keyboard waits for the answer
    const unsigned keycode = event.xkey.keycode;
    const KeySym sym = XkbKeycodeToKeysym(d, static_cast<KeyCode>(keycode), 0, 0);
    KeyEvent key{KeyChord{static_cast<Key>(sym), modifiers_of(event.xkey.state)}, false,
                 posts_.claim_grab(keycode)};
    report(key, true, event.xkey.time);
    return;
  }
  if (event.type == MappingNotify) {
    XRefreshKeyboardMapping(&event.xmapping);
    refresh_modifier_keys();
    return;
  }
  XGenericEventCookie* cookie = &event.xcookie;
  if (cookie->type != GenericEvent || cookie->extension != xi_opcode_) return;
  if (!XGetEventData(d, cookie)) return;
  const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
  const unsigned keycode = static_cast<unsigned>(raw->detail);
  const bool press = cookie->evtype == XI_RawKeyPress;
  // The device is checked first, so a key from a real keyboard cannot use up a recorded post.
  // Releases are claimed too, as they are recorded separately.
  const bool synthetic = raw->sourceid == xtest_device_ && posts_.claim_raw(keycode, press);
  XFreeEventData(d, cookie);

  // A press of a keycode already in down_ is an auto-repeat; it has to be tested before the insert
  // below.
  const bool repeat = press && down_.count(keycode) != 0;
  if (press) {
    down_.insert(keycode);
  } else {
    down_.erase(keycode);
  }
  if (!press) return;
  unsigned state = 0;
  bool is_modifier = false;
  for (const auto& [code, mask] : modifier_keys_) {
    if (code == keycode) is_modifier = true;
    // The modifiers are rebuilt from the keys held: with Control down, a press of V gives state 4.
    if (code != keycode && down_.count(code) != 0) state |= mask;
  }
  if (is_modifier) return;
  const KeySym sym = XkbKeycodeToKeysym(d, static_cast<KeyCode>(keycode), 0, 0);
  const KeyChord chord{static_cast<Key>(sym), modifiers_of(state)};
  // A grabbed chord is reported by its grab, which can still decide the key's fate.
  for (const Grab& g : grabs_) {
    if (g.keycode == keycode && g.chord.modifiers == chord.modifiers && !repeat) return;
  }
  // Nothing is frozen here, so the handler's answer is dropped and the time goes unused.
  report(KeyEvent{chord, repeat, synthetic}, false, CurrentTime);
}

}  // namespace platform_integration::x11
