/*
 * Checks the parsing of shortcut texts from the settings into a modifier mask and a key name,
 * through one table of accepted texts and one of refused texts with the exact message of the
 * `ShellError`.
 */
#include "shell/accelerator.hpp"

#include <gtest/gtest.h>

#include "shell/shell.hpp"

namespace vorlix::shell {
namespace {

TEST(Accelerator, ParsesWhatTheSettingsStore) {
  // Aliases fold together: Command, Cmd, Meta and Super give `kSuper`, while CommandOrControl
  // gives `kControl`. Letters come out in lower case, but F5 keeps its capital.
  struct Case {
    const char* text;
    Accelerator want;
  } cases[] = {
      {"CommandOrControl+Shift+V", {kControl | kShift, "v"}},
      {"CommandOrControl+Alt+V", {kControl | kAlt, "v"}},
      {"Control+Alt+F5", {kControl | kAlt, "F5"}},
      {"Ctrl+F12", {kControl, "F12"}},
      {"cmdorctrl+option+Space", {kControl | kAlt, "space"}},
      {"Super+Shift+7", {kSuper | kShift, "7"}},
      {"Command+Period", {kSuper, "period"}},
      {"Cmd+Quote", {kSuper, "apostrophe"}},
      {"Meta+Backquote", {kSuper, "grave"}},
      {"Alt+BracketLeft", {kAlt, "bracketleft"}},
      {"Control+Equal", {kControl, "equal"}},
      {"Shift+K", {kShift, "k"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_accelerator(c.text), c.want) << c.text;
  }
}

TEST(Accelerator, RefusesWithAReason) {
  // The last part is read as the key and those before it as modifiers, so in Control+V+B it is V
  // that is refused.
  struct Case {
    const char* text;
    const char* reason;
  } cases[] = {
      {"", "empty shortcut"},
      {"Control+", "empty part"},
      {"Control+Shift", "no key"},
      {"Control+Hyper+V", "unknown modifier \"Hyper\""},
      {"Control+Enter", "unknown key \"Enter\""},
      {"Control+F0", "unknown key \"F0\""},
      {"Control+F36", "unknown key \"F36\""},
      {"Control+V+B", "unknown modifier \"V\""},
      {"Ctrl+Control+V", "modifier \"Control\" twice"},
  };
  for (const Case& c : cases) {
    try {
      parse_accelerator(c.text);
      ADD_FAILURE() << c.text << " parsed";
    } catch (const ShellError& e) {
      EXPECT_STREQ(e.what(), c.reason) << c.text;
    }
  }
}

}  // namespace
}  // namespace vorlix::shell
