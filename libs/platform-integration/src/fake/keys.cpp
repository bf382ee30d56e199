// Synthesised keys, the user's keys and the key tap between them and the application in front.
#include <algorithm>

#include "fake/state.hpp"

namespace platform_integration::fake {
namespace {

constexpr const char* kNotTrusted = "XTest and XInput2 are not available";

std::string joined_chords(const std::vector<KeyChord>& chords) {
  std::string out;
  for (const KeyChord& chord : chords) {
    if (!out.empty()) out += ' ';
    out += describe(chord);
  }
  return out;
}

}  // namespace

// Takes a key past the tap to the front app; false means that it was swallowed. tap_mutex is held
// throughout, so a key from another thread waits until this one is finished. The state's mutex is
// free while the handler runs, which lets the handler use the desktop.
bool State::route(const KeyEvent& event) {
  std::lock_guard order(tap_mutex);
  KeyTap::Handler current;
  bool grabbed = false;
  {
    std::lock_guard lock(mutex);
    current = handler;
    // A synthetic key is never grabbed: the handler sees it but cannot keep it from the app.
    grabbed = !event.synthetic &&
              std::find(swallowable.begin(), swallowable.end(), event.chord) != swallowable.end();
  }
  bool swallow = false;
  if (current) {
    try {
      swallow = current(event);
    } catch (...) {
      swallow = false;  // a failing handler must not eat the user's key
    }
  }
  // Both are needed. If the handler asks to swallow a chord that is not on the list, the key is
  // still delivered.
  if (swallow && grabbed) return false;
  std::lock_guard lock(mutex);
  // The front app is looked up only now, so if the handler switched apps, the new one gets the
  // key.
  deliver_locked(event.chord);
  return true;
}

void FakeKeys::press(const KeyChord& chord) {
  {
    std::lock_guard lock(s_.mutex);
    // Checked before the refusal switch, so a press without permission does not use up a refusal.
    if (!s_.trusted) {
      s_.note_locked(Event::Kind::Keys, describe(chord), "refused");
      throw PlatformError(PlatformError::Kind::Denied, kNotTrusted);
    }
    if (auto message = s_.failing_locked(Op::Keys)) {
      s_.note_locked(Event::Kind::Keys, describe(chord), "refused");
      throw PlatformError(PlatformError::Kind::Failed, *message);
    }
    // Logged before routing, so the key's line comes before any that the handler causes.
    s_.note_locked(Event::Kind::Keys, describe(chord));
  }
  // Must stay outside the block above, because route() locks the same mutex.
  s_.route(KeyEvent{chord, false, true});
}

void FakeKeyTap::start(Handler handler) {
  std::lock_guard lock(s_.mutex);
  if (!s_.trusted) {
    s_.note_locked(Event::Kind::TapStart, {}, "refused");
    throw PlatformError(PlatformError::Kind::Denied, kNotTrusted);
  }
  if (auto message = s_.failing_locked(Op::KeyTap)) {
    s_.note_locked(Event::Kind::TapStart, {}, "refused");
    throw PlatformError(PlatformError::Kind::Failed, *message);
  }
  // A second start is refused and the running handler stays in place.
  if (s_.handler) {
    s_.note_locked(Event::Kind::TapStart, {}, "refused");
    throw PlatformError(PlatformError::Kind::Failed, "the key tap is already running");
  }
  s_.handler = std::move(handler);
  s_.note_locked(Event::Kind::TapStart, {});
}

// Replaces the whole list; on a refusal the old one stays in force. No running tap is needed, so
// the list can be set before start().
void FakeKeyTap::set_swallowable(std::vector<KeyChord> chords) {
  std::lock_guard lock(s_.mutex);
  if (auto message = s_.failing_locked(Op::KeyTap)) {
    s_.note_locked(Event::Kind::TapSwallow, joined_chords(chords), "refused");
    throw PlatformError(PlatformError::Kind::Failed, *message);
  }
  // Logged before the move below empties `chords`.
  s_.note_locked(Event::Kind::TapSwallow, joined_chords(chords));
  s_.swallowable = std::move(chords);
}

// The user's own keys need no permission and are not logged. False means that the tap swallowed
// the key.
bool FakeDesktop::user_press(const KeyChord& chord, bool repeat) {
  return state_->route(KeyEvent{chord, repeat, false});
}

bool FakeDesktop::tap_started() const {
  std::lock_guard lock(state_->mutex);
  return static_cast<bool>(state_->handler);
}

std::vector<KeyChord> FakeDesktop::swallowable() const {
  std::lock_guard lock(state_->mutex);
  return state_->swallowable;
}

}  // namespace platform_integration::fake
