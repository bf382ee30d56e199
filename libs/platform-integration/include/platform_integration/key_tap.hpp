// Every key the user presses, system-wide, and swallowing chosen chords.
//
// X11: XInput2 raw key events on the root window report every key-down but cannot stop one, so
// a chord can be swallowed only when it was grabbed beforehand (a passive grab, XGrabKey). That
// is why the swallowable chords are named in advance: for those the handler decides, and a
// grabbed chord the handler lets through is replayed to the application in front.
#pragma once

#include <functional>
#include <vector>

#include "platform_integration/keys.hpp"

namespace platform_integration {

// One key-down.
struct KeyEvent {
  KeyChord chord{};
  bool repeat = false;     // an auto-repeat of a key held down
  bool synthetic = false;  // one of our own Keys::press posts, not the user
};

class KeyTap {
 public:
  // Runs on the tap's own thread, one event at a time, and must not wait for anything slow.
  // Answering true swallows the event, but only when its chord is swallowable and the event is
  // not synthetic; for every other event the answer is ignored. An exception from the handler
  // is contained and the key goes on to the application.
  using Handler = std::function<bool(const KeyEvent&)>;

  virtual ~KeyTap() = default;

  // Starts reporting key-downs to `handler` and returns once the tap exists; it then runs until
  // the process ends. Throws PlatformError: Denied without the permission (XInput2), Failed when
  // the tap could not be made or was started before.
  virtual void start(Handler handler) = 0;

  // Replaces the set of chords the handler may swallow; an empty set swallows nothing. May be
  // called before or after start(). Throws PlatformError::Failed when a chord cannot be grabbed
  // (another program holds it); the previous set then stays.
  virtual void set_swallowable(std::vector<KeyChord> chords) = 0;
};

}  // namespace platform_integration
