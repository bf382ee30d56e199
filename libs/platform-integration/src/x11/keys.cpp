/*
 * Sends key chords through XTest and keeps the record by which the key tap recognises them.
 * XTestKeys::press() works out the keycodes and posts the events in order; each goes through
 * post(), which records it in the shared Posts before sending. The tap later claims it from its
 * own thread, so Posts locks its own mutex. The mask helpers and input_support() serve both sides.
 */
#include "x11/keys.hpp"

#include <algorithm>
#include <vector>

#include "platform_integration/error.hpp"
#include "x11/apps.hpp"
#include "x11/identity.hpp"
#include "x11/xlib.hpp"

namespace platform_integration::x11 {
namespace {

constexpr auto kPostLife = std::chrono::seconds(3);

}  // namespace

void Posts::record(unsigned keycode, bool press) {
  std::lock_guard lock(mutex_);
  expire_locked();
  posts_.push_back(Post{keycode, press, std::chrono::steady_clock::now()});
}

// Takes the oldest matching post not yet seen as a raw event. The raw and grab flags are separate
// because one press may reach the tap both ways, and each has to recognise it once.
bool Posts::claim_raw(unsigned keycode, bool press) {
  std::lock_guard lock(mutex_);
  expire_locked();
  for (Post& p : posts_) {
    if (!p.raw_seen && p.keycode == keycode && p.press == press) {
      p.raw_seen = true;
      return true;
    }
  }
  return false;
}

bool Posts::claim_grab(unsigned keycode) {
  std::lock_guard lock(mutex_);
  expire_locked();
  for (Post& p : posts_) {
    if (!p.grab_seen && p.keycode == keycode && p.press) {
      p.grab_seen = true;
      return true;
    }
  }
  return false;
}

// The caller holds mutex_. Posts are appended in time order, so looking at the front is enough;
// claiming only sets flags, and a post leaves by age.
void Posts::expire_locked() {
  const auto now = std::chrono::steady_clock::now();
  while (!posts_.empty() && now - posts_.front().at > kPostLife) posts_.pop_front();
}

unsigned modifier_mask(const Modifiers& m) {
  return (m.shift ? ShiftMask : 0u) | (m.control ? ControlMask : 0u) | (m.alt ? Mod1Mask : 0u) |
         (m.super ? Mod4Mask : 0u);
}

// State 21 is Shift (1), Control (4) and Num Lock (16), and gives shift and control only.
Modifiers modifiers_of(unsigned state) {
  return Modifiers{(state & ShiftMask) != 0, (state & ControlMask) != 0, (state & Mod1Mask) != 0,
                   (state & Mod4Mask) != 0};
}

InputSupport input_support(Display* d) {
  InputSupport out;
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  out.xtest = XTestQueryExtension(d, &event_base, &error_base, &major, &minor) != 0;
  if (XQueryExtension(d, "XInputExtension", &out.xi_opcode, &event_base, &error_base)) {
    // The version is passed both ways: we announce 2.1 and the server writes back what it
    // supports, so a reply of 2.0 fails the test.
    int xi_major = 2;
    int xi_minor = 1;
    out.xinput2 = XIQueryVersion(d, &xi_major, &xi_minor) == Success &&
                  (xi_major > 2 || (xi_major == 2 && xi_minor >= 1));
  }
  return out;
}

XTestKeys::XTestKeys(const std::string& display_name, Posts& posts)
    : conn_(display_name), posts_(posts) {
  xtest_ = input_support(conn_.get()).xtest;
}

void XTestKeys::post(unsigned keycode, bool press) {
  // Recorded before it is sent, as the tap thread may receive the event before this call returns.
  posts_.record(keycode, press);
  XTestFakeKeyEvent(conn_.get(), keycode, press ? True : False, CurrentTime);
}

void XTestKeys::press(const KeyChord& requested) {
  if (!xtest_) {
    throw PlatformError(PlatformError::Kind::Denied,
                        "keys cannot be synthesised: the X server lacks the XTEST extension");
  }
  std::lock_guard lock(mutex_);
  if (conn_.lost()) {
    throw PlatformError(PlatformError::Kind::Unavailable, "the X display is not reachable");
  }
  Display* d = conn_.get();
  KeyChord chord = requested;
  // Terminals take Control+V as a character (^V) and paste with Control+Shift+V.
  if (chord == KeyChord{Key::V, Modifiers{.control = true}}) {
    const WindowInfo front = window_info(conn_, active_window(conn_));
    if (front.exists && is_terminal(front.res_name, front.res_class)) chord.modifiers.shift = true;
  }
  // Every keycode is resolved before the first post, so a missing one throws without leaving a key
  // pressed.
  const KeyCode key = XKeysymToKeycode(d, static_cast<KeySym>(chord.key));
  if (key == 0) {
    throw PlatformError(PlatformError::Kind::Failed,
                        "the key " + describe(chord) + " has no keycode in the keyboard layout");
  }
  std::vector<KeyCode> modifiers;
  const Modifiers& m = chord.modifiers;
  for (auto [wanted, sym] : {std::pair{m.control, XK_Control_L}, std::pair{m.shift, XK_Shift_L},
                             std::pair{m.alt, XK_Alt_L}, std::pair{m.super, XK_Super_L}}) {
    if (!wanted) continue;
    const KeyCode code = XKeysymToKeycode(d, sym);
    if (code == 0) {
      throw PlatformError(PlatformError::Kind::Failed,
                          "the key " + describe(chord) + " has no keycode in the keyboard layout");
    }
    modifiers.push_back(code);
  }

  // Modifier keys the user holds are released around the chord and pressed again after it.
  std::vector<KeyCode> held;
  char keys[32] = {};
  XQueryKeymap(d, keys);
  if (XModifierKeymap* map = XGetModifierMapping(d)) {
    for (int i = 0; i < 8 * map->max_keypermod; ++i) {
      const KeyCode code = map->modifiermap[i];
      // The keymap holds one bit per keycode: 37 is bit 5 of byte 4. A keycode may be listed under
      // several modifiers, hence the search that keeps it from being released twice.
      const bool down = code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0;
      if (down && std::find(held.begin(), held.end(), code) == held.end()) held.push_back(code);
    }
    XFreeModifiermap(map);
  }
  // For Control+V while the user holds Shift, the posts are Shift up, Control down, V down, V up,
  // Control up, Shift down.
  for (KeyCode code : held) post(code, false);
  for (KeyCode code : modifiers) post(code, true);
  post(key, true);
  post(key, false);
  for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) post(*it, false);
  for (KeyCode code : held) post(code, true);
  // Waits until the server has processed the whole sequence, still under mutex_, so chords from
  // two threads do not mix.
  XSync(d, False);
}

}  // namespace platform_integration::x11
