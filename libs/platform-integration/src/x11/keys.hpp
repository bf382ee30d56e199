// Synthesised keys (XTest), the record of our own posts that lets the key tap tell them from the
// user's, and the permission (XTest and XInput2 present).
#pragma once

#include <chrono>
#include <deque>
#include <mutex>
#include <string>

#include "platform_integration/accessibility.hpp"
#include "platform_integration/keys.hpp"
#include "x11/display.hpp"

namespace platform_integration::x11 {

// Every key event we post through XTest, until the key tap has recognised it (or it is a few
// seconds old). XTest events of other programs (xdotool) come from the same XTEST device, so
// the device alone does not tell them apart.
class Posts {
 public:
  void record(unsigned keycode, bool press);
  // True, once per post, for the raw event of a post of ours.
  bool claim_raw(unsigned keycode, bool press);
  // True, once per post, for a grabbed key press of ours.
  bool claim_grab(unsigned keycode);

 private:
  struct Post {
    unsigned keycode;
    bool press;
    std::chrono::steady_clock::time_point at;
    bool raw_seen = false;
    bool grab_seen = false;
  };
  void expire_locked();
  std::mutex mutex_;
  std::deque<Post> posts_;
};

// The X modifier masks of a chord's modifiers.
unsigned modifier_mask(const Modifiers& modifiers);
// The chord's modifiers of an X state mask (lock masks ignored).
Modifiers modifiers_of(unsigned state);

// What the server offers for keys: XTest, and XInput2 at 2.1 or later (raw events on root).
struct InputSupport {
  bool xtest = false;
  bool xinput2 = false;
  int xi_opcode = 0;
};
InputSupport input_support(Display* display);

class XTestKeys final : public Keys {
 public:
  XTestKeys(const std::string& display_name, Posts& posts);
  void press(const KeyChord& chord) override;

 private:
  void post(unsigned keycode, bool press);
  std::mutex mutex_;
  Connection conn_;
  Posts& posts_;
  bool xtest_ = false;
};

class X11Permission final : public Permission {
 public:
  explicit X11Permission(bool trusted) : trusted_(trusted) {}
  bool trusted() override { return trusted_; }

 private:
  bool trusted_;
};

}  // namespace platform_integration::x11
