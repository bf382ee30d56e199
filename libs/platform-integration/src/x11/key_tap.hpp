// The key tap: XInput2 raw key events on the root window, on the thread "x11-key-tap" with a
// connection of its own. Swallowable chords are grabbed passively in synchronous mode, so the
// keyboard waits for the handler's answer; a chord it lets through is replayed to the
// application.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform_integration/key_tap.hpp"
#include "x11/display.hpp"
#include "x11/keys.hpp"

namespace platform_integration::x11 {

class X11KeyTap final : public KeyTap {
 public:
  X11KeyTap(std::string display_name, Posts& posts);
  ~X11KeyTap() override;

  void start(Handler handler) override;
  void set_swallowable(std::vector<KeyChord> chords) override;

 private:
  struct Grab {
    unsigned keycode;
    unsigned mask;
    KeyChord chord;
  };

  void run();
  void handle(XEvent& event);
  void report(const KeyEvent& event, bool grabbed, Time time);
  // Grabs `chords` on the tap's connection, releasing the previous ones; throws Failed (and
  // keeps the previous grabs) when the server refuses one.
  void grab(const std::vector<KeyChord>& chords);
  void refresh_modifier_keys();
  void wake();

  const std::string display_name_;
  Posts& posts_;
  std::unique_ptr<Connection> conn_;
  int xi_opcode_ = 0;
  int xtest_device_ = -1;
  Handler handler_;
  std::vector<Grab> grabs_;
  std::set<unsigned> down_;                                   // keycodes held, from raw events
  std::vector<std::pair<unsigned, unsigned>> modifier_keys_;  // keycode, modifier mask

  std::mutex mutex_;
  std::condition_variable done_;
  bool started_ = false;
  bool stopping_ = false;
  std::vector<KeyChord> pending_chords_;  // set before start()
  std::deque<std::function<void()>> jobs_;
  int wake_fd_ = -1;
  std::thread thread_;
};

}  // namespace platform_integration::x11
