// Key chords and pressing them as if the user did.
//
// A key is named by the X keysym of its unshifted symbol, so chords read the same whatever the
// keyboard layout. Control stands for the Command key of other systems: the paste chord is
// Control+V. X11: presses are posted through XTest.
#pragma once

#include <cstdint>
#include <string>

namespace platform_integration {

// Any keysym fits; the keys the program itself presses or watches are named.
enum class Key : std::uint32_t {
  V = 0x76,
  Z = 0x7a,
  Left = 0xff51,
  Right = 0xff53,
  Escape = 0xff1b,
  Return = 0xff0d,
};

struct Modifiers {
  bool shift = false;
  bool control = false;
  bool alt = false;
  bool super = false;
  bool operator==(const Modifiers&) const = default;
};

// A key together with exactly the modifiers held with it, e.g. {Key::Left, {.shift = true}}.
struct KeyChord {
  Key key{};
  Modifiers modifiers{};
  bool operator==(const KeyChord&) const = default;
};

// "Control+Shift+V", "Shift+Left", "Alt+0x61"; for tests and messages (never for the user's own
// typing, which is not written anywhere).
std::string describe(const KeyChord& chord);

class Keys {
 public:
  virtual ~Keys() = default;

  // Presses and releases `chord` in the application in front, with exactly its modifiers:
  // modifiers the user happens to hold are released around it, so a held Shift does not turn
  // Control+V into Control+Shift+V. Consecutive calls are not paced. Every press carries our
  // mark, so our own key tap reports it as synthetic. Throws PlatformError: Denied when keys
  // cannot be synthesised at all (no XTest), Failed when the key has no keycode in the layout.
  virtual void press(const KeyChord& chord) = 0;
};

}  // namespace platform_integration
