// Accelerator texts as the settings store them ("CommandOrControl+Shift+V", "Control+Alt+F5"),
// parsed into modifiers and an X key name for the global-shortcut service.
//
// Parts are separated by "+" and compared without regard to case. Modifiers:
//   "CommandOrControl", "CmdOrCtrl", "CmdOrControl", "Control", "Ctrl"  -> Control
//   "Alt", "Option"                                                      -> Alt
//   "Shift"                                                              -> Shift
//   "Super", "Command", "Cmd", "Meta"                                    -> Super
// The last part is the key, named as the settings view records it: a letter, a digit, F1..F35,
// "Space", "Period", "Comma", "Slash", "Semicolon", "Quote", "BracketLeft", "BracketRight",
// "Backquote", "Minus", "Equal". It becomes the X keysym name ("v", "F5", "space", "period").
#pragma once

#include <string>
#include <string_view>

namespace vorlix::shell {

enum Modifier : unsigned {
  kControl = 1u << 0,
  kAlt = 1u << 1,
  kShift = 1u << 2,
  kSuper = 1u << 3,
};

struct Accelerator {
  unsigned modifiers = 0;  // Modifier bits
  std::string keysym;      // X keysym name
  bool operator==(const Accelerator&) const = default;
};

// Throws ShellError with the reason ("no key", "unknown key \"X\"", "modifier \"Shift\" twice",
// …) when the text is not an accelerator.
Accelerator parse_accelerator(std::string_view text);

}  // namespace vorlix::shell
